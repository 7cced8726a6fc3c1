// What the window keeps for a show (--kiosk, --idle-reset): the held combination that is the only
// way out but a signal, and the time since the last real input.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>

namespace host {

using KioskClock = std::chrono::steady_clock;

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

// The time since the last real input, for the idle reset.
class IdleTimer {
 public:
  // `after`: how long without input counts as idle; zero: never.
  explicit IdleTimer(std::chrono::milliseconds after) : after_(after) {}
  // The desktop starts afresh: nobody has touched it yet.
  void Restart(KioskClock::time_point now) {
    last_input_ = now;
    touched_ = false;
  }
  void Input(KioskClock::time_point now) {
    last_input_ = now;
    touched_ = true;
  }
  bool touched() const { return touched_; }
  bool Due(KioskClock::time_point now) const {
    return after_.count() > 0 && now - last_input_ >= after_;
  }
  // Milliseconds until Due, at least 1; nothing when it never is.
  std::optional<int> MsToDue(KioskClock::time_point now) const;
  // Why the desktop starts again when Due, for a listener: "Starting again after 5 minutes
  // without use." (whole minutes, else seconds).
  std::string WhyAfresh() const;

 private:
  std::chrono::milliseconds after_;
  KioskClock::time_point last_input_ = KioskClock::now();
  bool touched_ = false;
};

}  // namespace host
