// The window host: the desktop in an SDL2 window, scaled by a whole factor, with the real mouse,
// keyboard and local time. Including this header pulls in nothing of SDL.
#pragma once

#include <ostream>

#include "host/run/options.h"

namespace host {

// Runs the desktop in a window with what `options` ask of it and what the program made ready in
// `session`, and returns the program's status. With no display to open a window on, writes one
// line saying what to do instead on `err` and returns 1. With --stats, the figures go to `err` as
// the run ends.
int RunWindow(const Options& options, const Session& session, std::ostream& err);

}  // namespace host
