// A frame: what a host shows of the machine at one moment, the video memory's 640x480 colour
// indices with the mouse driver's pointer drawn over them where the driver shows it. The window,
// the page and the shots all compose their frames here, and tell here whether the picture has
// changed since they last showed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace host {

constexpr std::size_t kFramePixels =
    static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight;

// Writes the frame the machine shows now into `frame` (kFramePixels colour indices, row by row):
// the video memory, and over it the pointer when `with_pointer` and the driver shows it.
void ComposeFrame(std::uint8_t* frame, bool with_pointer);
// The same frame in a buffer of its own.
std::vector<std::uint8_t> FrameNow(bool with_pointer);

// A rectangle of screen pixels, [left, right) x [top, bottom).
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
};
constexpr Box kWholeFrame{0, 0, platform::kScreenWidth, platform::kScreenHeight};

// The smallest box holding every pixel in which two frames differ; empty when they are alike.
Box ChangedBox(const std::uint8_t* now, const std::uint8_t* before);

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
