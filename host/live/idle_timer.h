// The time since the last real input, for a show's idle reset (--idle-reset).
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace host {

using KioskClock = std::chrono::steady_clock;

// Milliseconds from `now` until `due`, at least 1 and at most a day: a rest that ends then.
int MsUntil(KioskClock::time_point now, KioskClock::time_point due);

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
  // Input seen elsewhere at `when` (a program the kiosk started): counts unless desk16's own
  // input is later.
  void InputAt(KioskClock::time_point when) {
    if (when <= last_input_) return;
    last_input_ = when;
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
