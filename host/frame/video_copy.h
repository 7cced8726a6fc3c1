// A reader's own copy of video memory, brought up to date from the rows the video memory marks
// as changed (platform/video.h): only the rows changed since the copy last was are read, so a
// poll whose picture changed in two rows compares and copies two rows, and one whose changes
// all drew pixels again as they were reads no row at all.
#pragma once

#include <cstdint>
#include <vector>

#include "host/frame/frame.h"
#include "platform/video.h"

namespace host {

class VideoCopy {
 public:
  // Brings the copy up to `video` as it is now, and gives the bands in which the copy differed
  // from it (as ChangedBandsOf finds them): none when it did not, the whole frame at the first
  // call, after Forget and when `video` is not the video memory last read.
  ChangedBands Update(const platform::Video& video);
  // The copy is taken to match nothing: the next update is whole.
  void Forget() { video_ = nullptr; }
  bool known() const { return video_ != nullptr; }
  // The copy (kFramePixels colour indices), from the first update on.
  const std::uint8_t* pixels() const { return pixels_.data(); }

 private:
  std::vector<std::uint8_t> pixels_;  // made at the first update: a host that never reads, none
  const platform::Video* video_ = nullptr;  // the one read last, nullptr for none
  std::uint64_t seen_ = 0;                  // its generation then
};

}  // namespace host
