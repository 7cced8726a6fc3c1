#include "host/frame.h"

#include <algorithm>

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

PictureState PictureNow() {
  platform::Machine& machine = platform::TheMachine();
  return {machine.video().generation(), machine.mouse().generation()};
}

}  // namespace host
