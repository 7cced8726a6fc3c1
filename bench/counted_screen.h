// Included before anything else into every source of the desktop that desk16_pixel_count
// compiles: the desktop's calls of the screen services that write pixels go to the counting
// services of the same names with "Counted" before them (pixel_count.cpp), each of which counts
// the call with the pixels it writes and then calls the real service. gfx/screen.cpp itself is
// compiled without this header, so the real services keep their names.
#pragma once

#include "gfx/screen.h"

void CountedPlotPixel(int x, int y);
void CountedPlotPixel(int x, int y, int colour);
void CountedDrawLine(int x1, int y1, int x2, int y2, int colour);
void CountedFillBox(int x1, int y1, int x2, int y2, int colour);
void CountedSaveRect(int x1, int y1, int x2, int y2, platform::SaveBuffer& buffer);
void CountedRestoreRect(int x, int y, const platform::SaveBuffer& buffer, int mode);
void CountedPrintText(std::string_view text, platform::LineEnd end = platform::LineEnd::kStay);
void CountedPrintText(std::int16_t number, platform::LineEnd end = platform::LineEnd::kStay);
void CountedSetGraphicsMode();

#define PlotPixel CountedPlotPixel
#define DrawLine CountedDrawLine
#define FillBox CountedFillBox
#define SaveRect CountedSaveRect
#define RestoreRect CountedRestoreRect
#define PrintText CountedPrintText
#define SetGraphicsMode CountedSetGraphicsMode
