// A script shown on the page before the desktop goes on live (?play=). Only the page's program
// that carries the script runner shows one (show.cpp); the program the page loads when nothing is
// to be shown leaves the runner out (no_show.cpp), which keeps it small for the first frame.
#pragma once

#include <memory>

#include "host/live/player.h"

namespace host::web {

// Fetches and reads the script at `url` to be shown at the start of the first run. A script that
// cannot be had or has a bad line is not shown: one line on the console says why, in the
// headless host's words.
void PrepareShow(const char* url);

// The show that PrepareShow prepared, once: nullptr when there is none.
std::unique_ptr<Player> TakeShow();

}  // namespace host::web
