// A film's frame as a GIF block, written by Desk16 itself: the frame's graphic control extension,
// its image descriptor and its LZW image data in the 16 colours of the film's screen palette.
//
// The LZW is greedy, with a direct table of each code's 16 children rather than a hash, and keeps
// every rule of the film's earlier encoder (giflib's, which still writes the film's header and
// reads films back in the tests), so a frame's bytes are those giflib writes: codes start 5 bits
// wide after the clear code; a code is written at the width in force, and the width grows by one
// bit after the first code written once the next free code no longer fits; when the table holds
// code 4094, the next miss writes its prefix, then the clear code at 12 bits, and the table
// starts again instead of taking code 4095; the last code, then the end code, then the bits left
// over (a byte at a time, low bits first), in sub-blocks of 255 bytes and one empty block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/frame/frame.h"

namespace host {

// One frame of a film: the box of the screen it repaints, its pixels (the box's rows, top to
// bottom), and how long it stands, in hundredths of a second.
struct FilmFrame {
  Box box;
  int delay_cs = 0;
  std::vector<std::uint8_t> pixels;
};

class GifFrameEncoder {
 public:
  // Appends the frame's whole block to `block`: shown for its delay, left in place, nothing
  // transparent, at its box with no colour table of its own. The box must not be empty and the
  // pixels must be its width times its height.
  void Frame(const FilmFrame& frame, std::string& block);
  // Appends the image data of `count` pixels (each taken modulo 16; at least one) to `out`:
  // the minimum code size, the codes' sub-blocks, the empty block.
  void ImageData(const std::uint8_t* pixels, std::size_t count, std::string& out);

 private:
  static constexpr int kColours = 16;
  static constexpr int kCodes = 4096;

  void Put(int code);
  void ClearTable();

  // child_[code * 16 + pixel]: the code of the string `code` followed by `pixel`, or 0 for none
  // (the codes the table gives out start at 18). All 0 between frames: a clear empties only the
  // rows of the codes given out since the last. Emptied whole by the first frame, on the thread
  // that encodes, rather than by the one that makes the encoder.
  std::unique_ptr<std::uint16_t[]> child_ =
      std::make_unique_for_overwrite<std::uint16_t[]>(kCodes * kColours);
  bool emptied_ = false;
  std::string codes_;  // the frame's code bytes, before they are cut into sub-blocks
  std::uint64_t bits_ = 0;
  int bit_count_ = 0;
  int width_ = 0;  // the bits of each code written now
  int next_ = 0;   // the next free code
};

}  // namespace host
