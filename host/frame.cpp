/*
 * Composes a frame by copying the video memory and drawing the pointer on the copy, so the
 * machine's own pixels stay as they are. ChangedBox and PictureNow detect change in two ways, the
 * first by comparing pixels, the second by reading counters without touching them.
 */
#include "host/frame.h"

#include <algorithm>
#include <cstring>

#include "host/pointer.h"
#include "platform/machine.h"

namespace host {

void ComposeFrame(std::uint8_t* frame, bool with_pointer) {
  platform::Machine& machine = platform::TheMachine();
  const std::uint8_t* screen = machine.video().pixels();
  std::copy(screen, screen + kFramePixels, frame);
  const platform::MouseDriver& mouse = machine.mouse();
  if (with_pointer && mouse.visible()) DrawPointer(frame, mouse.x(), mouse.y());
}

std::vector<std::uint8_t> FrameNow(bool with_pointer) {
  std::vector<std::uint8_t> frame(kFramePixels);
  ComposeFrame(frame.data(), with_pointer);
  return frame;
}

Box ChangedBox(const std::uint8_t* now, const std::uint8_t* before) {
  using platform::kScreenHeight;
  using platform::kScreenWidth;
  // Starts inside out, so alike frames leave it empty; a lone difference at x 10, y 5 gives {10,
  // 5, 11, 6}.
  Box box{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = now + y * kScreenWidth;
    const std::uint8_t* b = before + y * kScreenWidth;
    if (std::memcmp(a, b, kScreenWidth) == 0) continue;
    // The scans need no bounds, as memcmp has found a difference in this row.
    int first = 0, last = kScreenWidth - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    box = {std::min(box.left, first), std::min(box.top, y), std::max(box.right, last + 1), y + 1};
  }
  return box;
}

PictureState PictureNow() {
  platform::Machine& machine = platform::TheMachine();
  return {machine.video().generation(), machine.mouse().generation()};
}

}  // namespace host
