// Preloaded into desk16 by the window tests: the real-time clock stands still at the instant
// DESK16_STILL_CLOCK names ("SECONDS.FRACTION" since the epoch), so the window's reading of the
// local time can be checked to the hundredth. Without the variable, and for every other clock
// (the monotonic ones the window paces its frames by), the real clocks answer.
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

#include <cstdlib>
#include <cstring>

namespace {

bool StillTime(timespec& at) {
  const char* text = std::getenv("DESK16_STILL_CLOCK");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  at.tv_sec = static_cast<time_t>(std::strtoll(text, &end, 10));
  at.tv_nsec = 0;
  if (*end == '.') {
    long scale = 100000000;
    for (const char* digit = end + 1; *digit >= '0' && *digit <= '9' && scale > 0; ++digit) {
      at.tv_nsec += (*digit - '0') * scale;
      scale /= 10;
    }
  }
  return true;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* at) {
  using Real = int (*)(clockid_t, timespec*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
  if ((clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) && StillTime(*at)) return 0;
  return real(clock, at);
}

extern "C" int gettimeofday(timeval* at, void* zone) {
  using Real = int (*)(timeval*, void*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gettimeofday"));
  timespec still{};
  if (!StillTime(still)) return real(at, zone);
  at->tv_sec = still.tv_sec;
  at->tv_usec = still.tv_nsec / 1000;
  return 0;
}

extern "C" time_t time(time_t* out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (out != nullptr) *out = now.tv_sec;
  return now.tv_sec;
}
