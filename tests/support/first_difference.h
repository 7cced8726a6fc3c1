// The tests' one comparison of two screens, exact on colour indices.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/picture.h"

// A rectangle of screen pixels, both corners included.
struct Box {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// "" when `actual` and `expected` hold the same colour index at every pixel outside `skip`;
// else the first pixel that differs and how many do: "x,y: got A, want E (N pixels differ)".
// When `expected_picture` names the file `expected` was read from, a mismatch also writes
// `actual` beside it as NAME.actual.png, so that the two can be looked at side by side.
std::string FirstDifference(const Screen& actual, const Screen& expected,
                            std::optional<Box> skip = std::nullopt,
                            const std::filesystem::path& expected_picture = {});

// How many pixels outside `skip` differ.
long DifferingPixels(const Screen& actual, const Screen& expected,
                     std::optional<Box> skip = std::nullopt);
