// What a live host counts for --stats: polls, rests and why each ended, frames presented, and
// the time from an input reaching the host to the first presented frame that shows its effect.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "host/frame/frame.h"

namespace host {

using StatsClock = std::chrono::steady_clock;

// A stretch of time in milliseconds, fractions kept, as the figures are given.
inline double Milliseconds(StatsClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Input latency, input by input:
//   1. an input reaches the host: a key goes to the machine at once; a pointer move or button
//      change waits in the pointer queue until the queue hands it over
//   2. the first frame presented whose picture differs from the picture at the handover gives
//      the input's latency: present time minus arrival time. A move's own effect counts (the
//      picture before the move is the one compared); a button change counts from the picture
//      after the queue's handover, so that a move handed over with it is not taken for its effect
//   3. an input still unanswered when the host settles (rests with nothing left to present)
//      changed nothing that can be seen, and is dropped
// What the live host tells of the inputs it takes and the frames it presents, when it is asked to
// (--stats): a host that measures nothing links none of the measuring.
class InputWatch {
 public:
  virtual ~InputWatch() = default;
  virtual void KeyArrived(StatsClock::time_point at, PictureState now) = 0;
  virtual void PointerArrived(StatsClock::time_point at, bool is_button) = 0;
  // The pointer queue handed over its waiting entries in order: the moves up to the first button
  // change, that change too when `button_applied`, or every entry when `all`. `before` and
  // `after` are the pictures before and after the handover.
  virtual void PointerHandedOver(bool all, bool button_applied, PictureState before,
                                 PictureState after) = 0;
  virtual void Presented(StatsClock::time_point at, PictureState shown) = 0;
  // The host rests with nothing left to present.
  virtual void Settled() = 0;
};

// The latencies a run measured, in a fixed room however long it goes on: their number and their
// largest exactly, and a uniform sample of them (every one while there are at most kKept) for the
// percentiles.
class LatencySummary {
 public:
  static constexpr std::size_t kKept = 4096;
  void Add(double ms);
  // The sample, in the order measured while none was dropped.
  const std::vector<double>& sample() const { return sample_; }
  std::uint64_t count() const { return count_; }
  double max() const { return max_; }

 private:
  std::vector<double> sample_;
  std::uint64_t count_ = 0;
  double max_ = 0;
  std::uint64_t draw_ = 0x9E3779B97F4A7C15u;  // the sample's own random numbers, the same each run
};

class InputLatency final : public InputWatch {
 public:
  void KeyArrived(StatsClock::time_point at, PictureState now) override;
  void PointerArrived(StatsClock::time_point at, bool is_button) override;
  void PointerHandedOver(bool all, bool button_applied, PictureState before,
                         PictureState after) override;
  void Presented(StatsClock::time_point at, PictureState shown) override;
  void Settled() override;

  // Latencies in milliseconds, in the order they were measured (a sample of them past
  // LatencySummary::kKept).
  const std::vector<double>& measured() const { return summary_.sample(); }
  const LatencySummary& summary() const { return summary_; }

 private:
  struct Pending {
    StatsClock::time_point arrival;
    bool is_button = false;
    bool handed_over = false;
    PictureState at_handover;
  };
  static constexpr std::size_t kLongest = 4096;  // beyond this the oldest input is forgotten
  std::deque<Pending> pending_;
  LatencySummary summary_;
};

// The p-th percentile (0..100) by nearest rank; 0 for no values.
double Percentile(std::vector<double> values, double p);

enum class RestEnd { kClockStep, kEvent };

// What every live host counts.
struct LiveStats {
  StatsClock::time_point first_frame;
  std::uint64_t frames = 0, polls = 0;
  std::uint64_t rests_to_clock = 0, rests_ended_by_event = 0;
  // Rests begun while a pointer input waited for the driver's next calls (which the desktop was
  // not making: it polled only the keyboard).
  std::uint64_t rests_with_input_waiting = 0;

  void Rested(RestEnd end);
  void Presented(StatsClock::time_point at);
};

}  // namespace host
