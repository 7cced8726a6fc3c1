// The mouse driver's pointer as a host shows it: a classic arrow, white with a black outline, its
// hot spot at the tip (the arrow's top-left pixel).
#pragma once

#include <cstdint>

namespace host {

constexpr int kPointerWidth = 11;
constexpr int kPointerHeight = 16;

// What the arrow puts at (dx, dy) from its hot spot: a colour index, or -1 where it is clear.
int PointerPixel(int dx, int dy);

// Draws the arrow with its hot spot at (x, y) over a 640x480 buffer of colour indices, clipped to
// the buffer.
void DrawPointer(std::uint8_t* pixels, int x, int y);

}  // namespace host
