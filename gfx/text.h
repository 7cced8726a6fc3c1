// The desktop's own pixel font: 44 glyphs on a 7-pixel advance, plotted pixel by pixel.
#pragma once

#include <string_view>

// The shadow colour that draws plain text. Only this exact value turns the shadow off.
constexpr int NoShadow = 300;

// Draws `text` with its first glyph cell's top-left pixel at (x, y). Letters a..z draw as
// capitals; bytes without a glyph are blank 7-pixel steps. With a shadow colour other than
// NoShadow, the shadow is drawn one pixel right at y and the text over it one pixel higher.
void DrawText(std::string_view text, int x, int y, int colour, int shadow_colour);
