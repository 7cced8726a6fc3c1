#include "host/shots/gif_frame.h"

#include <algorithm>
#include <cassert>

namespace host {
namespace {

constexpr int kMinimumCodeSize = 4;  // 16 colours
constexpr int kClearCode = 1 << kMinimumCodeSize, kEndCode = kClearCode + 1;
constexpr int kFirstFree = kEndCode + 1, kFirstWidth = kMinimumCodeSize + 1;
// When the next free code is this, the table is full: the next miss clears it.
constexpr int kFull = 4095;
constexpr std::size_t kSubBlock = 255;

void PutWord(std::string& out, int word) {
  out.push_back(static_cast<char>(word & 0xff));
  out.push_back(static_cast<char>((word >> 8) & 0xff));
}

// The code bytes in sub-blocks of at most 255, each after its length, then the empty block.
void PutSubBlocks(const std::string& codes, std::string& out) {
  for (std::size_t at = 0; at < codes.size(); at += kSubBlock) {
    const std::size_t length = std::min(kSubBlock, codes.size() - at);
    out.push_back(static_cast<char>(length));
    out.append(codes, at, length);
  }
  out.push_back('\x00');
}

}  // namespace

void GifFrameEncoder::Frame(const FilmFrame& frame, std::string& block) {
  const Box& box = frame.box;
  const int width = box.right - box.left, height = box.bottom - box.top;
  assert(!box.empty() && "a film frame's box holds at least one pixel");
  assert(frame.pixels.size() == static_cast<std::size_t>(width) * height &&
         "a film frame holds its box's pixels, row by row");
  // The graphic control extension: left in place (disposal 1), no input awaited, no transparent
  // colour (its index byte 0xff, as a colour of -1 is written).
  block.append("\x21\xf9\x04\x04", 4);
  PutWord(block, frame.delay_cs);
  block.append("\xff\x00", 2);
  // The image descriptor: no colour table of its own, not interlaced.
  block.push_back('\x2c');
  for (int word : {box.left, box.top, width, height}) PutWord(block, word);
  block.push_back('\x00');
  ImageData(frame.pixels.data(), frame.pixels.size(), block);
}

// The codes a byte at a time, low bits first; a code written when the next free code has
// outgrown the width is the last at that width.
void GifFrameEncoder::Put(int code) {
  bits_ |= static_cast<std::uint64_t>(code) << bit_count_;
  bit_count_ += width_;
  for (; bit_count_ >= 8; bit_count_ -= 8, bits_ >>= 8) codes_.push_back(static_cast<char>(bits_));
  if (next_ >= (1 << width_)) ++width_;
}

void GifFrameEncoder::ClearTable() {
  std::fill_n(child_.get(), static_cast<std::size_t>(next_) * kColours, 0);
  width_ = kFirstWidth;
  next_ = kFirstFree;
}

void GifFrameEncoder::ImageData(const std::uint8_t* pixels, std::size_t count, std::string& out) {
  assert(count > 0 && "an image holds at least one pixel");
  codes_.clear();
  bits_ = 0;
  bit_count_ = 0;
  next_ = emptied_ ? kFirstFree : kCodes;  // the table is empty between frames
  ClearTable();
  emptied_ = true;
  Put(kClearCode);
  int code = pixels[0] % kColours;
  for (std::size_t i = 1; i < count; ++i) {
    const int pixel = pixels[i] % kColours;
    std::uint16_t& child = child_[static_cast<std::size_t>(code) * kColours + pixel];
    if (child != 0) {
      code = child;
      continue;
    }
    Put(code);
    code = pixel;
    if (next_ < kFull) {
      child = static_cast<std::uint16_t>(next_++);
    } else {
      Put(kClearCode);  // at the width reached, 12 bits
      ClearTable();
    }
  }
  Put(code);
  Put(kEndCode);
  ClearTable();
  if (bit_count_ > 0) codes_.push_back(static_cast<char>(bits_));
  out.push_back(static_cast<char>(kMinimumCodeSize));
  PutSubBlocks(codes_, out);
}

}  // namespace host
