/*
 * Passes each screen call straight to the machine's video, and the two ways of ending to the
 * machine or to platform::Fail. No state is kept here, so what SetColour sets for later plots
 * lives in the video.
 */
#include "gfx/screen.h"

#include "platform/machine.h"

namespace {
platform::Video& V() { return platform::TheMachine().video(); }
}  // namespace

void SetGraphicsMode() { V().SetGraphicsMode(); }
void DrawLine(int x1, int y1, int x2, int y2, int colour) { V().Line(x1, y1, x2, y2, colour); }
void FillBox(int x1, int y1, int x2, int y2, int colour) { V().Fill(x1, y1, x2, y2, colour); }
void SetColour(int colour) { V().SetColour(colour); }
void SaveRect(int x1, int y1, int x2, int y2, platform::SaveBuffer& buffer) {
  V().Save(x1, y1, x2, y2, buffer);
}
void RestoreRect(int x, int y, const platform::SaveBuffer& buffer, int mode) {
  V().Restore(x, y, buffer, mode);
}
void NoteText(std::string_view text, int x1, int y1, int x2, int y2, bool shadowed) {
  V().NoteText(text, x1, y1, x2, y2, shadowed);
}
void MoveCursor(int row, int column) { V().MoveCursor(row, column); }
void PrintText(std::string_view text, platform::LineEnd end) { V().Print(text, end); }
void PrintText(std::int16_t number, platform::LineEnd end) { V().Print(number, end); }
int CursorRow() { return V().cursor_row(); }
int CursorColumn() { return V().cursor_column(); }

void EndProgram() { platform::TheMachine().End(0); }
// Declared noreturn, and callers lean on that: Middle in the message window goes on to compute
// with the values it has just rejected.
void ReportError(std::string_view message) { platform::Fail(message); }
