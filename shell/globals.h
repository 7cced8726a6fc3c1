// The one call that puts the desktop's state back as it is when the program starts (the hosts
// call it before each run, and tests before each case). The state itself lives with the room
// that writes it:
//   MouseX, MouseY, MouseButtons, CodeBuffer   input/mouse.h, the mouse interface
//   TypedCommand                               input/line_editor.h, the Run field's editor
//   TileBuffer                                 gfx/background.h, the tiled background
//   ClockMode, LastClockText                   shell/taskbar_clock.h, the taskbar clock
#pragma once

void ResetGlobals();
