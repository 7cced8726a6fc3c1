/*
 * Gathers the window's counters and input latencies and formats them as a text report. Inputs
 * enter InputLatency as pending entries, take a reference picture when they are handed over, and
 * become measurements when WindowStats::Presented passes on a frame with a different picture.
 * Settled drops the handed-over entries that no frame answered. Report only reads what has been
 * gathered, and leaves out the per-frame lines when there were no frames.
 */
#include "host/window/stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {
namespace {

double Milliseconds(StatsClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Text beyond 199 characters is cut off, so a longer report line needs a larger buffer.
std::string Format(const char* format, auto... values) {
  char line[200];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

std::string LatencyLine(const std::vector<double>& measured) {
  if (measured.empty()) return "  input to frame: no input changed the picture\n";
  double max = *std::max_element(measured.begin(), measured.end());
  return Format("  input to frame: p50 %.1f ms, p99 %.1f ms, max %.1f ms over %zu inputs\n",
                Percentile(measured, 50), Percentile(measured, 99), max, measured.size());
}

}  // namespace

void InputLatency::KeyArrived(StatsClock::time_point at, PictureState now) {
  // A key is marked as handed over from the start, with the current picture as its reference,
  // because it does not wait in the pointer queue.
  if (pending_.size() >= kLongest) pending_.pop_front();
  pending_.push_back({at, false, true, now});
}

// Moves waiting in a row are one move to the pointer queue, which keeps only the last: so here
// too the later stands for both, and the list stays as short as the queue.
void InputLatency::PointerArrived(StatsClock::time_point at, bool is_button) {
  if (!is_button && !pending_.empty() && !pending_.back().is_button &&
      !pending_.back().handed_over) {
    pending_.back().arrival = at;
    return;
  }
  if (pending_.size() >= kLongest) pending_.pop_front();
  pending_.push_back({at, is_button, false, {}});
}

// With a move, a button and a move waiting, `all` false and `button_applied` true, the first move
// takes `before`, the button takes `after`, and the last move goes on waiting. With
// `button_applied` false, the walk stops ahead of the button.
void InputLatency::PointerHandedOver(bool all, bool button_applied, PictureState before,
                                     PictureState after) {
  for (Pending& input : pending_) {
    // Keys and inputs from earlier handovers keep the reference picture they already have.
    if (input.handed_over) continue;
    if (input.is_button && !all && !button_applied) return;
    input.handed_over = true;
    input.at_handover = input.is_button ? after : before;
    if (input.is_button && !all) return;
  }
}

// One frame can answer several inputs. An entry whose reference equals the shown picture stays for
// a later frame.
void InputLatency::Presented(StatsClock::time_point at, PictureState shown) {
  std::erase_if(pending_, [&](const Pending& input) {
    if (!input.handed_over || input.at_handover == shown) return false;
    measured_.push_back(Milliseconds(at - input.arrival));
    return true;
  });
}

void InputLatency::Settled() {
  // Inputs still waiting for their handover are kept, as they have had no chance to change the
  // picture.
  std::erase_if(pending_, [](const Pending& input) { return input.handed_over; });
}

// Takes a copy because it sorts; the caller's order is untouched. For four values, p 50 gives rank
// 2, the second smallest, and p 99 gives ceil(3.96) = 4, the largest. The clamp lifts rank 0, from
// p 0, to 1.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void WindowStats::Rested(RestEnd end) {
  switch (end) {
    case RestEnd::kClockStep:
      ++rests_to_clock;
      break;
    case RestEnd::kEvent:
      ++rests_ended_by_event;
      break;
  }
}

void WindowStats::Presented(StatsClock::time_point at, PictureState shown) {
  // The count before the increment is tested, so only the first frame sets the time.
  if (frames++ == 0) first_frame = at;
  latency.Presented(at, shown);
}

void WindowStats::Sent(long long pixels, bool whole) {
  // A negative count becomes 0 here; cast directly, it would turn into a huge unsigned number.
  const auto sent = static_cast<std::uint64_t>(std::max(pixels, 0LL));
  pixels_sent += sent;
  if (whole) {
    ++whole_frames;
  } else {
    largest_partial = std::max(largest_partial, sent);
  }
}

std::string WindowStats::Report(StatsClock::time_point ended, double cpu_seconds) const {
  // The lower bound keeps the divisions below from dividing by zero when the run took no
  // measurable time.
  double seconds = std::max(std::chrono::duration<double>(ended - started).count(), 1e-9);
  std::uint64_t rests = rests_to_clock + rests_ended_by_event;
  std::string report = Format("desk16 stats: %.2f s in the window\n", seconds);
  report += frames == 0 ? "  frames presented: 0\n"
                        : Format("  frames presented: %llu, the first %.1f ms after start\n",
                                 static_cast<unsigned long long>(frames),
                                 Milliseconds(first_frame - started));
  // The average divides by `frames`, so these lines need at least one.
  if (frames > 0) {
    report +=
        Format("  scale: %d drawable pixels a screen pixel (drawable %dx%d, window %dx%d)\n",
               layout.scale, layout.width, layout.height, layout.point_width, layout.point_height);
    report += Format(
        "  window pixels sent: %llu, %.0f a frame; whole-window frames: %llu; the largest other "
        "frame: %llu\n",
        static_cast<unsigned long long>(pixels_sent),
        static_cast<double>(pixels_sent) / static_cast<double>(frames),
        static_cast<unsigned long long>(whole_frames),
        static_cast<unsigned long long>(largest_partial));
  }
  report += Format("  polls: %llu, %.1f per second\n", static_cast<unsigned long long>(polls),
                   static_cast<double>(polls) / seconds);
  report += Format(
      "  rests: %llu: %llu to the clock's half second, %llu ended by an event; %llu with a "
      "pointer input waiting for the driver\n",
      static_cast<unsigned long long>(rests), static_cast<unsigned long long>(rests_to_clock),
      static_cast<unsigned long long>(rests_ended_by_event),
      static_cast<unsigned long long>(rests_with_input_waiting));
  // The share is of a single core, so a process with several busy threads can show more than 100
  // %.
  report +=
      Format("  host CPU: %.3f s, %.2f %% of one core\n", cpu_seconds, 100 * cpu_seconds / seconds);
  return report + LatencyLine(latency.measured());
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Joins whole seconds and microseconds: 1 s and 250000 µs give 1.25.
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace host
