#include "host/window/kiosk.h"

#include <algorithm>

namespace host {
namespace {

int MsUntil(KioskClock::time_point now, KioskClock::time_point due) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
  return static_cast<int>(std::clamp<long long>(left, 1, 24LL * 3600 * 1000));
}

// The bit a key sets in `held`, or 0 when it is none of the guard's.
int Bit(SDL_Keycode sym, SDL_Keycode left, SDL_Keycode right) {
  return sym == left ? 1 : sym == right ? 2 : 0;
}

}  // namespace

bool KioskGuard::Key(const SDL_KeyboardEvent& key, KioskClock::time_point at) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool down = key.state == SDL_PRESSED;
  auto set = [down](int& held, int bit) { held = down ? (held | bit) : (held & ~bit); };
  if (int bit = Bit(sym, SDLK_LCTRL, SDLK_RCTRL)) set(ctrl_, bit);
  if (int bit = Bit(sym, SDLK_LALT, SDLK_RALT)) set(alt_, bit);
  if (sym == SDLK_END) set(end_, 1);
  const bool all = ctrl_ != 0 && alt_ != 0 && end_ != 0;
  if (!all) {
    held_since_.reset();
  } else if (!held_since_) {
    held_since_ = at;
  }
  return sym == SDLK_END && ctrl_ != 0 && alt_ != 0;
}

std::optional<int> KioskGuard::MsToDue(KioskClock::time_point now) const {
  if (!held_since_) return std::nullopt;
  return MsUntil(now, *held_since_ + kHold);
}

std::optional<int> IdleTimer::MsToDue(KioskClock::time_point now) const {
  if (after_.count() <= 0) return std::nullopt;
  return MsUntil(now, last_input_ + after_);
}

std::string IdleTimer::WhyAfresh() const {
  const long long seconds = std::max<long long>(1, (after_.count() + 500) / 1000);
  const bool minutes = seconds % 60 == 0;
  const long long count = minutes ? seconds / 60 : seconds;
  return "Starting again after " + std::to_string(count) + (minutes ? " minute" : " second") +
         (count == 1 ? "" : "s") + " without use.";
}

}  // namespace host
