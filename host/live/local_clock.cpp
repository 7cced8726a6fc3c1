/*
 * Gives the time of day and how long a host may rest before the clock's text can change. Without a
 * chosen start, both HostClock methods follow the system clock; with one, they add the caller's
 * elapsed milliseconds to it, so later changes of the system time don't touch it.
 */
#include "host/live/local_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace host {

namespace {
constexpr std::uint64_t kClockStepMs = 500;
}

platform::ClockReading LocalClock() {
  // Seconds and hundredths come from this one instant; two readings could straddle a second.
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  platform::ClockReading reading;
  reading.year = local.tm_year + 1900;
  reading.month = local.tm_mon + 1;
  reading.day = local.tm_mday;
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  reading.second = std::min(local.tm_sec, 59);  // a leap second reads as the one before it
  reading.hundredths = static_cast<int>(ms % 1000 / 10);
  return reading;
}

std::uint64_t MsToNextClockStep() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  // From 2 to 501, never 0: at 1234 ms, 500 - 234 + 1 = 267 leads to 1501, just past the step.
  return kClockStepMs - static_cast<std::uint64_t>(ms) % kClockStepMs + 1;
}

}  // namespace host

namespace host {

platform::ClockReading HostClock::Now(double now_ms) const {
  if (!start_) return LocalClock();
  return platform::AdvanceClock(*start_, ElapsedMs(now_ms));
}

std::uint64_t HostClock::MsToNextStep(double now_ms) const {
  if (!start_) return MsToNextClockStep();
  const long long step = static_cast<long long>(kClockStepMs);
  // Whole seconds are multiples of the step, so the start's hundredths suffice: 30 hundredths and
  // 450 ms elapsed make 750, leaving 251.
  return static_cast<std::uint64_t>(step - (start_->hundredths * 10LL + ElapsedMs(now_ms)) % step +
                                    1);
}

}  // namespace host
