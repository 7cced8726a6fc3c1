// The screen services: every drawing and text-cell access of the desktop goes through these
// operations, and so do the end of the program and the error report. Coordinates are screen
// pixels (x 0..639, y 0..479), colours indices 0..15. The desktop's other services (keys, the
// clock, number files) are in gfx/keys_clock_files.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"
#include "platform/video.h"


// 640x480, 16 colours: screen cleared to colour 0, default palette, current colour 15.
void SetGraphicsMode();
// One pixel in the current colour, or in the colour given. Off-screen pixels are dropped.
// Inline: the desktop's text and icons are drawn a pixel at a time, and a call costs as much as
// the pixel.
inline void PlotPixel(int x, int y) { platform::TheMachine().video().PlotInCurrentColour(x, y); }
inline void PlotPixel(int x, int y, int colour) {
  platform::TheMachine().video().Plot(x, y, colour);
}
// A solid line, both end points drawn, clipped to the screen.
void DrawLine(int x1, int y1, int x2, int y2, int colour);
// Every pixel from x1 to x2 and y1 to y2, both ends included, corners in either order, clipped.
void FillBox(int x1, int y1, int x2, int y2, int colour);
// Colour 0..15; any other value fails with "Illegal function call".
void SetColour(int colour);
// Copies the rectangle, both corners included, into the buffer from its start; fails with
// "Illegal function call" when it needs more bytes than the buffer holds or leaves the screen.
void SaveRect(int x1, int y1, int x2, int y2, platform::SaveBuffer& buffer);
// Puts a saved image back with its top-left pixel at (x, y): platform::kRestoreReplace (3)
// replaces, platform::kRestoreExclusiveOr (4) combines with exclusive-or. Fails with "Illegal
// function call" for any other mode, or when the image would leave the screen.
void RestoreRect(int x, int y, const platform::SaveBuffer& buffer, int mode);
// Tells a host that listens (a transcript, a screen reader) that the pixel-font line `text` is
// drawn over the box (x1, y1)-(x2, y2), with a shadow or without; it draws nothing.
void NoteText(std::string_view text, int x1, int y1, int x2, int y2, bool shadowed);
// Text cells: 80 columns by 30 rows of 8x16 pixels, counted from 1.
void MoveCursor(int row, int column);
void PrintText(std::string_view text, platform::LineEnd end = platform::LineEnd::kStay);
void PrintText(std::int16_t number, platform::LineEnd end = platform::LineEnd::kStay);
int CursorRow();
int CursorColumn();
// Restores the display mode from before start-up and ends the program with exit code 0.
[[noreturn]] void EndProgram();
// The error report: the message in the text cells, then "Hit any key to return to system"; after
// the key the program ends with exit code 1. The failures of the services above end this way.
[[noreturn]] void ReportError(std::string_view message);
