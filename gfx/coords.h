// Screen arithmetic for the drawing toolkit. The desktop's coordinates are 16-bit, but the
// routines take any int: sums are formed in 64 bits and handed to the screen services clamped
// to +-2^20. That keeps an off-screen point off the screen and leaves the on-screen part of any
// horizontal or vertical line or box unchanged, while the screen services never see a value whose
// differences could overflow.
#pragma once

#include <algorithm>

inline int ScreenCoord(long long value) {
  constexpr long long kFar = 1 << 20;
  return static_cast<int>(std::clamp(value, -kFar, kFar));
}
