// A script shown on the page before the desktop goes on live (?play=). Only the page's program
// that carries the script runner shows one (show.cpp); the program the page loads when nothing is
// to be shown leaves the runner out (no_show.cpp), which keeps it small for the first frame.
#pragma once

#include <memory>

namespace host::web {

class Show {
 public:
  virtual ~Show() = default;
  // Runs the script's lines before its first wait, on the powered-on machine.
  virtual void Start() = 0;
  // One poll of the desktop: the script's lines due at it. False once the script has ended.
  virtual bool Poll() = 0;
  // How far into the script the showing should be in real time at this poll, in milliseconds:
  // its virtual time, or a recording's clock lines.
  virtual long long pace_ms() const = 0;
};

// Fetches and reads the script at `url` to be shown at the start of the first run. A script that
// cannot be had or has a bad line is not shown: one line on the console says why, in the
// headless host's words.
void PrepareShow(const char* url);

// The show that PrepareShow prepared, once: nullptr when there is none.
std::unique_ptr<Show> TakeShow();

}  // namespace host::web
