// A script played by the headless runner, watch-only (it writes no files and runs no shots or
// expects), for a live host to pace.
#pragma once

#include <filesystem>
#include <ostream>
#include <utility>

#include "host/live/player.h"
#include "host/script/headless_host.h"

namespace host {

class PlayedScript : public Player {
 public:
  // Relative names in the script are under `started_in`; its messages go to `err`.
  // `paced_by_clock`: a recording, played at the pace its clock lines keep.
  PlayedScript(Script script, std::filesystem::path started_in, std::ostream& err,
               bool paced_by_clock)
      : host_(std::move(script), std::move(started_in), err, Watching(paced_by_clock)) {}
  // The same without the C++ streams (the page).
  PlayedScript(Script script, bool paced_by_clock)
      : host_(std::move(script), Watching(paced_by_clock)) {}

  void Start() override { host_.Start(); }
  bool Poll() override { return host_.Poll(); }
  long long pace_ms() const override { return host_.pace_ms(); }

 private:
  static HeadlessOptions Watching(bool paced_by_clock) {
    HeadlessOptions watch;
    watch.watch_only = true;
    watch.paced_by_clock = paced_by_clock;
    return watch;
  }

  HeadlessHost host_;
};

}  // namespace host
