#include "host/frame/video_copy.h"

namespace host {

ChangedBands VideoCopy::Update(const platform::Video& video) {
  const std::uint8_t* now = video.pixels();
  ChangedBands bands;
  if (video_ == &video && video.generation() == seen_) return bands;
  if (video_ == &video && video.generation() > seen_) {
    bands = ChangedBandsOf(now, pixels_.data(), video.row_marks(), seen_);
    for (const Box& band : bands) CopyBox(now, pixels_.data(), band);
  } else {
    pixels_.assign(now, now + kFramePixels);
    bands.boxes[0] = kWholeFrame;
    bands.count = 1;
  }
  video_ = &video;
  seen_ = video.generation();
  return bands;
}

}  // namespace host
