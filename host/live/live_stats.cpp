#include "host/live/live_stats.h"

#include <algorithm>
#include <cmath>

namespace host {

void InputLatency::KeyArrived(StatsClock::time_point at, PictureState now) {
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

void InputLatency::PointerHandedOver(bool all, bool button_applied, PictureState before,
                                     PictureState after) {
  for (Pending& input : pending_) {
    if (input.handed_over) continue;
    if (input.is_button && !all && !button_applied) return;
    input.handed_over = true;
    input.at_handover = input.is_button ? after : before;
    if (input.is_button && !all) return;
  }
}

void InputLatency::Presented(StatsClock::time_point at, PictureState shown) {
  std::erase_if(pending_, [&](const Pending& input) {
    if (!input.handed_over || input.at_handover == shown) return false;
    summary_.Add(Milliseconds(at - input.arrival));
    return true;
  });
}

void InputLatency::Settled() {
  std::erase_if(pending_, [](const Pending& input) { return input.handed_over; });
}

// Past kKept, the n-th latency takes the place of a kept one with the chance kKept / n, so that
// every latency measured is in the sample with the same chance (reservoir sampling).
void LatencySummary::Add(double ms) {
  ++count_;
  max_ = count_ == 1 ? ms : std::max(max_, ms);
  if (sample_.size() < kKept) {
    sample_.push_back(ms);
    return;
  }
  draw_ ^= draw_ << 13, draw_ ^= draw_ >> 7, draw_ ^= draw_ << 17;
  const std::uint64_t place = draw_ % count_;
  if (place < kKept) sample_[place] = ms;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void LiveStats::Rested(RestEnd end) {
  switch (end) {
    case RestEnd::kClockStep:
      ++rests_to_clock;
      break;
    case RestEnd::kEvent:
      ++rests_ended_by_event;
      break;
  }
}

void LiveStats::Presented(StatsClock::time_point at) {
  if (frames++ == 0) first_frame = at;
}

}  // namespace host
