#include "platform/machine.h"

#include <cstdio>
#include <string>

#include "platform/text_watch.h"

namespace platform {

Machine::Machine() : mouse_([this] { PollDevices(); }) {}

// Kept out of the callers' way: it runs once.
[[gnu::cold, gnu::noinline]] Machine& MakeTheMachine() {
  static Machine machine;
  the_machine.store(&machine, std::memory_order_release);
  return machine;
}

void Machine::Reset() {
  failing_ = false;
  video_.Reset();
  keyboard_.Reset();
  clock_.Set(ClockReading{});
  files_.Reset();
  mouse_.Reset();
}

void Machine::PollDevices() {
  if (host_ != nullptr && !host_->Poll()) End(0);
}

void Machine::End(int status) {
  video_.set_graphics_mode(false);
  throw ProgramEnd{status};
}

// The report is drawn over whatever the screen shows. A failure while the report is up (a host
// poll that fails) ends the program at once.
void Machine::Fail(std::string_view message, std::string_view detail) {
  if (failing_) throw ProgramEnd{1};
  failing_ = true;
  std::string line = "desk16: " + std::string(message);
  if (!detail.empty()) {
    line += ": " + std::string(detail);
  } else if (!files_.last_opened().empty()) {
    line += ": " + files_.last_opened() + " (the last file read)";
  }
  line += "\n";
  std::fputs(line.c_str(), stderr);

  if (video_.watcher() != nullptr) video_.watcher()->Reported(message);
  video_.SetColour(15);
  video_.MoveCursor(1, 1);
  video_.Print(message, LineEnd::kNextRow);
  video_.Print("Hit any key to return to system", LineEnd::kNextRow);
  while (host_ != nullptr && host_->Poll()) {
    if (keyboard_.waiting() > 0) {
      keyboard_.Take();
      break;
    }
  }
  failing_ = false;
  End(1);
}

void Fail(std::string_view message, std::string_view detail) { TheMachine().Fail(message, detail); }

}  // namespace platform
