// The window host: the desktop in an SDL2 window, scaled by a whole factor, with the real mouse,
// keyboard and local time. Including this header pulls in nothing of SDL.
#pragma once

#include <chrono>
#include <ostream>

namespace host {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the display, at most 3
  bool fullscreen = false;
  bool stats = false;  // print what the host counted (frames, polls, rests, CPU, latency) at exit
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// Runs the desktop in a window and returns the program's status. With no display to open a
// window on, writes one line saying what to do instead on `err` and returns 1. With `stats`, the
// figures go to `err` as the run ends.
int RunWindow(const WindowOptions& options, std::ostream& err);

}  // namespace host
