// What the window host counts for --stats: frames, polls, rests and why each ended, and the time
// from an input reaching the host to the first presented frame that shows its effect.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/frame/frame.h"
#include "host/window/layout.h"

namespace host {

using StatsClock = std::chrono::steady_clock;

// Input latency, input by input:
//   1. an input reaches the host: a key goes to the machine at once; a pointer move or button
//      change waits in the pointer queue until the queue hands it over
//   2. the first frame presented whose picture differs from the picture at the handover gives
//      the input's latency: present time minus arrival time. A move's own effect counts (the
//      picture before the move is the one compared); a button change counts from the picture
//      after the queue's handover, so that a move handed over with it is not taken for its effect
//   3. an input still unanswered when the host settles (rests with nothing left to present)
//      changed nothing that can be seen, and is dropped
class InputLatency {
 public:
  void KeyArrived(StatsClock::time_point at, PictureState now);
  void PointerArrived(StatsClock::time_point at, bool is_button);
  // The pointer queue handed over its waiting entries in order: the moves up to the first button
  // change, that change too when `button_applied`, or every entry when `all`. `before` and
  // `after` are the pictures before and after the handover.
  void PointerHandedOver(bool all, bool button_applied, PictureState before, PictureState after);
  void Presented(StatsClock::time_point at, PictureState shown);
  void Settled();

  // Latencies in milliseconds, in the order they were measured.
  const std::vector<double>& measured() const { return measured_; }

 private:
  struct Pending {
    StatsClock::time_point arrival;
    bool is_button = false;
    bool handed_over = false;
    PictureState at_handover;
  };
  static constexpr std::size_t kLongest = 4096;  // beyond this the oldest input is forgotten
  std::deque<Pending> pending_;
  std::vector<double> measured_;
};

// The p-th percentile (0..100) by nearest rank; 0 for no values.
double Percentile(std::vector<double> values, double p);

enum class RestEnd { kClockStep, kEvent };

struct WindowStats {
  StatsClock::time_point started;  // when the program started
  StatsClock::time_point first_frame;
  std::uint64_t frames = 0, polls = 0;
  std::uint64_t rests_to_clock = 0, rests_ended_by_event = 0;
  // Rests begun while a pointer input waited for the driver's next calls (which the desktop was
  // not making: it polled only the keyboard).
  std::uint64_t rests_with_input_waiting = 0;
  // The window pixels handed to the window system, over every frame; the frames that were the
  // whole window; the most pixels one of the other frames sent.
  std::uint64_t pixels_sent = 0, whole_frames = 0, largest_partial = 0;
  InputLatency latency;
  WindowLayout layout;  // as the last frame was presented: the scale in use, in drawable pixels

  void Rested(RestEnd end);
  void Presented(StatsClock::time_point at, PictureState shown);
  void Sent(long long pixels, bool whole);
  // The lines --stats prints at exit, for a run that ended at `ended` having used `cpu_seconds`
  // of processor time.
  std::string Report(StatsClock::time_point ended, double cpu_seconds) const;
};

// The processor time (user and system) the process has used so far, in seconds.
double ProcessCpuSeconds();

}  // namespace host
