#include "platform/video.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cell_font.h"
#include "platform/machine.h"

namespace platform {

const std::array<Rgb, 16> kDefaultPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

namespace {

constexpr const char* kIllegal = "Illegal function call";

// The pixel operations take the low 8 bits of a colour and draw 16..255 as 15.
std::uint8_t DrawnColour(int colour) {
  const int low = colour & 0xFF;
  return static_cast<std::uint8_t>(low > 15 ? 15 : low);
}

bool OnScreen(long x, long y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// Steps i of a line along its major axis that keep the major coordinate `start + step * i`
// within 0..limit-1, intersected with 0..length.
struct StepRange {
  long long first, last;
};
StepRange OnScreenSteps(long long start, int step, long long length, int limit) {
  const long long lo = step > 0 ? -start : start - (limit - 1);
  const long long hi = step > 0 ? limit - 1 - start : start;
  return {std::max(0LL, lo), std::min(length, hi)};
}

// The minor-axis offset of step i of a line of `length` steps that moves `rise` across: i * rise
// / length rounded to nearest, halves away from the start point. Exact for any int end points.
long long MinorOffset(long long i, long long rise, long long length) {
  const auto product = static_cast<unsigned long long>(i) * static_cast<unsigned long long>(rise);
  const auto n = static_cast<unsigned long long>(length);
  return static_cast<long long>(product / n + (2 * (product % n) >= n ? 1 : 0));
}

}  // namespace

void Video::Reset() {
  Clear();
  set_graphics_mode(false);
  colour_ = 15;
  row_ = 1;
  column_ = 1;
}

void Video::SetGraphicsMode() {
  Clear();
  set_graphics_mode(true);
  colour_ = 15;
  row_ = 1;
  column_ = 1;
}

void Video::Clear() {
  if (std::all_of(pixels_.begin(), pixels_.end(), [](std::uint8_t p) { return p == 0; })) return;
  pixels_.fill(0);
  ++generation_;
}

void Video::Put(int x, int y, std::uint8_t colour) {
  std::uint8_t& p = pixels_[y * kScreenWidth + x];
  if (p == colour) return;
  p = colour;
  ++generation_;
}

void Video::Plot(int x, int y, int colour) {
  if (OnScreen(x, y)) Put(x, y, DrawnColour(colour));
}

// Bresenham's line: one pixel per step along the longer axis. Only the steps whose major
// coordinate lies on the screen are visited, so far-off end points cost nothing.
void Video::Line(int x1, int y1, int x2, int y2, int colour) {
  const std::uint8_t c = DrawnColour(colour);
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long length = x_major ? std::llabs(dx) : std::llabs(dy);
  const long long rise = x_major ? std::llabs(dy) : std::llabs(dx);
  const int major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const long long major0 = x_major ? x1 : y1, minor0 = x_major ? y1 : x1;
  const StepRange steps =
      OnScreenSteps(major0, major_step, length, x_major ? kScreenWidth : kScreenHeight);
  for (long long i = steps.first; i <= steps.last; ++i) {
    const long long major = major0 + major_step * i;
    const long long minor = minor0 + minor_step * (length == 0 ? 0 : MinorOffset(i, rise, length));
    const long long x = x_major ? major : minor, y = x_major ? minor : major;
    if (OnScreen(x, y)) Put(static_cast<int>(x), static_cast<int>(y), c);
  }
}

void Video::Fill(int x1, int y1, int x2, int y2, int colour) {
  const std::uint8_t c = DrawnColour(colour);
  const int left = std::max(std::min(x1, x2), 0),
            right = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0),
            bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) Put(x, y, c);
  }
}

void Video::SetColour(int colour) {
  if (colour < 0 || colour > 15) Fail(kIllegal);
  colour_ = colour;
}

// Saved images: a header of w and h (little-endian 16-bit words), then per row the four bit
// planes of its pixels, plane 0 (colour bit 0) first, each ceil(w / 8) bytes, leftmost pixel in
// the most significant bit, the unused bits of a row's last byte 0.
void Video::Save(int x1, int y1, int x2, int y2, SaveBuffer& buffer) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (!OnScreen(left, top) || !OnScreen(right, bottom)) Fail(kIllegal);
  const int w = right - left + 1, h = bottom - top + 1;
  if (SavedImageBytes(w, h) > SaveBuffer::kBytes) Fail(kIllegal);
  std::uint8_t* out = buffer.bytes.data();
  *out++ = w & 0xFF;
  *out++ = w >> 8;
  *out++ = h & 0xFF;
  *out++ = h >> 8;
  const int row_bytes = (w + 7) / 8;
  for (int y = top; y <= bottom; ++y) {
    for (int plane = 0; plane < 4; ++plane, out += row_bytes) {
      std::fill(out, out + row_bytes, 0);
      for (int i = 0; i < w; ++i) {
        if (pixel(left + i, y) >> plane & 1) out[i / 8] |= 0x80 >> (i % 8);
      }
    }
  }
}

void Video::Restore(int x, int y, const SaveBuffer& buffer, int mode) {
  if (mode != 3 && mode != 4) Fail(kIllegal);
  const std::uint8_t* in = buffer.bytes.data();
  const int w = in[0] | in[1] << 8, h = in[2] | in[3] << 8;
  if (SavedImageBytes(w, h) > SaveBuffer::kBytes) Fail(kIllegal);
  if (w == 0 || h == 0) return;
  if (x < 0 || y < 0 || static_cast<long>(x) + w - 1 >= kScreenWidth ||
      static_cast<long>(y) + h - 1 >= kScreenHeight) {
    Fail(kIllegal);
  }
  in += 4;
  const int row_bytes = (w + 7) / 8;
  for (int row = 0; row < h; ++row, in += 4 * row_bytes) {
    for (int i = 0; i < w; ++i) {
      int saved = 0;
      for (int plane = 0; plane < 4; ++plane) {
        saved |= (in[plane * row_bytes + i / 8] >> (7 - i % 8) & 1) << plane;
      }
      const int now = pixel(x + i, y + row);
      Put(x + i, y + row, static_cast<std::uint8_t>(mode == 3 ? saved : now ^ saved));
    }
  }
}

void Video::MoveCursor(int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) Fail(kIllegal);
  row_ = row;
  column_ = column;
}

// Repaints the whole cell at the cursor: glyph pixels in the current colour, the rest black.
void Video::PaintCell(std::uint8_t character) {
  const int left = (column_ - 1) * kCellWidth, top = (row_ - 1) * kCellHeight;
  const auto colour = static_cast<std::uint8_t>(colour_);
  for (int r = 0; r < kCellHeight; ++r) {
    const std::uint8_t bits = kCellFont[character][r];
    for (int i = 0; i < kCellWidth; ++i) Put(left + i, top + r, bits & 0x80 >> i ? colour : 0);
  }
}

// A character written in column 80 moves the cursor straight to column 1 of the next row; a line
// end right after such a wrap does not move it a second time.
void Video::Print(std::string_view text, LineEnd end) {
  bool wrapped = false;
  for (const char ch : text) {
    PaintCell(static_cast<std::uint8_t>(ch));
    wrapped = column_ == kTextColumns;
    if (wrapped) {
      NewRow();
    } else {
      ++column_;
    }
  }
  if (end == LineEnd::kNextRow && !wrapped) NewRow();
}

void Video::Print(std::int16_t number, LineEnd end) {
  const int value = number;
  Print((value < 0 ? "-" : " ") + std::to_string(std::abs(value)) + " ", end);
}

// Column 1 of the next row; below row 30 the screen scrolls up one row of cells instead.
void Video::NewRow() {
  column_ = 1;
  if (row_ < kTextRows) {
    ++row_;
    return;
  }
  const auto row_of_cells = pixels_.begin() + kCellHeight * kScreenWidth;
  const bool unchanged = std::equal(row_of_cells, pixels_.end(), pixels_.begin()) &&
                         std::all_of(pixels_.end() - kCellHeight * kScreenWidth, pixels_.end(),
                                     [](std::uint8_t p) { return p == 0; });
  std::copy(row_of_cells, pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - kCellHeight * kScreenWidth, pixels_.end(), 0);
  if (!unchanged) ++generation_;
}

}  // namespace platform
