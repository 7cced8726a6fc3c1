// A frame recipe: an ordered list of fills and one-pixel lines over a rectangle, each end point
// named as an edge of the rectangle (x, y, r = x + w, b = y + h) plus an offset. Steps are drawn
// in order, so where two steps touch a pixel the later one wins.
#pragma once

#include <span>

enum class Edge { kLeft, kTop, kRight, kBottom };

struct EdgeOffset {
  Edge edge;
  int offset;
};

constexpr bool kFill = true;
constexpr bool kLine = false;

struct FrameStep {
  bool fill;  // FillBox over the two points, else DrawLine between them
  EdgeOffset x1, y1, x2, y2;
  int colour;
};

constexpr EdgeOffset L(int offset) { return {Edge::kLeft, offset}; }
constexpr EdgeOffset T(int offset) { return {Edge::kTop, offset}; }
constexpr EdgeOffset R(int offset) { return {Edge::kRight, offset}; }
constexpr EdgeOffset B(int offset) { return {Edge::kBottom, offset}; }

void DrawFrameRecipe(std::span<const FrameStep> steps, int x, int y, int w, int h);
