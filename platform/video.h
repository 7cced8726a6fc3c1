// Video memory of the stand-in VGA: 640x480 colour indices, the current colour, the 80x30 text
// cells with their cursor, and the save-buffer image format. Every drawing operation clips to the
// screen and records whether it changed a pixel, and in which rows, so that a host can present
// only real changes and look only where they are.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 30;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct Rgb {
  std::uint8_t r, g, b;
};
// The default 16-colour palette.
extern const std::array<Rgb, 16> kDefaultPalette;

// A save buffer: 10,000 four-byte elements. An image of w x h pixels takes
// 4 + h * 4 * ceil(w / 8) bytes: w and h as little-endian 16-bit words, then for each row four
// bit planes (plane 0 = colour bit 0 first), each ceil(w / 8) bytes, most significant bit leftmost.
struct SaveBuffer {
  static constexpr int kBytes = 40000;
  std::array<std::uint8_t, kBytes> bytes{};
};

// Bytes a saved image of w x h pixels needs.
constexpr long SavedImageBytes(long w, long h) { return 4 + h * 4 * ((w + 7) / 8); }

enum class LineEnd { kStay, kNextRow };

// The pixel operations take the low 8 bits of a colour and draw 16..255 as 15.
constexpr std::uint8_t DrawnColour(int colour) {
  const int low = colour & 0xFF;
  return static_cast<std::uint8_t>(low > 15 ? 15 : low);
}

// How Restore puts a saved image back: over what is there, or combined with it by exclusive-or.
constexpr int kRestoreReplace = 3;
constexpr int kRestoreExclusiveOr = 4;

class TextWatcher;

class Video {
 public:
  void Reset();  // text mode, all black, current colour 15, cursor at row 1, column 1

  // --- the operations of the screen services ---
  void SetGraphicsMode();
  // Clipped; the colour as DrawnColour makes it. Inline: the desktop's text and icons are
  // drawn a pixel at a time.
  void Plot(int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) Put(x, y, DrawnColour(colour));
  }
  // Plot in the current colour (always 0..15: DrawnColour would leave it as it is).
  void PlotInCurrentColour(int x, int y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      Put(x, y, static_cast<std::uint8_t>(colour_));
  }
  void Line(int x1, int y1, int x2, int y2, int colour);  // clipped, both end points
  void Fill(int x1, int y1, int x2, int y2, int colour);  // clipped, corners in either order
  void SetColour(int colour);                             // 0..15, else "Illegal function call"
  int colour() const { return colour_; }
  void Save(int x1, int y1, int x2, int y2, SaveBuffer& buffer);
  void Restore(int x, int y, const SaveBuffer& buffer, int mode);  // kRestore..., else fails
  void MoveCursor(int row, int column);  // 1..30, 1..80, else "Illegal function call"
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  // Writes each byte into the cell at the cursor in the 8x16 cell font (glyph in the current
  // colour, the rest of the cell black) and moves on, wrapping at column 80 and scrolling the
  // screen up one row of cells below row 30.
  void Print(std::string_view text, LineEnd end);
  void Print(std::int16_t number, LineEnd end);  // sign (blank or "-"), digits, one blank

  // --- what a host pulls ---
  const std::uint8_t* pixels() const { return pixels_.data(); }  // row-major, 640 per row
  std::uint8_t pixel(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
  bool graphics_mode() const { return graphics_; }
  void set_graphics_mode(bool on) {
    if (graphics_ != on) ++generation_;
    graphics_ = on;
  }
  // Incremented whenever a pixel changes value or the mode changes.
  std::uint64_t generation() const { return generation_; }
  // The generation at which each row last had a pixel change value (0: none has yet). A reader
  // keeps the generation it last looked at; the rows changed since are those marked above it.
  // Nothing is reset as a reader looks, so any number of readers keep their own. A pixel drawn
  // again in its own colour marks nothing, and a change of mode alone marks no row; a fill marks
  // the rows from the first to the last it changed, the rows between those included.
  const std::array<std::uint64_t, kScreenHeight>& row_marks() const { return row_marks_; }

  // --- what a host may watch (platform/text_watch.h): kept across resets, nullptr for none ---
  void Watch(TextWatcher* watcher) { watcher_ = watcher; }
  TextWatcher* watcher() const { return watcher_; }
  // The text services' report of a pixel-font line they draw over the box (x1, y1)-(x2, y2);
  // draws nothing.
  void NoteText(std::string_view text, int x1, int y1, int x2, int y2, bool shadowed);

 private:
  void NewRow();
  void StartMode(bool graphics);  // cleared, the mode set, colour 15, cursor home
  void Clear();                   // all pixels 0
  // An on-screen pixel, counting and marking real changes.
  void Put(int x, int y, std::uint8_t colour) {
    std::uint8_t& p = pixels_[y * kScreenWidth + x];
    if (p == colour) return;
    p = colour;
    row_marks_[y] = ++generation_;
  }
  void PaintCell(std::uint8_t character);  // the cell at the cursor
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  bool graphics_ = false;
  int colour_ = 15;
  int row_ = 1;
  int column_ = 1;
  std::uint64_t generation_ = 0;
  std::array<std::uint64_t, kScreenHeight> row_marks_{};
  TextWatcher* watcher_ = nullptr;
};

}  // namespace platform
