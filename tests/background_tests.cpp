// The tiled background: the layout of the copies for several tile sizes, the step bound, and the
// failures of tiles that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/background.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "tests/support/screen_test.h"

namespace {

constexpr int kTransparent = 99;

// A tile pixel: colours 1 to 14, every fifth diagonal transparent.
int TileColour(int i, int k) { return (i + k) % 5 == 0 ? kTransparent : 1 + (3 * i + 5 * k) % 14; }

struct RowOfCopies {
  int y;
  int last_x;  // copies start at x = 0, W, 2W, ... up to this
};

class BackgroundTest : public ScreenTest {
 protected:
  void WriteTile(int w, int h) {
    std::string contents = std::to_string(w) + "," + std::to_string(h) + "\r\n";
    for (int i = 0; i <= w; ++i) {
      for (int k = 0; k <= h; ++k)
        contents += (k > 0 ? "," : "") + std::to_string(TileColour(i, k));
      contents += "\r\n";
    }
    dir_.Write("bg8.ico", contents);
  }

  // The loading message on black, the tile drawn at (0, 0) over it, then copies of what that
  // left in the tile's rectangle, row by row.
  Screen Expected(int w, int h, const std::vector<RowOfCopies>& rows) {
    SetGraphicsMode();
    DrawText("Loading Back Ground, Please Wait...", 200, 200, 8, 7);
    Screen screen = Snapshot();
    PaintTile(screen, w, h);
    const Screen saved = screen;
    for (const RowOfCopies& row : rows) {
      for (int x = 0; x <= row.last_x; x += w) {
        Stamp(screen, saved, w, h, x, row.y);
        if (w == 0) break;
      }
    }
    return screen;
  }

  static void PaintTile(Screen& screen, int w, int h) {
    for (int i = 0; i <= w && i < kWidth; ++i)
      for (int k = 0; k <= h && k < kHeight; ++k)
        if (TileColour(i, k) != kTransparent) screen.at(k * kWidth + i) = TileColour(i, k);
  }

  static void Stamp(Screen& screen, const Screen& saved, int w, int h, int x, int y) {
    for (int i = 0; i <= w && x + i < kWidth; ++i)
      for (int k = 0; k <= h && y + k < kHeight; ++k)
        screen[(y + k) * kWidth + x + i] = saved[k * kWidth + i];
  }

  // Rows at y = 0, H + 1, ... while at most 470, copies up to the last multiple of W at most 630.
  static std::vector<RowOfCopies> FullLayout(int w, int h) {
    std::vector<RowOfCopies> rows;
    int last_x = w == 0 ? 0 : 630 / w * w;
    for (int y = 0; y <= 470 && (w > 0 || y == 0); y += h + 1) rows.push_back({y, last_x});
    return rows;
  }

  Screen Drawn() {
    SetGraphicsMode();
    DrawBackground();
    return Snapshot();
  }

  ScratchDir dir_;
};

// Tile sizes that fit: 8, 10, 23 and 30 pixels wide; heights dividing 480, and a one pixel wide
// tile that never leaves (0, 0). An 8 x 8 tile gives 59 rows of 91 copies, the first drawn from
// the file and the other 5,368 stamped.
TEST_F(BackgroundTest, CopiesOverlapByOneColumnAndRowsDoNot) {
  const struct { int w, h; } sizes[] = {{7, 7}, {9, 9}, {22, 15}, {29, 11}, {22, 31}, {0, 3}};
  for (const auto& size : sizes) {
    WriteTile(size.w, size.h);
    Screen expected = Expected(size.w, size.h, FullLayout(size.w, size.h));
    EXPECT_EQ(FirstDifference(Drawn(), expected), "") << "W " << size.w << " H " << size.h;
  }
}

TEST_F(BackgroundTest, WhereTheCommonTilesEnd) {
  WriteTile(7, 7);
  Screen eight = Drawn();
  EXPECT_EQ(eight[471 * kWidth + 637], TileColour(7, 7));
  EXPECT_EQ(eight[465 * kWidth + 631], TileColour(1, 1));  // the row's last copy, at x = 630
  for (int y = 0; y < 480; ++y) {
    EXPECT_EQ(eight[y * kWidth + 638], 0) << y;
    EXPECT_EQ(eight[y * kWidth + 639], 0) << y;
  }
  for (int x = 0; x < 640; ++x) EXPECT_EQ(eight[472 * kWidth + x], 0) << x;

  WriteTile(9, 9);
  Screen ten = Drawn();
  EXPECT_EQ(ten[479 * kWidth + 639], TileColour(9, 9));
  EXPECT_EQ(ten[479 * kWidth + 630], TileColour(0, 9));
}

// A 2 x 1 tile: 630 stamps finish row 0, 631 fill each of rows 1 to 14, and the last 535 of the
// 9999 steps reach x = 534 in row 15.
TEST_F(BackgroundTest, TheStepCounterBoundsTheCopies) {
  WriteTile(1, 0);
  std::vector<RowOfCopies> rows;
  for (int y = 0; y <= 14; ++y) rows.push_back({y, 630});
  rows.push_back({15, 534});
  EXPECT_EQ(FirstDifference(Drawn(), Expected(1, 0, rows)), "");
}

// A copy that would leave the screen, or a tile too big for the buffer, ends the program with
// what was drawn before it still on the screen.
TEST_F(BackgroundTest, TilesThatDoNotFitFail) {
  const struct {
    int w, h;
    std::vector<RowOfCopies> drawn;
  } cases[] = {
      {31, 39, {{0, 589}}},    // the copy at x = 620 would reach 651
      {199, 399, {}},          // 40,004 bytes: fails at the save, before any copy
      {199, 398, {{0, 398}}},  // 39,904 bytes fit; the copy at x = 597 would reach 796
      // A tile over the loading message saves the message with it; the third row, at y = 420,
      // would reach 629.
      {319, 209, {{0, 319}, {210, 319}}},
  };
  for (const auto& c : cases) {
    WriteTile(c.w, c.h);
    Screen expected = Expected(c.w, c.h, c.drawn);
    SetGraphicsMode();
    std::string report = ErrorReport([] { DrawBackground(); });
    EXPECT_NE(report.find("Illegal function call"), std::string::npos) << report;
    EXPECT_EQ(FirstDifference(Snapshot(), expected, kReportRows), "")
        << "W " << c.w << " H " << c.h;
  }
}

TEST_F(BackgroundTest, ABadTileFileFailsBeforeTheMessage) {
  const struct {
    const char* contents;  // nullptr: no file
    const char* message;
  } cases[] = {{nullptr, "File not found"}, {"7", "Input past end of file"}};
  for (const auto& c : cases) {
    std::filesystem::remove(dir_.path() / "bg8.ico");
    if (c.contents != nullptr) dir_.Write("bg8.ico", c.contents);
    SetGraphicsMode();
    std::string report = ErrorReport([] { DrawBackground(); });
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    EXPECT_EQ(FirstDifference(Snapshot(), Blank(0), kReportRows), "") << c.message;
  }
}

}  // namespace
