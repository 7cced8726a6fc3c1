// The stand-in PC: the devices that the desktop's screen services, keyboard poll, clock, files and
// mouse driver are built on. One Machine exists per run (TheMachine()); a host drives it through
// the narrow contract below and nothing else.
//
//   host -> machine: pointer moved / buttons, key typed, clock reading    (push)
//   machine -> host: HostPort::Poll() at every device poll                 (the only call back)
//   host <- machine: video memory, palette, pointer position and visibility (pull)
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/processor.h"
#include "platform/video.h"

namespace platform {

// Thrown to unwind the system when the program ends: through EndProgram (status 0), after the
// error report (status 1), or when the host stops the run (window closed, script ran out).
struct ProgramEnd {
  int status;
};

class HostPort {
 public:
  virtual ~HostPort() = default;
  // Called at every device poll: each mouse "get" (driver function 3) and each keyboard poll,
  // before the poll is answered. The host brings the devices up to date here (runs script lines,
  // pumps window events, presents, rests while nothing can change). Returns false when the host
  // wants the run to end (window closed, script ran out).
  virtual bool Poll() = 0;
};

class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Power-on state: text mode, black screen, empty keyboard buffer, closed files, hidden pointer.
  void Reset();

  void AttachHost(HostPort* host) { host_ = host; }

  Video& video() { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  Clock& clock() { return clock_; }
  Files& files() { return files_; }
  MouseDriver& mouse() { return mouse_; }

  // Runs a far-called routine on the processor, its mouse interrupt served by this machine's
  // driver (platform/processor.h).
  void CallFarRoutine(std::span<const std::uint8_t> code, MouseRegisters& words) {
    platform::CallFarRoutine(code, words, mouse_);
  }

  // One device poll: lets the host run, then ends the program (status 0) if the host asks to.
  void PollDevices();

  // The platform's error report. Prints the message and "Hit any key to return to system" in the
  // text cells from row 1, column 1, writes "desk16: MESSAGE[: DETAIL]" to standard error, waits
  // for a key (or for the host to end the run), restores the display and ends with status 1.
  [[noreturn]] void Fail(std::string_view message, std::string_view detail = {});

  // True while the error report waits for its key.
  bool reporting_error() const { return failing_; }

  // Ends the program with the given status after restoring the display mode from before start-up.
  [[noreturn]] void End(int status);

 private:
  HostPort* host_ = nullptr;
  bool failing_ = false;
  Video video_;
  Keyboard keyboard_;
  Clock clock_;
  Files files_;
  MouseDriver mouse_;
};

// The one machine, made at its first use. Inline and a single load once made, since every pixel
// the desktop plots asks for it: a call per access would cost more than the pixel.
Machine& MakeTheMachine();
inline std::atomic<Machine*> the_machine{nullptr};
inline Machine& TheMachine() {
  Machine* machine = the_machine.load(std::memory_order_acquire);
  return machine != nullptr ? *machine : MakeTheMachine();
}

// Shorthand for TheMachine().Fail(...), for the devices' own failures.
[[noreturn]] void Fail(std::string_view message, std::string_view detail = {});

}  // namespace platform
