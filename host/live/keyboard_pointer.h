// Keyboard access to the mouse-only desktop, kept by the host: keys move the pointer to the
// taskbar's buttons and the clock, and press the left button there. The desktop sees only the
// mouse; the keys never reach it. The window (--keyboard-pointer) and the page share it.
//   F2        the pointer to the next taskbar button, then the clock, then back to the first;
//             Shift+F2 the other way. The target is announced ("Run, button.").
//   F3        a click there: the left button pressed and released
//   F4        the left button held down until F4 again (Control Panel redraws while held)
//   F8        reads the clock ("Clock: 1:07 PM.")
// The desktop never needs these keys: the Run field takes printable keys, Backspace, Enter and
// Escape, and nothing else of it reads the keyboard.
#pragma once

#include <optional>

namespace host {

class Announcer;
class PointerQueue;

enum class PointerCommand { kNext, kPrevious, kClick, kHold, kReadClock };

// The command of function key F`number` (F2, Shift+F2, F3, F4, F8); nothing for any other key.
std::optional<PointerCommand> PointerCommandOnF(int number, bool shift);

class KeyboardPointer {
 public:
  explicit KeyboardPointer(Announcer& announcer) : announcer_(announcer) {}

  // Does `command`: the pointer moves and button changes go into `queue`, in order; `buttons` is
  // the host's button state (1 left), kept up to date. True when the pointer was moved.
  bool Do(PointerCommand command, PointerQueue& queue, int& buttons);
  // Moves the pointer to target `target` (0 the first taskbar button, the clock last), unheard:
  // for a host whose page names the targets itself (the page's taskbar buttons). A button held
  // elsewhere is let go first, where it was held. False when there is no such target.
  bool PointAt(int target, PointerQueue& queue, int& buttons);
  bool holding() const { return holding_; }

 private:
  bool PointAtNext(bool forward, PointerQueue& queue);

  Announcer& announcer_;
  int target_ = -1;  // the taskbar target last pointed at, -1 before the first
  bool holding_ = false;
};

}  // namespace host
