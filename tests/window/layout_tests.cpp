// The window's layout without a window: the scale and centring chosen for a window size, and the
// mapping of window pixels back to screen pixels, left of and above the picture included, and
// of pointer positions in points on a high-DPI drawable.
#include <gtest/gtest.h>

#include "host/window/layout.h"

namespace {

using host::WindowLayout;

TEST(WindowLayoutTest, TheLargestWholeScaleThatFitsCentred) {
  const struct {
    int width, height, scale, left, top;
  } cases[] = {
      {640, 480, 1, 0, 0},      {1280, 960, 2, 0, 0},    {1279, 960, 1, 319, 240},
      {1000, 700, 1, 180, 110}, {1400, 1000, 2, 60, 20}, {3000, 961, 2, 860, 0},
      {600, 400, 1, -20, -40},  {1920, 1440, 3, 0, 0},
  };
  for (const auto& c : cases) {
    const WindowLayout layout = WindowLayout::For(c.width, c.height);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(layout.scale, c.scale);
    EXPECT_EQ(layout.left, c.left);
    EXPECT_EQ(layout.top, c.top);
  }
}

TEST(WindowLayoutTest, WindowPixelsMapToTheScreenPixelTheyShow) {
  const WindowLayout layout = WindowLayout::For(1400, 1000);  // scale 2 at (60, 20)
  for (int x : {0, 1, 319, 639}) {
    EXPECT_EQ(layout.ScreenX(60 + 2 * x), x);
    EXPECT_EQ(layout.ScreenX(60 + 2 * x + 1), x);
  }
  EXPECT_EQ(layout.ScreenY(20 + 2 * 479 + 1), 479);
  // Beside the picture the pixels map off the screen, rounding down, never onto its edge.
  EXPECT_EQ(layout.ScreenX(59), -1);
  EXPECT_EQ(layout.ScreenX(0), -30);
  EXPECT_EQ(layout.ScreenY(19), -1);
  EXPECT_EQ(layout.ScreenX(60 + 1280), 640);
}

// A high-DPI drawable: the factor is chosen in its pixels, and a pointer position in points goes
// to the pixel under it first, at 200 % and at a fractional 150 %.
TEST(WindowLayoutTest, OnAHighDpiDrawableTheScaleIsInPixelsAndThePointerFollows) {
  const WindowLayout twice = WindowLayout::For(1400, 1000, 700, 500);  // scale 2 at (60, 20)
  EXPECT_EQ(twice.scale, 2);
  EXPECT_EQ(twice.PixelX(30), 60);
  EXPECT_EQ(twice.ScreenXAtPoint(30), 0);
  EXPECT_EQ(twice.ScreenXAtPoint(29), -1);
  EXPECT_EQ(twice.ScreenYAtPoint(10 + 479), 479);
  EXPECT_EQ(twice.ScreenXAtPoint(30 + 640), 640);

  // 1280x960 points at 150 %: 1920x1440 pixels, scale 3, where the desktop's own enlarging would
  // have given 1.5 x 2.
  const WindowLayout fractional = WindowLayout::For(1920, 1440, 1280, 960);
  EXPECT_EQ(fractional.scale, 3);
  for (int x : {0, 1, 2, 100, 639}) {
    // Screen pixel x is drawn from drawable pixel 3x, at 2x points.
    EXPECT_EQ(fractional.ScreenXAtPoint(2 * x), x);
    EXPECT_EQ(fractional.ScreenXAtPoint(2 * x + 1), x);
  }
  EXPECT_EQ(fractional.ScreenYAtPoint(959), 479);
  EXPECT_EQ(fractional.ScreenXAtPoint(-1), -1);

  // Without points given, a point is a pixel.
  const WindowLayout plain = WindowLayout::For(1400, 1000);
  EXPECT_EQ(plain.ScreenXAtPoint(61), plain.ScreenX(61));
  EXPECT_EQ(plain.point_width, 1400);
}

TEST(WindowLayoutTest, AWindowTooSmallShowsTheScreenPixelsThatFit) {
  const WindowLayout cut = WindowLayout::For(600, 400);
  EXPECT_EQ(cut.first_x(), 20);
  EXPECT_EQ(cut.end_x(), 620);
  EXPECT_EQ(cut.first_y(), 40);
  EXPECT_EQ(cut.end_y(), 440);
  const WindowLayout whole = WindowLayout::For(1400, 1000);
  EXPECT_EQ(whole.first_x(), 0);
  EXPECT_EQ(whole.end_x(), 640);
  EXPECT_EQ(whole.first_y(), 0);
  EXPECT_EQ(whole.end_y(), 480);
}

}  // namespace
