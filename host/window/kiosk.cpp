/*
 * Follows Ctrl, Alt and End through key events and times how long all three stay down together.
 */
#include "host/window/kiosk.h"

namespace host {
namespace {

// The bit a key sets in `held`, or 0 when it is none of the guard's.
int Bit(SDL_Keycode sym, SDL_Keycode left, SDL_Keycode right) {
  return sym == left ? 1 : sym == right ? 2 : 0;
}

}  // namespace

bool KioskGuard::Key(const SDL_KeyboardEvent& key, KioskClock::time_point at) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool down = key.state == SDL_PRESSED;
  auto set = [down](int& held, int bit) { held = down ? (held | bit) : (held & ~bit); };
  // With both Ctrls down (3), releasing the left one leaves 2, so the hold goes on.
  if (int bit = Bit(sym, SDLK_LCTRL, SDLK_RCTRL)) set(ctrl_, bit);
  if (int bit = Bit(sym, SDLK_LALT, SDLK_RALT)) set(alt_, bit);
  if (sym == SDLK_END) set(end_, 1);
  const bool all = ctrl_ != 0 && alt_ != 0 && end_ != 0;
  if (!all) {
    held_since_.reset();
  } else if (!held_since_) {
    // Set only when empty, since key repeats arrive as presses and would otherwise restart the
    // hold.
    held_since_ = at;
  }
  // True for End's release as well as its press.
  return sym == SDLK_END && ctrl_ != 0 && alt_ != 0;
}

std::optional<int> KioskGuard::MsToDue(KioskClock::time_point now) const {
  if (!held_since_) return std::nullopt;
  return MsUntil(now, *held_since_ + kHold);
}

}  // namespace host
