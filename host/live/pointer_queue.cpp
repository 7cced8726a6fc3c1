#include "host/live/pointer_queue.h"

namespace host {

void PointerQueue::Move(int x, int y) {
  // Moves in a row keep only the last: the driver sees positions, not paths.
  if (!entries_.empty() && !entries_.back().is_button) {
    entries_.back() = {false, x, y};
  } else {
    entries_.push_back({false, x, y});
  }
}

void PointerQueue::Buttons(int bits) {
  if (entries_.size() >= kLongest) {
    // Full: the change replaces the last button change waiting, before the last move if one
    // follows it, so the queue stops growing and the buttons and pointer still end right.
    auto last = entries_.end() - 1;
    if (!last->is_button) --last;
    last->bits = bits;
    return;
  }
  entries_.push_back({true, 0, 0, bits});
}

bool PointerQueue::Apply(platform::MouseDriver& mouse) {
  bool applied = false;
  while (!entries_.empty()) {
    Entry entry = entries_.front();
    if (entry.is_button) {
      if (button_applied_ && mouse.calls() < calls_at_button_ + 2) break;
      mouse.HostButtons(entry.bits);
      button_applied_ = true;
      calls_at_button_ = mouse.calls();
      entries_.pop_front();
      return true;
    }
    mouse.HostMove(entry.x, entry.y);
    entries_.pop_front();
    applied = true;
  }
  return applied;
}

}  // namespace host
