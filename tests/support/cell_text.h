// Reads text back out of the text cells: each cell is matched against the cell font, so a test
// can say what a row of cells shows.
#pragma once

#include <string>

#include "platform/cell_font.h"
#include "platform/video.h"

// The character whose glyph, in `colour` on black, fills the cell exactly; printable ASCII wins
// over other bytes with the same glyph (a blank cell reads as ' '). '?' when nothing matches, and
// '#' when the cell holds a colour other than 0 and `colour`.
inline char CellCharacter(const platform::Video& video, int row, int column, int colour) {
  const int left = (column - 1) * platform::kCellWidth, top = (row - 1) * platform::kCellHeight;
  auto matches = [&](int byte) {
    for (int r = 0; r < platform::kCellHeight; ++r)
      for (int i = 0; i < platform::kCellWidth; ++i) {
        const bool lit = platform::kCellFont[byte][r] & (0x80 >> i);
        if (video.pixel(left + i, top + r) != (lit ? colour : 0)) return false;
      }
    return true;
  };
  for (int r = 0; r < platform::kCellHeight; ++r)
    for (int i = 0; i < platform::kCellWidth; ++i) {
      const int p = video.pixel(left + i, top + r);
      if (p != 0 && p != colour) return '#';
    }
  for (int byte = 32; byte < 288; ++byte) {
    if (matches(byte % 256)) return static_cast<char>(byte % 256);
  }
  return '?';
}

// `count` cells of `row` from `column` on, read as in CellCharacter.
inline std::string CellText(const platform::Video& video, int row, int column, int count,
                            int colour) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += CellCharacter(video, row, c, colour);
  return text;
}
