// The mouse driver behind software interrupt 0x33: functions 1 (show), 2 (hide), 3 (get position
// and buttons), 4 (set position), 7 (horizontal range) and 8 (vertical range), in screen pixels.
// The pointer starts hidden; each hide takes one more show to undo, and shows do not accumulate.
// The host moves the pointer and sets the buttons; the driver clamps the position to its ranges.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

struct MouseRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

class MouseDriver {
 public:
  // `poll` brings the devices up to date before function 3 answers: the machine hands in its
  // device poll, which lets the host run. Without one, function 3 answers at once.
  explicit MouseDriver(std::function<void()> poll = {}) : poll_(std::move(poll)) {}
  void Reset();

  // Carries out the driver function named in AX. Function 3 first calls the poll. An unknown
  // function leaves the registers as they are.
  void Call(MouseRegisters& regs);

  // --- the host's side ---
  void HostMove(int x, int y);  // absolute pointer position, clamped to the ranges
  void HostButtons(int bits);   // 1 left, 2 right, 4 middle
  int x() const { return x_; }
  int y() const { return y_; }
  int buttons() const { return buttons_; }
  bool visible() const { return hide_level_ == 0; }
  int min_x() const { return min_x_; }
  int max_x() const { return max_x_; }
  int min_y() const { return min_y_; }
  int max_y() const { return max_y_; }
  // Incremented when the pointer moves or shows or hides: what a host needs to redraw it.
  std::uint64_t generation() const { return generation_; }
  std::uint64_t calls() const { return calls_; }
  // The AX word of the latest call, known function or not (0 before the first).
  int last_function() const { return last_function_; }

 private:
  void Clamp();
  std::function<void()> poll_;
  int x_ = 0, y_ = 0, buttons_ = 0;
  int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 479;
  int hide_level_ = -1;  // 0 shown, below 0 hidden
  std::uint64_t generation_ = 0;
  std::uint64_t calls_ = 0;
  int last_function_ = 0;
};

}  // namespace platform
