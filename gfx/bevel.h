// The three bevel recipes and the labelled button. A rectangle is (x, y, w, h) with its right edge
// x + w and bottom edge y + h both drawn.
#pragma once

#include <string_view>

void DrawRaisedFrame(int x, int y, int w, int h);
void DrawSunkenFrame(int x, int y, int w, int h);
void DrawFieldFrame(int x, int y, int w, int h);

// A button's state: raised or pressed; any other value draws nothing.
constexpr int kButtonRaised = 1;
constexpr int kButtonPressed = 2;

// The button in its state, its label at (x + 16, y + 8).
void DrawButton(std::string_view label, int x, int y, int w, int h, int state);
