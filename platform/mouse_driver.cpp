#include "platform/mouse_driver.h"

#include <algorithm>

namespace platform {
namespace {

// The registers carry 16-bit words; positions and ranges are signed.
int Signed(std::uint16_t word) { return static_cast<std::int16_t>(word); }
std::uint16_t Word(int value) { return static_cast<std::uint16_t>(value); }

}  // namespace

void MouseDriver::Reset() {
  x_ = 320;
  y_ = 240;
  buttons_ = 0;
  min_x_ = 0;
  max_x_ = 639;
  min_y_ = 0;
  max_y_ = 479;
  hide_level_ = -1;
  calls_ = 0;
  last_function_ = 0;
  // A host that drew the pointer before the reset must draw it again.
  ++generation_;
}

void MouseDriver::Call(MouseRegisters& regs) {
  ++calls_;
  last_function_ = regs.ax;
  const bool was_visible = visible();
  const int old_x = x_, old_y = y_;
  switch (regs.ax) {
    case 1:  // show: undoes one hide; shows beyond the last hide are not counted
      if (hide_level_ < 0) ++hide_level_;
      break;
    case 2:  // hide
      --hide_level_;
      break;
    case 3:  // get position and buttons, after the host has brought the devices up to date
      if (poll_) poll_();  // the one call that climbs back to the host
      regs.bx = Word(buttons_);
      regs.cx = Word(x_);
      regs.dx = Word(y_);
      return;
    case 4:  // set position, kept inside the ranges
      x_ = Signed(regs.cx);
      y_ = Signed(regs.dx);
      Clamp();
      break;
    case 7:    // horizontal range
    case 8: {  // vertical range
      // A range given the wrong way round is taken the right way round.
      const int low = std::min(Signed(regs.cx), Signed(regs.dx));
      const int high = std::max(Signed(regs.cx), Signed(regs.dx));
      (regs.ax == 7 ? min_x_ : min_y_) = low;
      (regs.ax == 7 ? max_x_ : max_y_) = high;
      Clamp();
      break;
    }
    default:
      return;
  }
  if (visible() != was_visible || x_ != old_x || y_ != old_y) ++generation_;
}

void MouseDriver::HostMove(int x, int y) {
  const int old_x = x_, old_y = y_;
  x_ = x;
  y_ = y;
  Clamp();
  if (x_ != old_x || y_ != old_y) ++generation_;
}

void MouseDriver::HostButtons(int bits) { buttons_ = bits; }

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, min_x_, max_x_);
  y_ = std::clamp(y_, min_y_, max_y_);
}

}  // namespace platform
