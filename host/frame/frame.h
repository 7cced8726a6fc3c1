// A frame: what a host shows of the machine at one moment, the video memory's 640x480 colour
// indices with the mouse driver's pointer drawn over them where the driver shows it. The window,
// the page and the shots all compose their frames here, and tell here whether the picture has
// changed since they last showed it. (Whether the screen really changed since the last poll is
// the live host's to tell: host/live/live_host.h.)
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace host {

constexpr std::size_t kFramePixels =
    static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight;

// The largest N of a shot at a size, each frame pixel an N x N block of the picture (the scripts'
// `shot FILE scale N`, the window's --shot-scale).
constexpr int kLargestShotScale = 8;

// Writes the frame the machine shows now into `frame` (kFramePixels colour indices, row by row):
// the video memory, and over it the pointer when `with_pointer` and the driver shows it.
void ComposeFrame(std::uint8_t* frame, bool with_pointer);
// The same frame in a buffer of its own.
std::vector<std::uint8_t> FrameNow(bool with_pointer);

// A rectangle of screen pixels, [left, right) x [top, bottom).
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool empty() const { return left >= right || top >= bottom; }
};
constexpr Box kWholeFrame{0, 0, platform::kScreenWidth, platform::kScreenHeight};

// The smallest box holding both (an empty box adds nothing), and a box cut to the screen.
constexpr Box Joined(const Box& a, const Box& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
constexpr Box OnScreen(const Box& box) {
  return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, kWholeFrame.right),
          std::min(box.bottom, kWholeFrame.bottom)};
}

// Copies the pixels of `box` (which lies on the screen) from one frame to another.
void CopyBox(const std::uint8_t* from, std::uint8_t* to, const Box& box);

// The smallest box holding every pixel in which two frames differ; empty when they are alike.
Box ChangedBox(const std::uint8_t* now, const std::uint8_t* before);
// The same for the pixels inside `within` (which lies on the screen).
Box ChangedBoxWithin(const std::uint8_t* now, const std::uint8_t* before, const Box& within);

// The pixels in which two frames differ, held in a few boxes rather than one: the changed rows
// gathered into bands where at least kBandGap unchanged rows part them, each band as wide as
// its changed pixels. A dialog opened as its taskbar button springs back is then two boxes, not
// one box over most of the screen. The boxes do not overlap and lie in order from the top; at
// most kMostBands of them (the nearest bands joined), none when the frames are alike.
struct ChangedBands {
  static constexpr int kBandGap = 8;
  static constexpr int kMostBands = 8;
  std::array<Box, kMostBands> boxes{};
  int count = 0;
  const Box* begin() const { return boxes.data(); }
  const Box* end() const { return boxes.data() + count; }
};
ChangedBands ChangedBandsOf(const std::uint8_t* now, const std::uint8_t* before);
// The same, reading only the rows whose mark (platform::Video::row_marks) is above `since`: the
// others are taken to be alike.
ChangedBands ChangedBandsOf(const std::uint8_t* now, const std::uint8_t* before,
                            const std::array<std::uint64_t, platform::kScreenHeight>& marks,
                            std::uint64_t since);

// The boxes in which a picture may differ from an earlier one: a frame's changed bands and the
// pointer's old and new places. Empty boxes are left out; the boxes may overlap.
struct MayDiffer {
  static constexpr int kMost = ChangedBands::kMostBands + 2;
  std::array<Box, kMost> boxes{};
  int count = 0;
  // A box more (joined with the last one when there are kMost already).
  void Add(const Box& box) {
    if (box.empty()) return;
    if (count == kMost) {
      boxes[kMost - 1] = Joined(boxes[kMost - 1], box);
    } else {
      boxes[count++] = box;
    }
  }
  const Box* begin() const { return boxes.data(); }
  const Box* end() const { return boxes.data() + count; }
};

// Which picture the machine shows: the video memory and the pointer each count their changes,
// so equal states are the same picture. Different states may still show the same pixels (the
// desktop may draw a picture again as it was).
struct PictureState {
  std::uint64_t video = 0, pointer = 0;
  bool operator==(const PictureState&) const = default;
};
PictureState PictureNow();

// The picture a host last showed, to tell whether a new frame is due.
class LastShown {
 public:
  // True when the machine's picture is not the one last shown, or nothing has been shown yet (or
  // since Forget).
  bool Changed() const { return !known_ || PictureNow() != picture_; }
  // The host has just shown `picture`.
  void Shown(PictureState picture) {
    picture_ = picture;
    known_ = true;
  }
  // What was shown is gone (a new run on the page): the next frame is due whatever it shows.
  void Forget() { known_ = false; }

 private:
  PictureState picture_;
  bool known_ = false;
};

}  // namespace host
