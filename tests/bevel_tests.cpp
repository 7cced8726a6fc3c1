// The three bevel recipes, pixel by pixel, and the labelled button in its two states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bevel.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "tests/support/screen_test.h"

namespace {

using Recipe = void (*)(int, int, int, int);

class BevelTest : public ScreenTest {
 protected:
  // Everything starts on magenta so that untouched pixels stand apart from the frame's black.
  static constexpr int kBackdrop = 5;
  void SetUp() override {
    ScreenTest::SetUp();
    FillBox(0, 0, 639, 479, kBackdrop);
  }
};

struct FrameCase {
  const char* name;
  Recipe recipe;
  int x, y, w, h;
  int left, top;  // where the picture's first character lies
  std::vector<std::string> picture;
};

// Small rectangles show every step; below a width or height of 4 the same steps run with some
// end points reversed, and the last step to touch a pixel decides it.
TEST_F(BevelTest, RecipesPixelByPixel) {
  const FrameCase cases[] = {
      {"raised",
       DrawRaisedFrame,
       10,
       10,
       6,
       4,
       10,
       10,
       {"7777770", "7FFFF80", "7F77780", "7888880", "0000000"}},
      {"sunken",
       DrawSunkenFrame,
       10,
       10,
       6,
       4,
       10,
       10,
       {"000000F", "088887F", "087777F", "077777F", "FFFFFFF"}},
      {"field",
       DrawFieldFrame,
       10,
       10,
       6,
       4,
       10,
       10,
       {"0000008", "0888878", "0800078", "0777778", "8888888"}},
      {"raised 2x2", DrawRaisedFrame, 10, 10, 2, 2, 10, 10, {"7F0", "F80", "000"}},
      {"raised 0x0", DrawRaisedFrame, 10, 10, 0, 0, 8, 8, {"...F", ".888", ".80F", "F8FF"}},
      {"sunken 1x1", DrawSunkenFrame, 10, 10, 1, 1, 9, 9, {"..8", ".77", "87F"}},
  };
  for (const FrameCase& c : cases) {
    FillBox(0, 0, 639, 479, kBackdrop);
    c.recipe(c.x, c.y, c.w, c.h);
    Screen expected = Blank(kBackdrop);
    Paint(expected, c.left, c.top, c.picture);
    EXPECT_EQ(FirstDifference(Snapshot(), expected), "") << c.name;
  }
}

// The taskbar strip's right and bottom outer shadow lie just off the screen: the dark grey inner
// shadow is its visible edge.
TEST_F(BevelTest, FramesAreClippedAtTheScreenEdge) {
  DrawRaisedFrame(0, 455, 640, 25);
  const struct {
    int x, y, colour;
  } pixels[] = {{0, 455, 7},   {639, 455, 7}, {1, 456, 15},       {638, 456, 15},
                {639, 456, 8}, {639, 479, 8}, {1, 479, 8},        {0, 479, 7},
                {1, 478, 15},  {320, 467, 7}, {0, 454, kBackdrop}};
  for (const auto& p : pixels) EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(BevelTest, ButtonCorners) {
  DrawButton("Run", 3, 457, 50, 20, 1);
  EXPECT_EQ(pixel(3, 457), 7);
  EXPECT_EQ(pixel(53, 477), 0);
  DrawButton("Run", 3, 457, 50, 20, 2);
  EXPECT_EQ(pixel(53, 457), 15);
  EXPECT_EQ(pixel(3, 477), 15);
  EXPECT_EQ(pixel(3, 457), 0);
}

// The label stands at (x + 16, y + 8) in black in both states, neither centred nor clipped.
TEST_F(BevelTest, ButtonIsItsFrameAndLabel) {
  const struct {
    std::string label;
    int state;
    Recipe frame;
  } cases[] = {{"Run", 1, DrawRaisedFrame},
               {"Control Panel", 2, DrawSunkenFrame},
               {"", 1, DrawRaisedFrame},
               {"", 2, DrawSunkenFrame},
               {"A label far wider than its button", 1, DrawRaisedFrame}};
  for (const auto& c : cases) {
    FillBox(0, 0, 639, 479, kBackdrop);
    DrawButton(c.label, 146, 300, 40, 20, c.state);
    Screen drawn = Snapshot();
    FillBox(0, 0, 639, 479, kBackdrop);
    c.frame(146, 300, 40, 20);
    DrawText(c.label, 162, 308, 0, NoShadow);
    EXPECT_EQ(FirstDifference(drawn, Snapshot()), "") << "'" << c.label << "' state " << c.state;
  }
}

TEST_F(BevelTest, OtherStatesDrawNothing) {
  for (int state : {0, 3, -1, -2, 4, 257, 258}) {
    SetColour(9);
    DrawButton("Run", 3, 457, 50, 20, state);
    EXPECT_EQ(FirstDifference(Snapshot(), Blank(kBackdrop)), "") << state;
    EXPECT_EQ(video().colour(), 9) << state;
  }
}

}  // namespace
