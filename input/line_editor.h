// The one-line editor of the Run field, in the display's text cells.
#pragma once

#include <string>

// What the user typed into the Run field.
extern std::string TypedCommand;

// Edits from the text cursor's cell, at most `max_length` characters, into TypedCommand, until the
// first pass whose mouse "get" finds the left button alone down (or Enter / Escape).
void EditLine(int max_length);

// Draws the field frame over (x, y, w, h), puts the cursor at (row, column) and runs EditLine.
void DrawInputField(int x, int y, int w, int h, int max_length, int row, int column);
