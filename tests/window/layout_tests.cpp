// The window's layout without a window: the scale and centring chosen for a window size, and the
// mapping of window pixels back to screen pixels, left of and above the picture included, and
// of pointer positions in points on a high-DPI drawable.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/window/filled_picture.h"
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

namespace fill {

using host::FilledPicture;

// Filling, the picture is the largest 4:3 size in the window, centred; the whole factor is the
// largest that fits; a window smaller than the screen is not filled.
TEST(FilledLayoutTest, TheLargestFourByThreeSizeCentred) {
  const struct {
    int width, height, picture_width, picture_height, scale, left, top;
  } cases[] = {
      {1024, 768, 1024, 768, 1, 0, 0},     {1366, 768, 1024, 768, 1, 171, 0},
      {1920, 1080, 1440, 1080, 2, 240, 0}, {1280, 1024, 1280, 960, 2, 0, 32},
      {1280, 960, 1280, 960, 2, 0, 0},     {600, 400, 640, 480, 1, -20, -40},
  };
  for (const auto& c : cases) {
    const WindowLayout layout = WindowLayout::For(c.width, c.height, 0, 0, true);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(layout.picture_width, c.picture_width);
    EXPECT_EQ(layout.picture_height, c.picture_height);
    EXPECT_EQ(layout.scale, c.scale);
    EXPECT_EQ(layout.left, c.left);
    EXPECT_EQ(layout.top, c.top);
  }
}

// Every window pixel that shows one screen pixel alone maps the pointer to that pixel and lies
// wholly in its block; one that straddles two (at most one straddles each edge) maps it to the
// one under its centre, which has the larger share; every screen pixel is reached.
TEST(FilledLayoutTest, EachWindowPixelMapsToTheScreenPixelItShows) {
  for (const int width : {1024, 1440, 700, 1279}) {
    SCOPED_TRACE(width);
    const WindowLayout layout = WindowLayout::For(width, width * 3 / 4, 0, 0, true);
    const int pw = layout.picture_width;
    const std::vector<FilledPicture::Span> spans = FilledPicture::Spans(pw, 640);
    std::vector<bool> reached(640, false);
    for (int p = 0; p < pw; ++p) {
      const int x = layout.ScreenX(layout.left + p);
      reached[static_cast<std::size_t>(x)] = true;
      const FilledPicture::Span& span = spans[static_cast<std::size_t>(p)];
      if (span.share == 0) {
        EXPECT_EQ(x, span.first) << "window pixel " << p;
        // It lies wholly inside the screen pixel's block.
        EXPECT_LE(span.first * pw, p * 640);
        EXPECT_GE((span.first + 1) * pw, (p + 1) * 640);
      } else {
        EXPECT_EQ(x, span.share >= 128 ? span.first + 1 : span.first) << "window pixel " << p;
      }
    }
    EXPECT_EQ(std::count(reached.begin(), reached.end(), false), 0);
  }
}

}  // namespace fill
