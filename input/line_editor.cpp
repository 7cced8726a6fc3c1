#include "input/line_editor.h"

#include <string>

#include "gfx/bevel.h"
#include "gfx/keys_clock_files.h"
#include "gfx/screen.h"
#include "input/mouse.h"
#include "platform/keyboard.h"

std::string TypedCommand;

namespace {

constexpr int kCaretColour = 4;
constexpr int kTextColour = 15;

// Writes one character cell; like every print of the editor it ends its line, and the editor
// never relies on where that leaves the cursor.
void PrintCell(int row, int column, const std::string& text) {
  MoveCursor(row, column);
  PrintText(text, platform::LineEnd::kNextRow);
}

std::string WaitForKey() {
  std::string key;
  while (key.empty()) key = PollKey();
  return key;
}

}  // namespace

// One pass of the editor, in this order:
//   1. "get" refreshes MouseButtons: the only reading of the mouse in the pass;
//   2. the red caret "I" is drawn in the cell after the text;
//   3. the editor waits for a key, and nothing else runs meanwhile;
//   4. the key is handled: a printable key is added up to the maximum length, Backspace drops
//      the last character, Enter ends editing keeping the text, Escape ends it emptying the text.
// The loop condition is tested after the key, with the reading of step 1: editing ends after the
// key of the first pass whose "get" found the left button alone down.
void EditLine(int max_length) {
  TypedCommand.clear();
  const int row = CursorRow();
  const int column = CursorColumn();
  if (column + max_length >= 81) return;  // the caret's farthest cell would leave the line
  int offset = 0;
  bool ended_by_key = false;
  while (MouseButtons != 1 && !ended_by_key) {
    MouseCommand("get");
    MoveCursor(row, column + offset);
    SetColour(kCaretColour);
    PrintText("I", platform::LineEnd::kNextRow);
    SetColour(kTextColour);

    const std::string key = WaitForKey();
    const int code = static_cast<unsigned char>(key[0]);
    if (code >= 32 && code <= 126 && offset < max_length) {
      PrintCell(row, column + offset, key);
      TypedCommand += key;
      ++offset;
    } else if (code == platform::kBackspace && offset > 0) {
      --offset;
      TypedCommand.pop_back();
      PrintCell(row, column + offset + 1, " ");  // the cell where the caret stood
    } else if (code == platform::kEnter) {
      ended_by_key = true;
    } else if (code == platform::kEscape) {
      TypedCommand.clear();
      ended_by_key = true;
    }
  }
  PrintCell(row, column + offset, " ");  // erases the caret; the typed text stays
}

void DrawInputField(int x, int y, int w, int h, int max_length, int row, int column) {
  DrawFieldFrame(x, y, w, h);
  SetColour(kTextColour);
  MoveCursor(row, column);
  EditLine(max_length);
}
