/*
 * Forwards the key, clock and number-file calls to the platform's machine and holds no state of
 * its own.
 */
#include "gfx/keys_clock_files.h"

#include "platform/machine.h"

namespace {
platform::Machine& M() { return platform::TheMachine(); }
}  // namespace

std::string PollKey() {
  // The poll comes first, so Take works on the keyboard as this poll left it.
  M().PollDevices();
  return M().keyboard().Take();
}

std::string TimeText() { return M().clock().TimeText(); }
std::string DateText() { return M().clock().DateText(); }

void OpenNumberFile(std::string_view name, int channel) { M().files().Open(name, channel); }
std::int16_t ReadNumber(int channel) { return M().files().Read(channel); }
void CloseFile(int channel) { M().files().Close(channel); }
