#include "host/live/keyboard_pointer.h"

#include <string>
#include <vector>

#include "host/access/announcer.h"
#include "host/live/pointer_queue.h"

namespace host {
namespace {

// The middle of the text: inside the button it labels.
void MoveTo(const Announcer::Target& target, PointerQueue& queue) {
  queue.Move((target.box.left + target.box.right) / 2, (target.box.top + target.box.bottom) / 2);
}

}  // namespace

std::optional<PointerCommand> PointerCommandOnF(int number, bool shift) {
  switch (number) {
    case 2: return shift ? PointerCommand::kPrevious : PointerCommand::kNext;
    case 3: return PointerCommand::kClick;
    case 4: return PointerCommand::kHold;
    case 8: return PointerCommand::kReadClock;
    default: return std::nullopt;
  }
}

bool KeyboardPointer::PointAt(int target, PointerQueue& queue, int& buttons) {
  const std::vector<Announcer::Target> targets = announcer_.TaskbarTargets();
  if (target < 0 || target >= static_cast<int>(targets.size())) return false;
  if (holding_ && target != target_) Do(PointerCommand::kHold, queue, buttons);
  target_ = target;
  MoveTo(targets[target], queue);
  return true;
}

// The pointer to the next target (or the one before), announced. False when there is none.
bool KeyboardPointer::PointAtNext(bool forward, PointerQueue& queue) {
  const std::vector<Announcer::Target> targets = announcer_.TaskbarTargets();
  if (targets.empty()) return false;
  const int count = static_cast<int>(targets.size());
  if (target_ < 0 || target_ >= count) {
    target_ = forward ? 0 : count - 1;
  } else {
    target_ = (target_ + (forward ? 1 : count - 1)) % count;
  }
  const Announcer::Target& target = targets[target_];
  MoveTo(target, queue);
  announcer_.Tell(target.clock ? "Clock: " + target.name + "." : target.name + ", button.");
  return true;
}

bool KeyboardPointer::Do(PointerCommand command, PointerQueue& queue, int& buttons) {
  switch (command) {
    case PointerCommand::kNext:
    case PointerCommand::kPrevious:
      return PointAtNext(command == PointerCommand::kNext, queue);
    case PointerCommand::kClick:
      if (holding_) {  // a click while held is the release
        holding_ = false;
        buttons &= ~1;
        queue.Buttons(buttons);
        return false;
      }
      queue.Buttons(buttons | 1);
      queue.Buttons(buttons & ~1);
      buttons &= ~1;
      return false;
    case PointerCommand::kHold:
      holding_ = !holding_;
      buttons = holding_ ? (buttons | 1) : (buttons & ~1);
      queue.Buttons(buttons);
      announcer_.Tell(holding_ ? "Button held." : "Button released.");
      return false;
    case PointerCommand::kReadClock: {
      const std::string clock = announcer_.ClockText();
      announcer_.Tell(clock.empty() ? "No clock shows." : clock);
      return false;
    }
  }
  return false;
}

}  // namespace host
