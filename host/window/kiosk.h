// What the window keeps for a kiosk (--kiosk): the held combination that is the only way out but
// a signal.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>

#include "host/live/idle_timer.h"

namespace host {

// Ctrl+Alt+End, held together for kHold, ends a kiosk. Any one of its keys alone, or all three
// let go sooner, is nothing: a visitor does not hit it by chance.
class KioskGuard {
 public:
  static constexpr std::chrono::seconds kHold{3};

  // Every key pressed or let go. True when the key is the guard's own (End while Ctrl and Alt
  // are held), which the desktop is not to get.
  bool Key(const SDL_KeyboardEvent& key, KioskClock::time_point at);
  // The window lost the keyboard: whatever is held no longer counts.
  void Lost() { ctrl_ = alt_ = end_ = 0, held_since_.reset(); }
  // True once the three have been held for kHold.
  bool Due(KioskClock::time_point now) const { return held_since_ && now - *held_since_ >= kHold; }
  // Milliseconds until Due, at least 1; nothing while the combination is not held.
  std::optional<int> MsToDue(KioskClock::time_point now) const;

 private:
  int ctrl_ = 0, alt_ = 0, end_ = 0;  // bit 0 the left key, bit 1 the right (End: bit 0)
  std::optional<KioskClock::time_point> held_since_;
};

}  // namespace host
