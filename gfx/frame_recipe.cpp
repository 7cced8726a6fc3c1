/*
 * Turns each recipe step into clamped screen coordinates over one rectangle and hands it to
 * FillBox or DrawLine in list order.
 */
#include "gfx/frame_recipe.h"

#include "gfx/coords.h"
#include "gfx/screen.h"

namespace {

struct Rect {
  long long x, y, r, b;
};

int Resolve(const Rect& rect, EdgeOffset point) {
  // The array follows Edge's order; with x = 10 and w = 50, R(-2) picks r = 60 and gives 58.
  const long long edges[] = {rect.x, rect.y, rect.r, rect.b};
  return ScreenCoord(edges[static_cast<int>(point.edge)] + point.offset);
}

}  // namespace

void DrawFrameRecipe(std::span<const FrameStep> steps, int x, int y, int w, int h) {
  const Rect rect{x, y, static_cast<long long>(x) + w, static_cast<long long>(y) + h};
  for (const FrameStep& step : steps) {
    int x1 = Resolve(rect, step.x1), y1 = Resolve(rect, step.y1);
    int x2 = Resolve(rect, step.x2), y2 = Resolve(rect, step.y2);
    if (step.fill) {
      FillBox(x1, y1, x2, y2, step.colour);
    } else {
      DrawLine(x1, y1, x2, y2, step.colour);
    }
  }
}
