// What the window host counts for --stats besides what every live host counts
// (host/live/live_stats.h): the window pixels its frames sent and the scale in use, and the
// report of them all.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "host/live/live_stats.h"
#include "host/window/layout.h"

namespace host {

struct WindowStats {
  StatsClock::time_point started;  // when the program started
  // The window pixels handed to the window system, over every frame; the frames that were the
  // whole window; the most pixels one of the other frames sent.
  std::uint64_t pixels_sent = 0, whole_frames = 0, largest_partial = 0;
  WindowLayout layout;  // as the last frame was presented: the scale in use, in drawable pixels
  InputLatency latency;

  void Sent(long long pixels, bool whole);
  // The lines --stats prints at exit, for a run with the live host's counts `live` that ended at
  // `ended` having used `cpu_seconds` of processor time.
  std::string Report(const LiveStats& live, StatsClock::time_point ended, double cpu_seconds) const;
};

// The processor time (user and system) the process has used so far, in seconds.
double ProcessCpuSeconds();

}  // namespace host
