#include "host/live/idle_timer.h"

#include <algorithm>

namespace host {

int MsUntil(KioskClock::time_point now, KioskClock::time_point due) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
  return static_cast<int>(std::clamp<long long>(left, 1, 24LL * 3600 * 1000));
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
