/*
 * Updates video_ first, then copies only the boxes that may differ into frame_ and draws the
 * pointer again.
 */
#include "host/frame/kept_frame.h"

#include "host/frame/pointer.h"
#include "platform/machine.h"

namespace host {

MayDiffer KeptFrame::Update() {
  platform::Machine& machine = platform::TheMachine();
  const platform::MouseDriver& mouse = machine.mouse();
  const Pointer pointer{mouse.x(), mouse.y(), mouse.visible()};
  // Read before the update, which makes the copy known.
  const bool known_before = video_.known();
  const ChangedBands bands = video_.Update(machine.video());
  MayDiffer boxes;
  if (!known_before) {
    frame_.resize(kFramePixels);
    ComposeFrame(frame_.data(), true);
    boxes.Add(kWholeFrame);
    pointer_ = pointer;
    return boxes;
  }
  for (const Box& band : bands) boxes.Add(band);
  if (pointer != pointer_) {
    // The old place gets its video pixels back, which erases the pointer there.
    for (const Pointer& at : {pointer_, pointer}) {
      if (at.visible)
        boxes.Add(OnScreen({at.x, at.y, at.x + kPointerWidth, at.y + kPointerHeight}));
    }
  }
  for (const Box& box : boxes) CopyBox(video_.pixels(), frame_.data(), box);
  // Any copied box may have covered the pointer, even one that has not moved.
  if (pointer.visible && boxes.count > 0) DrawPointer(frame_.data(), pointer.x, pointer.y);
  pointer_ = pointer;
  return boxes;
}

}  // namespace host
