// Where the 640x480 picture stands in a window of any size: scaled by the largest whole factor
// that fits (at least 1) and centred, the rest of the window black. The same layout maps the
// window's pointer back to screen pixels, so a click lands on the pixel it was drawn over.
//
// Filling (--fill), the picture is as large as the window allows with its 4:3 shape kept: the
// largest whole factor, then the rest as one smooth step, so that each screen pixel is a crisp
// block and only a window pixel that straddles two screen pixels mixes their colours (at most one
// such row or column at each edge of a block). A window smaller than the picture is not filled.
//
// On a high-DPI desktop the window's drawable has more pixels than the window has units (points):
// twice as many at 200 %, one and a half times at a fractional 150 %. The factor is chosen in
// drawable pixels, so the picture stays crisp, and the pointer, reported in points, is first
// taken to the drawable pixel under it.
#pragma once

#include <algorithm>

#include "platform/video.h"

namespace host {

// a / b rounded down, for b > 0: window pixels left of or above the picture map below 0.
constexpr int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct WindowLayout {
  int width = 0, height = 0;  // the window's drawable, in pixels
  int scale = 1;              // the whole factor
  int left = 0, top = 0;  // the picture's top-left pixel in the window; below 0 when it is cut
  int point_width = 0, point_height = 0;  // the window in the units of its pointer events
  // The picture's size in the window: the screen's times the scale, or larger when filling.
  int picture_width = platform::kScreenWidth, picture_height = platform::kScreenHeight;

  constexpr bool filled() const { return picture_width != platform::kScreenWidth * scale; }

  // A window whose drawable is width x height pixels, and as many points unless told otherwise.
  static constexpr WindowLayout For(int width, int height, int point_width = 0,
                                    int point_height = 0, bool fill = false) {
    const int fits = std::min(width / platform::kScreenWidth, height / platform::kScreenHeight);
    const int scale = std::max(fits, 1);
    // The largest 4:3 size, its width a multiple of 4 so that its height is whole.
    const int fill_width = std::min(width, height * 4 / 3) / 4 * 4;
    const bool fills = fill && fill_width >= platform::kScreenWidth;
    const int pw = fills ? fill_width : platform::kScreenWidth * scale;
    const int ph = fills ? fill_width * 3 / 4 : platform::kScreenHeight * scale;
    return {width,
            height,
            scale,
            (width - pw) / 2,
            (height - ph) / 2,
            point_width > 0 ? point_width : width,
            point_height > 0 ? point_height : height,
            pw,
            ph};
  }

  // The drawable pixel under a pointer position given in points.
  constexpr int PixelX(int point_x) const { return Scaled(point_x, width, point_width); }
  constexpr int PixelY(int point_y) const { return Scaled(point_y, height, point_height); }
  // The screen pixel under a pointer position given in points.
  constexpr int ScreenXAtPoint(int point_x) const { return ScreenX(PixelX(point_x)); }
  constexpr int ScreenYAtPoint(int point_y) const { return ScreenY(PixelY(point_y)); }

  // The screen pixel under a window pixel's centre; off the picture this lies off the screen,
  // and the mouse driver clamps it. At a whole factor that is the block the pixel is in.
  constexpr int ScreenX(int window_x) const {
    return FloorDiv((2 * (window_x - left) + 1) * platform::kScreenWidth, 2 * picture_width);
  }
  constexpr int ScreenY(int window_y) const {
    return FloorDiv((2 * (window_y - top) + 1) * platform::kScreenHeight, 2 * picture_height);
  }

  // The screen columns [first_x, end_x) and rows [first_y, end_y) whose scaled pixels lie wholly
  // inside the window (a filled picture always does).
  constexpr int first_x() const { return std::max(0, FloorDiv(-left + scale - 1, scale)); }
  constexpr int end_x() const {
    return std::min(platform::kScreenWidth, FloorDiv(width - left, scale));
  }
  constexpr int first_y() const { return std::max(0, FloorDiv(-top + scale - 1, scale)); }
  constexpr int end_y() const {
    return std::min(platform::kScreenHeight, FloorDiv(height - top, scale));
  }

 private:
  // Window sizes are a few thousand units at most, so the product fits an int.
  static constexpr int Scaled(int points, int pixels, int in_points) {
    return in_points <= 0 || in_points == pixels ? points : FloorDiv(points * pixels, in_points);
  }
};

}  // namespace host
