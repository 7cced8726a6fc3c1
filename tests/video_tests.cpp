// The stand-in VGA: clipping and colours of the pixel operations, the save-buffer images, the
// text cells, and the change counter and row marks that hosts present by.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "platform/cell_font.h"
#include "platform/video.h"
#include "tests/support/cell_text.h"
#include "tests/support/screen_test.h"

namespace {

using platform::LineEnd;
using platform::SaveBuffer;

struct Box {
  int left, top, right, bottom;  // inclusive
};

// `colour` over the boxes, 0 elsewhere.
Screen Boxes(const std::vector<Box>& boxes, int colour) {
  // The boxes are written without clipping, so a caller must list them already cut to the screen;
  // a coordinate outside it would index the wrong pixel or run past the vector.
  Screen screen(platform::kScreenWidth * platform::kScreenHeight, 0);
  for (const Box& b : boxes)
    for (int y = b.top; y <= b.bottom; ++y)
      for (int x = b.left; x <= b.right; ++x) screen[y * platform::kScreenWidth + x] = colour;
  return screen;
}

// The drawing calls are free functions that act on the current screen, while these helpers and
// `video()` read the result back. GoogleTest builds a new fixture for each test, so a saved image
// in `buffer_` does not carry over, though cases within one test do share it.
class VideoTest : public ScreenTest {
 protected:
  // Fills the rectangle with a pattern of all 16 colours that differs from row to row.
  void Pattern(int left, int top, int right, int bottom, int seed) {
    // 7 has no factor in common with 16, so any 16 neighbouring pixels in a row hold 16 different
    // colours; each row is shifted by 3 from the one above. The top left pixel of a pattern drawn
    // at 0,0 is the seed itself, which later tests rely on.
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) PlotPixel(x, y, (x * 7 + y * 3 + seed) % 16);
  }

  // The whole report is compared, so the body must fail, and with exactly this one message.
  void Fails(const std::function<void()>& body, const std::string& what) {
    EXPECT_EQ(ErrorReport(body), "desk16: Illegal function call\n") << what;
  }

  // "" when the screen is black apart from the error report's two lines (at most 31 cells
  // wide), else the first pixel that is not.
  std::string ReportOnly() {
    // Two text lines are 32 pixel rows and 31 cells of 8 pixels are 248 columns, so in rows 0 to
    // 31 the check starts at x = 248 and below them it covers the full width.
    for (int y = 0; y < kHeight; ++y)
      for (int x = y < 32 ? 248 : 0; x < kWidth; ++x)
        if (pixel(x, y) != 0) return std::to_string(x) + "," + std::to_string(y);
    return "";
  }

  SaveBuffer buffer_;
};

// `draw` runs on a black screen, and `expected` lists what must be left after clipping; an empty
// list means a screen still wholly black.
struct DrawCase {
  const char* what;
  std::function<void()> draw;
  std::vector<Box> expected;  // in colour 4
};

TEST_F(VideoTest, PixelOperationsDrawWhatLiesOnTheScreen) {
  // Bounds are inclusive, so the box to 640,480 keeps columns up to 639 and rows up to 479. With
  // INT_MIN and INT_MAX as ends, a width or height taken in `int` before clipping would overflow.
  const DrawCase cases[] = {
      {"the clock area", [] { FillBox(552, 459, 633, 474, 4); }, {{552, 459, 633, 474}}},
      {"corners swapped", [] { FillBox(633, 474, 552, 459, 4); }, {{552, 459, 633, 474}}},
      {"other corners", [] { FillBox(552, 474, 633, 459, 4); }, {{552, 459, 633, 474}}},
      {"a line at x = 640", [] { DrawLine(640, 0, 640, 479, 4); }, {}},
      {"a line above the screen", [] { DrawLine(-10, -1, 700, -1, 4); }, {}},
      {"a box over the bottom edge", [] { FillBox(0, 455, 640, 480, 4); }, {{0, 455, 639, 479}}},
      {"a box wholly off", [] { FillBox(640, 0, 900, 479, 4); }, {}},
      {"extreme box", [] { FillBox(INT_MIN, INT_MIN, INT_MAX, 3, 4); }, {{0, 0, 639, 3}}},
      {"one-pixel box", [] { FillBox(7, 9, 7, 9, 4); }, {{7, 9, 7, 9}}},
      {"a clipped row", [] { DrawLine(700, 10, -5, 10, 4); }, {{0, 10, 639, 10}}},
      {"a clipped column", [] { DrawLine(3, INT_MAX, 3, INT_MIN, 4); }, {{3, 0, 3, 479}}},
      {"a point line", [] { DrawLine(5, 6, 5, 6, 4); }, {{5, 6, 5, 6}}},
      {"plots off and on",
       [] {
         PlotPixel(-1, 0, 4);
         PlotPixel(0, 480, 4);
         // Without a check on x, the offset 5 * 640 + 640 would be that of pixel 0,6, a visible
         // pixel on the next row.
         PlotPixel(640, 5, 4);
         PlotPixel(639, 479, 4);
       },
       {{639, 479, 639, 479}}},
  };
  for (const DrawCase& c : cases) {
    // Setting the mode clears what the previous case drew.
    SetGraphicsMode();
    c.draw();
    // The full screen is compared, so a stray pixel outside the expected boxes fails as well as a
    // missing one.
    EXPECT_EQ(FirstDifference(Snapshot(), Boxes(c.expected, 4)), "") << c.what;
  }
}

TEST_F(VideoTest, ColoursUseTheirLowByteAndDrawAbove15As15) {
  // The low byte is taken first and then limited to 15: 260 is 0x104, whose low byte is 4, while
  // -1 gives 255 and so 15. Limiting first would turn 256 and 260 into 15.
  const struct {
    int given, drawn;
  } cases[] = {{0, 0},   {9, 9},   {15, 15}, {16, 15},  {255, 15},
               {256, 0}, {260, 4}, {-1, 15}, {-256, 0}, {INT_MIN, 0}};
  for (const auto& c : cases) {
    // Colour 7 is not among the expected results, so a pixel that was left undrawn shows up even
    // in the cases that draw black.
    FillBox(0, 0, 9, 9, 7);
    PlotPixel(1, 1, c.given);
    DrawLine(2, 2, 3, 2, c.given);
    FillBox(4, 4, 5, 5, c.given);
    for (const auto& [x, y] : {std::pair{1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 5}})
      EXPECT_EQ(pixel(x, y), c.drawn) << c.given << " at " << x << "," << y;
  }
  // `PlotPixel` without a colour argument uses the one set by `SetColour`.
  SetColour(12);
  PlotPixel(8, 8);
  EXPECT_EQ(pixel(8, 8), 12);
}

// Lines are Bresenham lines: one pixel per step of the longer axis, each on the nearest row.
TEST_F(VideoTest, LinesStepAlongTheLongerAxis) {
  // Over six columns the line falls two rows, a third of a row per step: offsets 0, 0.33, 0.67, 1,
  // 1.33, 1.67 and 2 round to 0, 0, 1, 1, 1, 2 and 2. None lies halfway between rows, so drawing
  // from either end must give the same pixels.
  const std::vector<std::string> shallow = {"44.....", "..444..", ".....44"};
  const struct {
    int x1, y1, x2, y2;
    bool steep;
  } cases[] = {{10, 20, 16, 22, false},
               {16, 22, 10, 20, false},
               {10, 20, 12, 26, true},
               {12, 26, 10, 20, true}};
  for (const auto& c : cases) {
    SetGraphicsMode();
    DrawLine(c.x1, c.y1, c.x2, c.y2, 4);
    Screen expected = Blank(0);
    if (!c.steep) {
      Paint(expected, 10, 20, shallow);
    } else {
      // The steep line is the shallow picture with its axes exchanged: column i of the picture
      // becomes row 20 + i, and row k becomes column 10 + k.
      for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 3; ++k)
          if (shallow[k][i] == '4') expected[(20 + i) * kWidth + 10 + k] = 4;
    }
    EXPECT_EQ(FirstDifference(Snapshot(), expected), "")
        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

// Far-off end points: only the on-screen part is drawn, one pixel per column, and on the same
// pixels as the ideal line through the end points.
TEST_F(VideoTest, LongLinesAreClippedOnTheirSteps) {
  // Each coordinate difference is 4294967295, too large for a 32-bit `int`, so the clipping needs
  // wider arithmetic. The line is the diagonal y = x, which leaves the screen at the bottom after
  // 479,479.
  DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 4);
  Screen expected = Blank(0);
  for (int i = 0; i < kHeight; ++i) expected[i * kWidth + i] = 4;
  EXPECT_EQ(FirstDifference(Snapshot(), expected), "");

  SetGraphicsMode();
  // The line crosses the screen almost from corner to corner, but its end points are off it. At x
  // = 0 the ideal y is about -0.08 and at x = 639 about 479.08, which round to rows 0 and 479.
  DrawLine(-640, -480, 1279, 959, 2);
  EXPECT_EQ(pixel(0, 0), 2);
  EXPECT_EQ(pixel(639, 479), 2);
  // The slope 1439 / 1919 is below one, so x is the longer axis and a column may hold neither a
  // gap nor a second pixel.
  for (int x = 0; x < kWidth; ++x) {
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
      if (pixel(x, y) == 0) continue;
      // The distance from the ideal line is checked in whole numbers, with both sides multiplied
      // by 2 * 1919. For pixel 0,0 that is 2 * |921120 - 920960| = 320, well under 1919.
      ++lit;
      // Within half a pixel of the ideal y = -480 + (x + 640) * 1439 / 1919.
      EXPECT_LE(2 * std::llabs(1919LL * (y + 480) - 1439LL * (x + 640)), 1919) << x << "," << y;
    }
    EXPECT_EQ(lit, 1) << "column " << x;
  }
}

TEST_F(VideoTest, SetColourAndMoveCursorRefuseOutOfRangeValues) {
  // Unlike the colour arguments of the drawing calls, these are not reduced to a low byte: 300 is
  // an error here.
  for (int colour : {-1, 16, 300})
    Fails([&] { SetColour(colour); }, "colour " + std::to_string(colour));
  // Rows run from 1 to 30 and columns from 1 to 80; the first four pairs each break one limit by
  // one.
  for (const auto& [row, column] : {std::pair{0, 1}, {31, 1}, {1, 0}, {1, 81}, {-5, 200}}) {
    Fails([&] { MoveCursor(row, column); },
          "cell " + std::to_string(row) + "," + std::to_string(column));
  }
  // The ends of the ranges are still valid: colour 0, and the last cell of the screen.
  SetColour(0);
  EXPECT_EQ(video().colour(), 0);
  MoveCursor(30, 80);
  EXPECT_EQ(CursorRow(), 30);
  EXPECT_EQ(CursorColumn(), 80);
}

TEST_F(VideoTest, SavedImagesHoldFourPlanesPerRow) {
  // Nine pixels need a second byte per plane, which shows how the leftover bits are stored.
  const int row[] = {1, 2, 4, 8, 15, 0, 3, 5, 9};
  for (int i = 0; i < 9; ++i) PlotPixel(20 + i, 30, row[i]);
  // The filler makes a byte written past the end of the image visible.
  buffer_.bytes.fill(0xAB);
  SaveRect(28, 30, 20, 30, buffer_);
  // Width and height are 16-bit values, low byte first. Plane n holds bit n of each colour,
  // leftmost pixel in the top bit: for plane 0 the first eight colours give 1,0,0,0,1,0,1,1, or
  // 0x8B, and the ninth, 9, gives 0x80 with its unused bits zero. The image takes 4 + 4 * 2 = 12
  // bytes, so byte 12 must keep the filler.
  const std::vector<int> expected = {9,    0,    1,    0,     // w, h
                                     0x8B, 0x80, 0x4A, 0x00,  // planes 0 and 1
                                     0x29, 0x00, 0x18, 0x80,  // planes 2 and 3
                                     0xAB};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(buffer_.bytes[i], expected[i]) << i;
}

TEST_F(VideoTest, SaveAndRestoreGiveBackARandomImage) {
  // The seed is fixed and the generator's sequence is set by the C++ standard, so each run draws
  // the same image.
  std::mt19937 random(16);
  for (int y = 50; y < 100; ++y)
    for (int x = 100; x < 150; ++x) PlotPixel(x, y, static_cast<int>(random() % 16));
  const Screen before = Snapshot();
  // A width of 37 takes five bytes per plane with three bits unused, and neither x = 101 nor the
  // target x = 300 is a multiple of 8, so the bits must be shifted both ways.
  SaveRect(137, 93, 101, 57, buffer_);  // 37 x 37, corners swapped
  SetGraphicsMode();
  // Mode 3 replaces what is on the screen; mode 4, used further down, combines by exclusive-or.
  RestoreRect(300, 200, buffer_, 3);
  Screen expected = Blank(0);
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 37; ++x)
      expected[(200 + y) * kWidth + 300 + x] = before[(57 + y) * kWidth + 101 + x];
  EXPECT_EQ(FirstDifference(Snapshot(), expected), "");
}

TEST_F(VideoTest, ExclusiveOrRestoresExactlyOverBlackAndCombinesOverAPattern) {
  Pattern(0, 0, 31, 15, 3);
  SaveRect(0, 0, 31, 15, buffer_);
  Screen image = Snapshot();
  FillBox(0, 0, 31, 15, 0);
  // Over black, exclusive-or gives the image itself, since 0 ^ c = c.
  RestoreRect(0, 0, buffer_, 4);
  EXPECT_EQ(FirstDifference(Snapshot(), image), "");

  // Seed 11 is 8 above seed 3, so image and background differ at every pixel. At 0,0 the result is
  // 3 ^ 11 = 8, where a plain copy would leave 3.
  Pattern(0, 0, 31, 15, 11);
  Screen under = Snapshot();
  RestoreRect(0, 0, buffer_, 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(pixel(x, y), image[y * kWidth + x] ^ under[y * kWidth + x]) << x << "," << y;
  // A second exclusive-or with the same image cancels the first and brings the background back.
  RestoreRect(0, 0, buffer_, 4);
  EXPECT_EQ(FirstDifference(Snapshot(), under), "");
  RestoreRect(0, 0, buffer_, 3);
  EXPECT_EQ(FirstDifference(Snapshot(), image), "");
}

// The save buffer's 40,000 bytes: 4 + 303 rows * 4 planes * 33 bytes is exactly full.
TEST_F(VideoTest, SavingStopsAtTheBufferSize) {
  ASSERT_EQ(platform::SavedImageBytes(264, 303), SaveBuffer::kBytes);
  // Two images of the largest size, at opposite corners of the screen, must both be accepted.
  SaveRect(0, 0, 263, 302, buffer_);
  SaveRect(376, 177, 639, 479, buffer_);
  buffer_.bytes.fill(0xAB);
  // One column more needs 34 bytes per plane, 4 + 303 * 4 * 34 = 41212 in total; one row more
  // needs 40132. Parts off the screen are refused here, not clipped as they are when drawing.
  const struct {
    int x1, y1, x2, y2;
    const char* what;
  } refused[] = {{0, 0, 264, 302, "one column more"},      {0, 0, 263, 303, "one row more"},
                 {0, 0, 639, 479, "the whole screen"},     {-1, 0, 10, 10, "left of the screen"},
                 {630, 0, 640, 10, "right of the screen"}, {0, 470, 10, 480, "below the screen"},
                 {5, -3, 0, 0, "above, corners swapped"}};
  for (const auto& r : refused) {
    Fails([&] { SaveRect(r.x1, r.y1, r.x2, r.y2, buffer_); }, r.what);
    // A refused save must leave the buffer as it was, header included, so an earlier image in it
    // survives.
    EXPECT_TRUE(std::all_of(buffer_.bytes.begin(), buffer_.bytes.end(), [](std::uint8_t b) {
      return b == 0xAB;
    })) << r.what;
  }
}

TEST_F(VideoTest, RestoringChecksTheImageAndTheMode) {
  Pattern(0, 0, 31, 15, 0);
  SaveRect(0, 0, 31, 15, buffer_);  // 32 x 16
  // This is the furthest position that still fits: 608 + 31 = 639 and 464 + 15 = 479.
  RestoreRect(608, 464, buffer_, 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(608 + x, 464 + y), pixel(x, y)) << x << "," << y;

  SetGraphicsMode();
  // Images are not clipped: at x = 609 the last column would be 640, and that refuses the whole
  // image. The places lie outside the area that `ReportOnly` skips, so a partly drawn image would
  // be seen.
  const struct {
    int x, y, mode;
    const char* what;
  } refused[] = {{620, 100, 3, "past the right edge"},
                 {609, 100, 4, "one past the right edge"},
                 {300, 465, 3, "one past the bottom"},
                 {-1, 100, 3, "left of the screen"},
                 {300, -1, 3, "above the screen"},
                 {0, 100, 0, "mode 0"},
                 {0, 100, 5, "mode 5"},
                 {0, 100, 1, "mode 1"}};
  for (const auto& r : refused) {
    Fails([&] { RestoreRect(r.x, r.y, buffer_, r.mode); }, r.what);
    EXPECT_EQ(ReportOnly(), "") << r.what;
  }

  // 640 x 200 would fit on the screen but needs 4 + 200 * 4 * 80 = 64004 bytes, more than the
  // buffer's 40,000. The size in the header therefore has to be checked before any plane is read.
  SaveBuffer oversized;
  oversized.bytes[0] = 640 & 0xFF;
  oversized.bytes[1] = 640 >> 8;
  oversized.bytes[2] = 200;
  Fails([&] { RestoreRect(0, 0, oversized, 3); }, "a header past the buffer");

  SaveBuffer empty;
  empty.bytes[0] = 10;  // 10 x 0
  // Painting the full screen removes the last error report and gives a background on which any
  // drawn pixel shows.
  FillBox(0, 0, 639, 479, 6);
  // An image without rows draws nothing and is no error, even here where its ten columns would
  // pass the right edge.
  RestoreRect(635, 475, empty, 3);
  RestoreRect(0, 0, SaveBuffer{}, 4);
  EXPECT_EQ(FirstDifference(Snapshot(), Blank(6)), "");
}

TEST_F(VideoTest, PrintRepaintsWholeCellsAndMovesOn) {
  FillBox(0, 0, 639, 47, 9);
  SetColour(4);
  MoveCursor(2, 5);
  PrintText("A b");
  EXPECT_EQ(CellText(video(), 2, 5, 3, 4), "A b");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 8);
  // The blank cell shows the repaint: no pixel of the old colour is left in any of the three.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Row 2 covers y from 16 to 31, and columns 5 to 7 cover x from 32 to 55, because cells are
      // 8 x 16 pixels and counted from 1.
      const bool printed = y >= 16 && y < 32 && x >= 32 && x < 56;
      if (!printed) {
        ASSERT_EQ(pixel(x, y), 9) << x << "," << y;
      }
    }
  // The box leaves rows 0 to 47 out of the comparison; they were checked above, and the rest must
  // still be black.
  EXPECT_EQ(FirstDifference(Snapshot(), Blank(0), ::Box{0, 0, kWidth - 1, 47}), "");

  PrintText("Z", LineEnd::kNextRow);
  EXPECT_EQ(CellText(video(), 2, 5, 4, 4), "A bZ");
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 1);
  // An empty text still carries out its line end.
  PrintText("", LineEnd::kNextRow);
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(VideoTest, TheCellFontFollowsCodePage437) {
  for (int byte = 33; byte < 127; ++byte) {
    int lit = 0;
    // A font byte is one row of eight pixels, and a glyph has 16 of them; this counts the rows
    // that are not empty.
    for (int r = 0; r < 16; ++r) lit += platform::kCellFont[byte][r] != 0;
    EXPECT_GT(lit, 0) << "byte " << byte;
  }
  // The block and the box line use all 16 rows, so they join up with the cells above and below;
  // 0x18 is the middle two pixels of eight.
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(platform::kCellFont[' '][r], 0);
    EXPECT_EQ(platform::kCellFont[0xDB][r], 0xFF) << "the full block, row " << r;
    EXPECT_EQ(platform::kCellFont[0xB3][r], 0x18) << "the vertical box line, row " << r;
  }
}

TEST_F(VideoTest, PrintWrapsAfterColumn80) {
  MoveCursor(2, 79);
  PrintText("XYZ");
  EXPECT_EQ(CellText(video(), 2, 79, 2, 15) + CellText(video(), 3, 1, 1, 15), "XYZ");
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 2);

  // A line end right after the wrap does not take a second row.
  MoveCursor(5, 80);
  PrintText("Q", LineEnd::kNextRow);
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 1);
  MoveCursor(5, 80);
  // Without a line end the cursor lands in the same place, since the wrap happens as soon as
  // column 80 is printed and does not wait for the next character.
  PrintText("Q");
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(VideoTest, PrintingBelowRow30ScrollsTheScreenUp) {
  MoveCursor(1, 1);
  PrintText("top", LineEnd::kNextRow);
  PrintText("second");
  // This fills text row 30, and the text printed next covers only its first four cells, x from 0
  // to 31.
  FillBox(0, 464, 639, 479, 5);
  MoveCursor(30, 1);
  PrintText("last", LineEnd::kNextRow);
  // The screen moves up by one text row of 16 pixels instead of the cursor moving down, so the
  // cursor stays on row 30 and the strip from y = 464 is found at y = 448.
  EXPECT_EQ(CursorRow(), 30);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CellText(video(), 1, 1, 6, 15), "second");
  EXPECT_EQ(CellText(video(), 29, 1, 4, 15), "last");
  for (int x = 32; x < kWidth; ++x) ASSERT_EQ(pixel(x, 448), 5) << x;
  EXPECT_EQ(FirstDifference(Snapshot(), Blank(0), ::Box{0, 0, kWidth - 1, 463}), "");

  MoveCursor(30, 78);
  // The first three letters fill columns 78 to 80; the wrap then scrolls, so they end up on row 29
  // and the last letter starts the emptied row 30.
  PrintText("wrap");
  EXPECT_EQ(CellText(video(), 29, 78, 3, 15), "wra");
  EXPECT_EQ(CellText(video(), 30, 1, 2, 15), "p ");
  EXPECT_EQ(CellText(video(), 28, 1, 4, 15), "last");
}

TEST_F(VideoTest, NumbersPrintWithASignAndATrailingBlank) {
  // A number of zero or more has a blank where the minus sign would be. -32768 is included because
  // its positive value does not fit in 16 bits.
  const struct {
    std::int16_t number;
    const char* text;
  } cases[] = {{319, " 319 "}, {0, " 0 "}, {-5, "-5 "}, {32767, " 32767 "}, {-32768, "-32768 "}};
  for (const auto& c : cases) {
    // A blank that was skipped rather than printed would leave this colour behind.
    FillBox(0, 0, 639, 15, 9);
    MoveCursor(1, 1);
    PrintText(c.number);
    const int n = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(CellText(video(), 1, 1, n, 15), c.text);
    EXPECT_EQ(CursorColumn(), n + 1) << c.text;
  }
  MoveCursor(4, 1);
  PrintText("X");
  // The `std::int16_t` type selects the number form of `PrintText`, which adds the blanks.
  PrintText(std::int16_t{319});
  PrintText("Y");
  PrintText(std::int16_t{239});
  PrintText("    ", LineEnd::kNextRow);
  EXPECT_EQ(CellText(video(), 4, 1, 18, 15), "X 319 Y 239       ");
  EXPECT_EQ(CursorRow(), 5);
}

// The counter moves only when some pixel takes a new value, or the display mode changes.
TEST_F(VideoTest, GenerationCountsRealChangesOnly) {
  Pattern(0, 0, 63, 31, 5);
  SaveRect(0, 0, 63, 31, buffer_);
  MoveCursor(10, 10);
  PrintText("same");
  // The cases run in order on one screen, so their order matters: the new pixel turns 0,0 from 5
  // to 6, which is why restoring the image changes something the first time and nothing the
  // second.
  const struct {
    const char* what;
    std::function<void()> draw;
    bool changes;
  } cases[] = {
      {"same fill", [] { FillBox(100, 100, 120, 110, 0); }, false},
      {"new fill", [] { FillBox(100, 100, 120, 110, 3); }, true},
      {"same fill again", [] { FillBox(100, 100, 120, 110, 3); }, false},
      {"same line", [] { DrawLine(100, 100, 120, 110, 3); }, false},
      {"same upright line", [] { DrawLine(110, 110, 110, 100, 3); }, false},
      {"same pixel", [] { PlotPixel(0, 0, 5); }, false},
      {"new pixel", [] { PlotPixel(0, 0, 6); }, true},
      {"off-screen pixel", [] { PlotPixel(-1, 0, 6); }, false},
      {"image over itself", [this] { RestoreRect(0, 0, buffer_, 3); }, true},
      {"image over itself again", [this] { RestoreRect(0, 0, buffer_, 3); }, false},
      {"same text",
       [] {
         MoveCursor(10, 10);
         PrintText("same");
       },
       false},
      {"new text",
       [] {
         MoveCursor(10, 10);
         PrintText("sane");
       },
       true},
      {"colour change", [] { SetColour(3); }, false},
      {"new mode", [] { SetGraphicsMode(); }, true},
      {"same mode, black screen", [] { SetGraphicsMode(); }, false},
      {"scroll of a black screen",
       [] {
         MoveCursor(30, 1);
         PrintText(" ", LineEnd::kNextRow);
       },
       false},
      {"text mode", [this] { video().set_graphics_mode(false); }, true},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = video().generation();
    c.draw();
    // Only whether the counter moved is checked, not by how much.
    EXPECT_EQ(video().generation() != before, c.changes) << c.what;
  }
}

// Each operation marks the rows in which it changed a pixel, with a generation above the one
// before it and at most the one after: `rows` is how many it changes (-1: some), `back` how many
// more it marks, rows it changed and put back (a printed cell scrolled away) or, for a fill, rows
// already in its colour between the first and last rows it changed.
TEST_F(VideoTest, RowsAreMarkedWhereAPixelChanged) {
  Pattern(0, 0, 63, 31, 5);
  SaveRect(0, 0, 63, 31, buffer_);
  SaveBuffer narrow;
  SaveRect(8, 0, 13, 9, narrow);  // six wide
  // These cases also build on each other. The save takes in the corner that an earlier fill
  // altered, so restoring that image in place changes nothing. The last case prints on rows 464 to
  // 479 and scrolls the cell to 448 to 463: 16 rows differ, and 16 were changed and are black
  // again.
  const struct {
    const char* what;
    std::function<void()> draw;
    int rows, back = 0;
  } cases[] = {
      {"a pixel", [] { PlotPixel(100, 300, 9); }, 1},
      {"the same pixel again", [] { PlotPixel(100, 300, 9); }, 0},
      {"pixels off every edge",
       [] { PlotPixel(-1, 5, 9), PlotPixel(640, 5, 9), PlotPixel(5, 480, 9); }, 0},
      {"a steep line off the bottom", [] { DrawLine(600, 470, 610, 520, 2); }, 10},
      {"the same line again", [] { DrawLine(600, 470, 610, 520, 2); }, 0},
      {"a level line", [] { DrawLine(-10, 250, 700, 250, 3); }, 1},
      {"a fill cut at the top left corner", [] { FillBox(-5, -5, 4, 4, 6); }, 5},
      {"a fill", [] { FillBox(200, 200, 209, 209, 1); }, 10},
      {"a fill over it, five rows more each side", [] { FillBox(209, 214, 200, 195, 1); }, 10, 10},
      {"one pixel in the middle of a fill", [] { PlotPixel(209, 204, 2); }, 1},
      {"the fill over it", [] { FillBox(200, 195, 209, 214, 1); }, 1},
      {"a fill cut at the bottom right", [] { FillBox(630, 475, 700, 600, 7); }, 5},
      {"one pixel under an upright line", [] { PlotPixel(205, 212, 0); }, 1},
      {"the upright line over it", [] { DrawLine(205, 195, 205, 214, 1); }, 1},
      {"a save", [this] { SaveRect(0, 0, 63, 31, buffer_); }, 0},
      {"an image over itself", [this] { RestoreRect(0, 0, buffer_, 3); }, 0},
      {"an image over black", [this] { RestoreRect(300, 100, buffer_, 3); }, 32},
      {"exclusive-or over itself", [this] { RestoreRect(300, 100, buffer_, 4); }, 32},
      {"a narrow image at the right edge", [&narrow] { RestoreRect(634, 0, narrow, 3); }, 10},
      {"a narrow image by exclusive-or", [&narrow] { RestoreRect(400, 300, narrow, 4); }, 10},
      {"a full cell",
       [] {
         MoveCursor(20, 5);
         PrintText("\xDB");
       },
       16},
      {"the same cell again",
       [] {
         MoveCursor(20, 5);
         PrintText("\xDB");
       },
       0},
      {"a scroll",
       [] {
         MoveCursor(30, 1);
         PrintText("", LineEnd::kNextRow);
       },
       -1},
      {"a new mode over a drawn screen", [] { SetGraphicsMode(); }, -1},
      {"the mode alone", [this] { video().set_graphics_mode(false); }, 0},
      {"a scroll of a black screen",
       [] {
         MoveCursor(30, 1);
         PrintText(" ", LineEnd::kNextRow);
       },
       0},
      {"a cell on the last row, then a scroll",
       [] {
         MoveCursor(30, 1);
         PrintText("\xDB", LineEnd::kNextRow);
       },
       16, 16},
  };
  for (const auto& c : cases) {
    const Screen before = Snapshot();
    const std::uint64_t generation = video().generation();
    c.draw();
    const Screen after = Snapshot();
    std::string unmarked;
    int count = 0, back = 0;
    for (int y = 0; y < kHeight; ++y) {
      const std::uint64_t mark = video().row_marks()[y];
      const bool differs =
          !std::equal(before.begin() + y * kWidth, before.begin() + (y + 1) * kWidth,
                      after.begin() + y * kWidth);
      count += differs ? 1 : 0;
      if (differs && mark <= generation) unmarked += " " + std::to_string(y);
      back += !differs && mark > generation ? 1 : 0;
      EXPECT_LE(mark, video().generation()) << c.what << ", row " << y;
    }
    EXPECT_EQ(unmarked, "") << c.what << ": rows changed and not marked";
    EXPECT_EQ(back, c.back) << c.what << ": rows marked and as they were";
    if (c.rows >= 0) {
      EXPECT_EQ(count, c.rows) << c.what;
    } else {
      EXPECT_GT(count, 0) << c.what;
    }
  }
}

// Readers that looked at different generations each find the rows changed since their own.
TEST_F(VideoTest, EachReaderFindsTheRowsChangedSinceItLooked) {
  const auto since = [this](std::uint64_t looked) {
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y)
      if (video().row_marks()[y] > looked) rows.push_back(y);
    return rows;
  };
  const std::uint64_t first = video().generation();
  FillBox(0, 10, 20, 11, 4);
  const std::uint64_t second = video().generation();
  PlotPixel(5, 300, 4);
  FillBox(0, 10, 20, 10, 4);  // the same again
  EXPECT_EQ(since(first), (std::vector<int>{10, 11, 300}));
  EXPECT_EQ(since(second), (std::vector<int>{300}));
  EXPECT_EQ(since(video().generation()), std::vector<int>{});
}

// Fills and upright lines are compared only until a pixel differs: one new pixel at the very end
// is still a change, and is drawn.
TEST_F(VideoTest, AChangeInTheLastPixelOfAFillOrUprightLineCounts) {
  FillBox(100, 100, 120, 111, 3);
  FillBox(630, 470, 639, 479, 3);
  const struct {
    const char* what;
    int x, y;  // the one pixel that differs
    std::function<void()> draw;
  } cases[] = {
      {"upright line", 110, 111, [] { DrawLine(110, 100, 110, 111, 3); }},
      {"upright line, drawn upwards", 110, 111, [] { DrawLine(110, 111, 110, 100, 3); }},
      {"fill", 120, 111, [] { FillBox(100, 100, 120, 111, 3); }},
      {"fill, corners swapped", 120, 111, [] { FillBox(120, 111, 100, 100, 3); }},
      {"fill, clipped", 639, 479, [] { FillBox(630, 470, 700, 600, 3); }},
      {"upright line, clipped", 639, 479, [] { DrawLine(639, 470, 639, 900, 3); }},
  };
  for (const auto& c : cases) {
    PlotPixel(c.x, c.y, 0);
    const std::uint64_t before = video().generation();
    c.draw();
    EXPECT_NE(video().generation(), before) << c.what;
    EXPECT_EQ(pixel(c.x, c.y), 3) << c.what;
    const std::uint64_t after = video().generation();
    c.draw();
    EXPECT_EQ(video().generation(), after) << c.what << ", again";
  }
}

}  // namespace
