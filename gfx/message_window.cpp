#include "gfx/message_window.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "gfx/coords.h"
#include "gfx/frame_recipe.h"
#include "gfx/screen.h"
#include "gfx/text.h"

namespace {

// The raised frame around a blue title bar: the bar is filled right after the face, the top and
// left outer lines are repainted in the face colour, and the highlight and inner shadow lines
// come in their own order. The bar leaves a two-pixel light grey margin inside the bevel.
constexpr FrameStep kWindowFrame[] = {
    {kFill, L(0), T(0), R(0), B(0), 7},     // face
    {kFill, L(4), T(4), R(-4), T(20), 1},   // title bar
    {kLine, L(0), T(0), R(-1), T(0), 7},    // top outer
    {kLine, L(0), T(0), L(0), B(-1), 7},    // left outer
    {kLine, L(1), T(1), R(-2), T(1), 15},   // top highlight
    {kLine, L(1), T(1), L(1), B(-2), 15},   // left highlight
    {kLine, R(0), T(0), R(0), B(0), 0},     // right outer shadow
    {kLine, L(0), B(0), R(0), B(0), 0},     // bottom outer shadow
    {kLine, L(1), B(-1), R(-1), B(-1), 8},  // bottom inner shadow
    {kLine, R(-1), T(1), R(-1), B(-1), 8},  // right inner shadow
};

// Where each of the six body lines starts in the text, counting from 1: lines 1 and 2 are
// contiguous, and from line 3 on each starts one character after the end of the line before,
// so the characters at 2n + 1, 3n + 2, 4n + 3 and 5n + 4 are never shown.
struct LineStart {
  long long times_n;
  long long plus;
};
constexpr LineStart kLineStarts[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};

// The desktop's string cuts: a negative length or a position before the first character is an
// "Illegal function call"; a cut reaching past the end of the text stops there.
std::string_view Middle(std::string_view text, long long first, long long count) {
  if (first < 1 || count < 0) ReportError("Illegal function call");
  const auto size = static_cast<long long>(text.size());
  if (first > size) return {};
  return text.substr(static_cast<std::size_t>(first - 1),
                     static_cast<std::size_t>(std::min(count, size - first + 1)));
}

std::string_view Left(std::string_view text, long long count) { return Middle(text, 1, count); }

// A title longer than n is cut to n - 3 characters and "...", so a drawn title never exceeds n.
std::string ShownTitle(std::string_view title, long long n) {
  if (static_cast<long long>(title.size()) <= n) return std::string(title);
  return std::string(Left(title, n - 3)) + "...";
}

}  // namespace

// The frame is drawn first; a bad n then fails at the cutting of the title (n below 3 with a title
// longer than n, which every n below 0 is), before any body line or title is drawn.
void DrawWindow(int x, int y, int w, int h, std::string_view title, std::string_view text, int n) {
  DrawFrameRecipe(kWindowFrame, x, y, w, h);
  const std::string shown_title = ShownTitle(title, n);
  std::string_view lines[std::size(kLineStarts)];
  for (std::size_t k = 0; k < std::size(kLineStarts); ++k) {
    const LineStart& start = kLineStarts[k];
    lines[k] = Middle(text, start.times_n * n + start.plus, n);
  }
  for (std::size_t k = 0; k < std::size(lines); ++k) {
    const long long line_y = y + 35LL + 10LL * static_cast<long long>(k);
    DrawText(lines[k], ScreenCoord(x + 8LL), ScreenCoord(line_y), 0, NoShadow);
  }
  DrawText(shown_title, ScreenCoord(x + 9LL), ScreenCoord(y + 10LL), 15, 7);
}
