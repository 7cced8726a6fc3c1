#include "gfx/bevel.h"

#include <array>

#include "gfx/coords.h"
#include "gfx/frame_recipe.h"
#include "gfx/text.h"

namespace {

// The outermost top row and left column keep the face colour; the white highlights stop at r-2
// and b-2 so that the dark grey inner shadow owns (r-1, y+1) and (x+1, b-1).
constexpr FrameStep kRaised[] = {
    {kFill, L(0), T(0), R(0), B(0), 7},     // face
    {kLine, L(1), T(1), L(1), B(-2), 15},   // left highlight
    {kLine, L(1), T(1), R(-2), T(1), 15},   // top highlight
    {kLine, R(0), T(0), R(0), B(0), 0},     // right outer shadow
    {kLine, L(0), B(0), R(0), B(0), 0},     // bottom outer shadow
    {kLine, R(-1), T(1), R(-1), B(-1), 8},  // right inner shadow
    {kLine, L(1), B(-1), R(-1), B(-1), 8},  // bottom inner shadow
};

// The sunken recipe over a face (or well) of its own colour, with its own colour for the outer
// right and bottom lines. Those come after the black left and top ones, so the corners (r, y)
// and (x, b) end in that colour.
constexpr std::array<FrameStep, 9> Sunken(int face, int outer_right_bottom) {
  return {{
      {kFill, L(0), T(0), R(0), B(0), face},                // face
      {kLine, L(0), T(0), L(0), B(0), 0},                   // left outer
      {kLine, L(0), T(0), R(0), T(0), 0},                   // top outer
      {kLine, L(1), T(1), L(1), B(-2), 8},                  // left inner
      {kLine, L(1), T(1), R(-2), T(1), 8},                  // top inner
      {kLine, R(0), T(0), R(0), B(0), outer_right_bottom},  // right outer
      {kLine, L(0), B(0), R(0), B(0), outer_right_bottom},  // bottom outer
      {kLine, R(-1), T(1), R(-1), B(-1), 7},                // right inner, light grey
      {kLine, L(1), B(-1), R(-1), B(-1), 7},                // bottom inner, light grey
  }};
}

// Sunken: a light grey face, white outer right and bottom lines (the corners end white).
constexpr auto kSunken = Sunken(7, 15);
// The field: the sunken frame's order and end points around a black well, closed by dark grey
// outer right and bottom lines.
constexpr auto kField = Sunken(0, 8);

void DrawLabel(std::string_view label, int x, int y) {
  DrawText(label, ScreenCoord(x + 16LL), ScreenCoord(y + 8LL), 0, NoShadow);
}

}  // namespace

void DrawRaisedFrame(int x, int y, int w, int h) { DrawFrameRecipe(kRaised, x, y, w, h); }
void DrawSunkenFrame(int x, int y, int w, int h) { DrawFrameRecipe(kSunken, x, y, w, h); }
void DrawFieldFrame(int x, int y, int w, int h) { DrawFrameRecipe(kField, x, y, w, h); }

// Two independent tests: a state other than raised or pressed draws nothing.
void DrawButton(std::string_view label, int x, int y, int w, int h, int state) {
  if (state == kButtonRaised) {
    DrawRaisedFrame(x, y, w, h);
    DrawLabel(label, x, y);
  }
  if (state == kButtonPressed) {
    DrawSunkenFrame(x, y, w, h);
    DrawLabel(label, x, y);
  }
}
