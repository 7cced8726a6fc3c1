#include "platform/video.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/cell_font.h"
#include "platform/machine.h"
#include "platform/text_watch.h"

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

// The minor-axis offsets of steps i, i + 1, ... of a line of `length` steps that moves `rise`
// across: i * rise / length rounded to nearest, halves away from the start point, exact for any
// int end points. The quotient and remainder are carried from step to step (the remainder grows
// by `rise`, at most `length`), so there is one division per line, not per step.
class MinorSteps {
 public:
  MinorSteps(long long first, long long rise, long long length) : rise_(rise), length_(length) {
    if (length == 0) return;
    const auto product =
        static_cast<unsigned long long>(first) * static_cast<unsigned long long>(rise);
    quotient_ = static_cast<long long>(product / static_cast<unsigned long long>(length));
    remainder_ = static_cast<long long>(product % static_cast<unsigned long long>(length));
  }
  long long offset() const { return quotient_ + (2 * remainder_ >= length_ ? 1 : 0); }
  void Next() {
    remainder_ += rise_;
    if (remainder_ >= length_) {
      remainder_ -= length_;
      ++quotient_;
    }
  }

 private:
  long long rise_, length_, quotient_ = 0, remainder_ = 0;
};

// Eight pixels of a saved row as eight bytes in screen order, one table per plane: byte k of
// kSpread[plane][bits] holds bit 7 - k of the plane byte, moved to the plane's bit.
constexpr std::array<std::array<std::uint64_t, 256>, 4> SpreadTables() {
  std::array<std::array<std::uint64_t, 256>, 4> tables{};
  for (int plane = 0; plane < 4; ++plane) {
    for (int bits = 0; bits < 256; ++bits) {
      for (int k = 0; k < 8; ++k) {
        if (bits >> (7 - k) & 1) tables[plane][bits] |= std::uint64_t{1} << (8 * k + plane);
      }
    }
  }
  return tables;
}
constexpr auto kSpread = SpreadTables();

// Eight pixels move as one 64-bit word, pixel k in byte k of it (bits 8k to 8k + 7), which is
// how a little-endian machine lays the word out in memory.
static_assert(std::endian::native == std::endian::little,
              "the eight-pixel steps need a little-endian machine");

std::uint64_t Load8(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// The plane byte of eight pixels: bit 7 - k is bit `plane` of pixel k.
std::uint8_t GatherPlane(std::uint64_t eight, int plane) {
  const std::uint64_t bits = (eight >> plane) & 0x0101010101010101ULL;
  return static_cast<std::uint8_t>((bits * 0x8040201008040201ULL) >> 56);
}

// A saved image as one byte per pixel, row-major: the desktop stamps the same saved tile
// thousands of times, so the last image decoded is kept with the bytes it came from and used
// again while the buffer still holds those bytes.
class DecodedImage {
 public:
  const std::uint8_t* For(const std::uint8_t* saved, std::size_t bytes, int w, int h) {
    if (source_.size() != bytes || std::memcmp(source_.data(), saved, bytes) != 0) {
      source_.assign(saved, saved + bytes);
      Decode(saved + 4, w, h);
    }
    return pixels_.data();
  }

 private:
  void Decode(const std::uint8_t* in, int w, int h) {
    const int planes = (w + 7) / 8;  // bytes per plane in a row
    pixels_.assign(static_cast<std::size_t>(w) * h + 8, 0);
    std::uint8_t* out = pixels_.data();
    for (int row = 0; row < h; ++row, in += 4 * planes) {
      for (int b = 0; b < planes; ++b) {
        const std::uint64_t eight = kSpread[0][in[b]] | kSpread[1][in[planes + b]] |
                                    kSpread[2][in[2 * planes + b]] | kSpread[3][in[3 * planes + b]];
        const int count = std::min(8, w - 8 * b);
        std::memcpy(out, &eight, static_cast<std::size_t>(count));
        out += count;
      }
    }
  }

  std::vector<std::uint8_t> source_, pixels_;
};

DecodedImage last_decoded;

// Puts w x h decoded pixels at `out`, replacing them or (kCombine) combining with exclusive-or;
// each row in which a pixel changed gets `mark` in `marks` (one per row, the first row's first).
// True when some pixel changed.
template <bool kCombine>
bool PutRows(const std::uint8_t* image, int w, int h, std::uint8_t* out, std::uint64_t* marks,
             std::uint64_t mark) {
  bool changed = false;
  const int whole = w & ~7;
  for (int row = 0; row < h; ++row, image += w, out += kScreenWidth) {
    std::uint64_t changes = 0;
    int i = 0;
    for (; i < whole; i += 8) {
      const std::uint64_t now = Load8(out + i), saved = Load8(image + i);
      const std::uint64_t next = kCombine ? now ^ saved : saved;
      changes |= now ^ next;
      Store8(out + i, next);
    }
    for (; i < w; ++i) {
      const auto next = static_cast<std::uint8_t>(kCombine ? out[i] ^ image[i] : image[i]);
      changes |= static_cast<std::uint8_t>(out[i] ^ next);
      out[i] = next;
    }
    if (changes != 0) {
      marks[row] = mark;
      changed = true;
    }
  }
  return changed;
}

// PutRows for images at most eight pixels wide, each row one eight-byte step masked to its
// width: the background tile is eight wide. The eight bytes at `out` must lie on the screen.
template <bool kCombine>
bool PutNarrowRows(const std::uint8_t* image, int w, int h, std::uint8_t* out, std::uint64_t* marks,
                   std::uint64_t mark) {
  const std::uint64_t mask = w == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * w)) - 1;
  bool changed = false;
  for (int row = 0; row < h; ++row, image += w, out += kScreenWidth) {
    const std::uint64_t now = Load8(out), saved = Load8(image) & mask;
    const std::uint64_t next = kCombine ? now ^ saved : (now & ~mask) | saved;
    if (now == next) continue;
    Store8(out, next);
    marks[row] = mark;
    changed = true;
  }
  return changed;
}

// A screen row in each colour, for the library's memcmp to compare rows with: it reads many
// pixels a step, where a loop of ours reads eight.
constexpr std::array<std::array<std::uint8_t, kScreenWidth>, 16> ColourRows() {
  std::array<std::array<std::uint8_t, kScreenWidth>, 16> rows{};
  for (int c = 0; c < 16; ++c) rows[c].fill(static_cast<std::uint8_t>(c));
  return rows;
}
constexpr auto kColourRows = ColourRows();

// True when some of the `width` pixels from `row` on are not `colour` (0..15).
bool RowDiffers(const std::uint8_t* row, int width, std::uint8_t colour) {
  return std::memcmp(row, kColourRows[colour].data(), static_cast<std::size_t>(width)) != 0;
}

}  // namespace

void Video::Reset() { StartMode(false); }

void Video::SetGraphicsMode() { StartMode(true); }

void Video::StartMode(bool graphics) {
  if (watcher_ != nullptr) watcher_->Cleared();
  Clear();
  set_graphics_mode(graphics);
  colour_ = 15;
  row_ = 1;
  column_ = 1;
}

// Only the rows with a pixel lit are cleared, and marked.
void Video::Clear() {
  const std::uint64_t mark = generation_ + 1;
  std::uint8_t* row = pixels_.data();
  for (int y = 0; y < kScreenHeight; ++y, row += kScreenWidth) {
    if (!RowDiffers(row, kScreenWidth, 0)) continue;
    std::memset(row, 0, kScreenWidth);
    row_marks_[y] = mark;
    generation_ = mark;
  }
}

// Bresenham's line: one pixel per step along the longer axis. Only the steps whose major
// coordinate lies on the screen are visited, so far-off end points cost nothing. Level and
// upright lines are spans, filled as such.
void Video::Line(int x1, int y1, int x2, int y2, int colour) {
  if (y1 == y2 || x1 == x2) {
    Fill(x1, y1, x2, y2, colour);
    return;
  }
  const std::uint8_t c = DrawnColour(colour);
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long length = x_major ? std::llabs(dx) : std::llabs(dy);
  const long long rise = x_major ? std::llabs(dy) : std::llabs(dx);
  const int major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  const int minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  const long long major0 = x_major ? x1 : y1, minor0 = x_major ? y1 : x1;
  if (watcher_ != nullptr) {
    watcher_->Covered({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  }
  const StepRange steps =
      OnScreenSteps(major0, major_step, length, x_major ? kScreenWidth : kScreenHeight);
  MinorSteps minor_steps(steps.first, rise, length);
  for (long long i = steps.first; i <= steps.last; ++i, minor_steps.Next()) {
    const long long major = major0 + major_step * i;
    const long long minor = minor0 + minor_step * minor_steps.offset();
    const long long x = x_major ? major : minor, y = x_major ? minor : major;
    if (OnScreen(x, y)) Put(static_cast<int>(x), static_cast<int>(y), c);
  }
}

// The rows are compared with the colour from the top down to the first that differs and from the
// bottom up to the last that does: only the rows from the one to the other are filled, and
// marked, so a fill that changes no pixel marks nothing. The rows between are not compared: a
// reader of the marks compares them, where the desktop's plain run would not.
void Video::Fill(int x1, int y1, int x2, int y2, int colour) {
  const std::uint8_t c = DrawnColour(colour);
  const int left = std::max(std::min(x1, x2), 0),
            right = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0),
            bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  if (left > right || top > bottom) return;
  if (watcher_ != nullptr) watcher_->Covered({left, top, right, bottom});
  std::uint8_t* const corner = pixels_.data() + left;
  const auto width = static_cast<std::size_t>(right - left + 1);
  const auto differs = [&](int y) {
    const std::uint8_t* row = corner + y * kScreenWidth;
    return width == 1 ? *row != c : RowDiffers(row, static_cast<int>(width), c);
  };
  int first = top;
  while (first <= bottom && !differs(first)) ++first;
  if (first > bottom) return;
  int last = bottom;
  while (!differs(last)) --last;
  const std::uint64_t mark = ++generation_;
  for (int y = first; y <= last; ++y) {
    std::uint8_t* row = corner + y * kScreenWidth;
    if (width == 1) {
      *row = c;
    } else {
      SetBytes(row, c, width);
    }
    row_marks_[y] = mark;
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
  if (watcher_ != nullptr) watcher_->Saved({left, top, right, bottom}, &buffer);
  std::uint8_t* out = buffer.bytes.data();
  *out++ = w & 0xFF;
  *out++ = w >> 8;
  *out++ = h & 0xFF;
  *out++ = h >> 8;
  const int row_bytes = (w + 7) / 8, whole = w / 8;
  for (int y = top; y <= bottom; ++y, out += 4 * row_bytes) {
    const std::uint8_t* row = pixels_.data() + y * kScreenWidth + left;
    const auto put = [&](int b, std::uint64_t pixels) {  // the four planes, written out
      out[b] = GatherPlane(pixels, 0);
      out[row_bytes + b] = GatherPlane(pixels, 1);
      out[2 * row_bytes + b] = GatherPlane(pixels, 2);
      out[3 * row_bytes + b] = GatherPlane(pixels, 3);
    };
    for (int b = 0; b < whole; ++b) put(b, Load8(row + 8 * b));
    if (whole < row_bytes) {  // the last few pixels of the row, the rest of the byte 0
      std::uint8_t eight[8] = {};
      std::memcpy(eight, row + 8 * whole, static_cast<std::size_t>(w - 8 * whole));
      put(whole, Load8(eight));
    }
  }
}

void Video::Restore(int x, int y, const SaveBuffer& buffer, int mode) {
  if (mode != kRestoreReplace && mode != kRestoreExclusiveOr) Fail(kIllegal);
  const std::uint8_t* in = buffer.bytes.data();
  const int w = in[0] | in[1] << 8, h = in[2] | in[3] << 8;
  if (SavedImageBytes(w, h) > SaveBuffer::kBytes) Fail(kIllegal);
  if (w == 0 || h == 0) return;
  if (x < 0 || y < 0 || static_cast<long>(x) + w - 1 >= kScreenWidth ||
      static_cast<long>(y) + h - 1 >= kScreenHeight) {
    Fail(kIllegal);
  }
  if (watcher_ != nullptr) watcher_->Restored(x, y, {x, y, x + w - 1, y + h - 1}, &buffer);
  const std::uint8_t* image =
      last_decoded.For(in, static_cast<std::size_t>(SavedImageBytes(w, h)), w, h);
  std::uint8_t* out = pixels_.data() + y * kScreenWidth + x;
  std::uint64_t* marks = row_marks_.data() + y;
  const std::uint64_t mark = generation_ + 1;
  const bool replace = mode == kRestoreReplace;
  bool changed;
  if (w <= 8 && x <= kScreenWidth - 8) {
    changed = replace ? PutNarrowRows<false>(image, w, h, out, marks, mark)
                      : PutNarrowRows<true>(image, w, h, out, marks, mark);
  } else {
    changed = replace ? PutRows<false>(image, w, h, out, marks, mark)
                      : PutRows<true>(image, w, h, out, marks, mark);
  }
  if (changed) generation_ = mark;
}

void Video::MoveCursor(int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) Fail(kIllegal);
  row_ = row;
  column_ = column;
}

// Repaints the whole cell at the cursor: glyph pixels in the current colour, the rest black.
void Video::PaintCell(std::uint8_t character) {
  const int left = (column_ - 1) * kCellWidth, top = (row_ - 1) * kCellHeight;
  const auto colour = static_cast<std::uint64_t>(colour_);
  const std::uint64_t mark = generation_ + 1;
  for (int r = 0; r < kCellHeight; ++r) {
    std::uint8_t* out = pixels_.data() + (top + r) * kScreenWidth + left;
    const std::uint64_t next = kSpread[0][kCellFont[character][r]] * colour;
    if (Load8(out) == next) continue;
    Store8(out, next);
    row_marks_[top + r] = mark;
    generation_ = mark;
  }
}

// A character written in column 80 moves the cursor straight to column 1 of the next row; a line
// end right after such a wrap does not move it a second time.
void Video::Print(std::string_view text, LineEnd end) {
  bool wrapped = false;
  for (const char ch : text) {
    if (watcher_ != nullptr) watcher_->Cell(row_, column_, ch, colour_);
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
  if (watcher_ != nullptr) watcher_->Cleared();
  const std::uint64_t mark = generation_ + 1;
  std::uint8_t* row = pixels_.data();
  for (int y = 0; y < kScreenHeight; ++y, row += kScreenWidth) {
    const bool last_cells = y >= kScreenHeight - kCellHeight;
    const std::uint8_t* next = row + kCellHeight * kScreenWidth;
    if (last_cells ? !RowDiffers(row, kScreenWidth, 0)
                   : std::memcmp(row, next, kScreenWidth) == 0) {
      continue;
    }
    if (last_cells) {
      std::memset(row, 0, kScreenWidth);
    } else {
      std::memcpy(row, next, kScreenWidth);
    }
    row_marks_[y] = mark;
    generation_ = mark;
  }
}

void Video::NoteText(std::string_view text, int x1, int y1, int x2, int y2, bool shadowed) {
  if (watcher_ != nullptr && !text.empty()) watcher_->Label(text, {x1, y1, x2, y2}, shadowed);
}

}  // namespace platform
