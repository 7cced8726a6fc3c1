// What a host given a programs table does when the Run dialog closes: the name the dialog kept
// looked up in the table and its program started, each outcome said once on standard error
// and into the announcements (the transcript, speech):
//   closed by        the name                    said
//   Escape           dropped                     nothing
//   Enter, a press   in the table                "Starting NOTEPAD."  (and the command, on err)
//                    in the table, not startable "Cannot start NOTEPAD." (and the reason)
//                    in a kiosk, one still runs  "GAME is not started: NOTEPAD is still running."
//                    not in the table            "No program named CALC."
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "host/programs/launcher.h"
#include "host/programs/table.h"

namespace host::programs {

class RunDoor {
 public:
  using Tell = std::function<void(const std::string&)>;
  // `kiosk`: at most one started program at a time, and none left for the next visitor.
  // Programs start in `working_dir` (host/programs/launcher.h).
  RunDoor(const Table& table, bool kiosk, std::filesystem::path working_dir, std::ostream& err)
      : table_(table), kiosk_(kiosk), err_(err), launcher_(std::move(working_dir)) {}

  // The Run dialog closed keeping `kept`; `tell` says into the announcements.
  void Closed(const std::string& kept, const Tell& tell);
  // True once for each time started programs have been seen to end; never waits.
  bool Ended() { return launcher_.Reap() > 0; }
  bool running() const { return launcher_.Running() > 0; }
  // Readable when a started program may have ended, to rest on with the window's events.
  int ended_fd() const { return launcher_.ended_fd(); }
  // A kiosk's desktop starts afresh for the next visitor, or the kiosk ends: every started
  // program is ended with all it started.
  void EndForNextVisitor() {
    if (kiosk_) launcher_.EndAll(kKioskGrace);
  }

 private:
  const Table& table_;
  bool kiosk_;
  std::ostream& err_;
  Launcher launcher_;
};

}  // namespace host::programs
