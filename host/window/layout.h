// Where the 640x480 picture stands in a window of any size: scaled by the largest whole factor
// that fits (at least 1) and centred, the rest of the window black. The same layout maps the
// window's pointer back to screen pixels, so a click lands on the pixel it was drawn over.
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
  int scale = 1;
  int left = 0, top = 0;  // the picture's top-left pixel in the window; below 0 when it is cut
  int point_width = 0, point_height = 0;  // the window in the units of its pointer events

  // A window whose drawable is width x height pixels, and as many points unless told otherwise.
  static constexpr WindowLayout For(int width, int height, int point_width = 0,
                                    int point_height = 0) {
    const int fits = std::min(width / platform::kScreenWidth, height / platform::kScreenHeight);
    const int scale = std::max(fits, 1);
    return {width,
            height,
            scale,
            (width - platform::kScreenWidth * scale) / 2,
            (height - platform::kScreenHeight * scale) / 2,
            point_width > 0 ? point_width : width,
            point_height > 0 ? point_height : height};
  }

  // The drawable pixel under a pointer position given in points.
  constexpr int PixelX(int point_x) const { return Scaled(point_x, width, point_width); }
  constexpr int PixelY(int point_y) const { return Scaled(point_y, height, point_height); }
  // The screen pixel under a pointer position given in points.
  constexpr int ScreenXAtPoint(int point_x) const { return ScreenX(PixelX(point_x)); }
  constexpr int ScreenYAtPoint(int point_y) const { return ScreenY(PixelY(point_y)); }

  // The screen pixel under a window pixel; off the picture this lies off the screen, and the
  // mouse driver clamps it.
  constexpr int ScreenX(int window_x) const { return FloorDiv(window_x - left, scale); }
  constexpr int ScreenY(int window_y) const { return FloorDiv(window_y - top, scale); }

  // The screen columns [first_x, end_x) and rows [first_y, end_y) whose scaled pixels lie wholly
  // inside the window.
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
