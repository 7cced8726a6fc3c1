/*
 * Adds up what the window's frames sent and words the --stats report. Sent keeps the running
 * totals frame by frame; Report only reads them, together with the live host's counts, and changes
 * nothing.
 */
#include "host/window/stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {
namespace {

// Text beyond 199 characters is cut, its newline with it. The values go through as C varargs, so
// each must have exactly the type its format names; hence the casts to unsigned long long.
std::string Format(const char* format, auto... values) {
  char line[200];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

std::string LatencyLine(const LatencySummary& summary) {
  if (summary.count() == 0) return "  input to frame: no input changed the picture\n";
  return Format("  input to frame: p50 %.1f ms, p99 %.1f ms, max %.1f ms over %llu inputs\n",
                Percentile(summary.sample(), 50), Percentile(summary.sample(), 99), summary.max(),
                static_cast<unsigned long long>(summary.count()));
}

}  // namespace

// A negative count is taken as 0, since as an unsigned number it would be enormous. After 307200
// pixels whole and 5000 in part, the total is 312200 and the largest partial frame 5000.
void WindowStats::Sent(long long pixels, bool whole) {
  const auto sent = static_cast<std::uint64_t>(std::max(pixels, 0LL));
  pixels_sent += sent;
  if (whole) {
    ++whole_frames;
  } else {
    largest_partial = std::max(largest_partial, sent);
  }
}

std::string WindowStats::Report(const LiveStats& live, StatsClock::time_point ended,
                                double cpu_seconds) const {
  // Kept above zero because the polls and the processor time are divided by it.
  double seconds = std::max(std::chrono::duration<double>(ended - started).count(), 1e-9);
  // The rests with input waiting are reported beside this sum, not added to it.
  std::uint64_t rests = live.rests_to_clock + live.rests_ended_by_event;
  std::string report = Format("desk16 stats: %.2f s in the window\n", seconds);
  report += live.frames == 0 ? "  frames presented: 0\n"
                             : Format("  frames presented: %llu, the first %.1f ms after start\n",
                                      static_cast<unsigned long long>(live.frames),
                                      Milliseconds(live.first_frame - started));
  // Without a frame there is no layout to report, and the average below would divide by zero.
  if (live.frames > 0) {
    // A 1920x1080 drawable filled shows a 1440x1080 picture: the whole factor is 2, and 1440 /
    // 1280 gives 1.125 times that.
    report +=
        layout.filled()
            ? Format("  scale: filled to %dx%d, the whole factor %d then %.3f times that "
                     "(drawable %dx%d, window %dx%d)\n",
                     layout.picture_width, layout.picture_height, layout.scale,
                     static_cast<double>(layout.picture_width) /
                         (platform::kScreenWidth * layout.scale),
                     layout.width, layout.height, layout.point_width, layout.point_height)
            : Format("  scale: %d drawable pixels a screen pixel (drawable %dx%d, window %dx%d)\n",
                     layout.scale, layout.width, layout.height, layout.point_width,
                     layout.point_height);
    report += Format(
        "  window pixels sent: %llu, %.0f a frame; whole-window frames: %llu; the largest other "
        "frame: %llu\n",
        static_cast<unsigned long long>(pixels_sent),
        static_cast<double>(pixels_sent) / static_cast<double>(live.frames),
        static_cast<unsigned long long>(whole_frames),
        static_cast<unsigned long long>(largest_partial));
  }
  report += Format("  polls: %llu, %.1f per second\n", static_cast<unsigned long long>(live.polls),
                   static_cast<double>(live.polls) / seconds);
  report += Format(
      "  rests: %llu: %llu to the clock's half second, %llu ended by an event; %llu with a "
      "pointer input waiting for the driver\n",
      static_cast<unsigned long long>(rests), static_cast<unsigned long long>(live.rests_to_clock),
      static_cast<unsigned long long>(live.rests_ended_by_event),
      static_cast<unsigned long long>(live.rests_with_input_waiting));
  // Measured against one core, so several busy threads can take it past 100 %: 0.5 s used in 10 s
  // is 5 %.
  report +=
      Format("  host CPU: %.3f s, %.2f %% of one core\n", cpu_seconds, 100 * cpu_seconds / seconds);
  return report + LatencyLine(latency.summary());
}

// RUSAGE_SELF covers all the threads of the process, but not its child processes. Seconds and
// microseconds come apart and are joined as a fraction.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace host
