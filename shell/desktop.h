// Start-up, the desktop and the event loop.
#pragma once

// The program's entry as the system sees it: builds the mouse-driver caller, sets the graphics
// mode and draws the desktop, then runs the event loop. Never returns: the program ends through
// EndProgram or the error report.
[[noreturn]] void StartDesktop();

// Draws the background, the taskbar and the first clock reading, then enters MainLoop.
[[noreturn]] void DrawDesktop();

[[noreturn]] void MainLoop();
