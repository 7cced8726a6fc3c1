// The real-time clock of the window and web hosts: the machine's local date and time, or a
// reading the host was given that runs on from when it was given.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace host {

// The local date and time now, with hundredths.
platform::ClockReading LocalClock();

// Milliseconds until just past the next half second: the clock's text (rounded to the second
// from the hundredths) can change only then, so a resting host need not wake before.
std::uint64_t MsToNextClockStep();

// The host's clock: the local time, or a chosen reading (--clock, the page's clock parameter)
// that runs from the moment it was started. Times are the host's own monotonic milliseconds.
class HostClock {
 public:
  void Start(std::optional<platform::ClockReading> start, double now_ms) {
    start_ = start;
    started_ms_ = now_ms;
  }
  platform::ClockReading Now(double now_ms) const;
  // As MsToNextClockStep, for this clock.
  std::uint64_t MsToNextStep(double now_ms) const;

 private:
  long long ElapsedMs(double now_ms) const { return static_cast<long long>(now_ms - started_ms_); }
  std::optional<platform::ClockReading> start_;
  double started_ms_ = 0;
};

}  // namespace host
