/*
 * Overwrites in place the desktop state that other files define.
 */
#include "shell/globals.h"

#include "gfx/background.h"
#include "input/line_editor.h"
#include "input/mouse.h"
#include "shell/taskbar_clock.h"

void ResetGlobals() {
  MouseX = 0;
  MouseY = 0;
  MouseButtons = 0;
  ClockMode = 0;
  // No time reading is empty, so the next UpdateClock clears the panel first.
  LastClockText.clear();
  TypedCommand.clear();
  CodeBuffer.fill(0);
  TileBuffer = platform::SaveBuffer{};
}
