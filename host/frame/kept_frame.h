// A frame kept composed (the video memory, the pointer drawn over it where the driver shows it)
// and brought up to date at the cost of what changed: the video memory's changed bands (see
// host/frame/video_copy.h) and the pointer's old and new places. For a reader that wants each
// picture whole, as a film does.
#pragma once

#include <cstdint>
#include <vector>

#include "host/frame/frame.h"
#include "host/frame/video_copy.h"

namespace host {

class KeptFrame {
 public:
  // Brings the frame up to the machine's picture now, and gives the boxes in which it may differ
  // from the frame as it was: none when nothing changed, the whole frame at the first call and
  // after Forget.
  MayDiffer Update();
  // The frame is taken to match nothing: the next update composes it whole.
  void Forget() { video_.Forget(); }
  // False before the first update and after Forget.
  bool known() const { return video_.known(); }
  // The frame (kFramePixels colour indices), from the first update on.
  const std::uint8_t* pixels() const { return frame_.data(); }

 private:
  struct Pointer {
    int x = -1, y = -1;
    bool visible = false;
    bool operator==(const Pointer&) const = default;
  };
  VideoCopy video_;
  std::vector<std::uint8_t> frame_;  // made at the first update
  Pointer pointer_;
};

}  // namespace host
