// Where the 640x480 picture stands in a window of any size: scaled by the largest whole factor
// that fits (at least 1) and centred, the rest of the window black. The same layout maps the
// window's pointer back to screen pixels, so a click lands on the pixel it was drawn over.
#pragma once

#include <algorithm>

#include "platform/video.h"

namespace host {

// a / b rounded down, for b > 0: window pixels left of or above the picture map below 0.
constexpr int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct WindowLayout {
  int width = 0, height = 0;  // the window, in pixels
  int scale = 1;
  int left = 0, top = 0;  // the picture's top-left pixel in the window; below 0 when it is cut

  static constexpr WindowLayout For(int width, int height) {
    const int fits = std::min(width / platform::kScreenWidth, height / platform::kScreenHeight);
    const int scale = std::max(fits, 1);
    return {width, height, scale, (width - platform::kScreenWidth * scale) / 2,
            (height - platform::kScreenHeight * scale) / 2};
  }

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
};

}  // namespace host
