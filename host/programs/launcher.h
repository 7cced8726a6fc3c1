// The programs the Run dialog started: each begun directly (never through a shell) in a session
// of its own, its standard input /dev/null and no descriptor of desk16's but the standard output
// and error, so it neither reads desk16's terminal nor holds its files; watched until it ends;
// and, for a kiosk, ended when the next visitor's desktop begins.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "host/programs/table.h"

namespace host::programs {

class Launcher {
 public:
  // Programs start in `working_dir` (where desk16 was started, so that a relative path in the
  // table means what it says there); empty: in desk16's own.
  explicit Launcher(std::filesystem::path working_dir = {})
      : working_dir_(std::move(working_dir)) {}
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
  // Programs still running are left running (they are the user's), except in a kiosk, whose
  // host ends them first.
  ~Launcher() = default;

  // Starts the entry's command; "" when it began, otherwise the one-line reason (the program is
  // not found, cannot be run, ...).
  std::string Start(const Program& program);
  // How many started programs have not yet been seen to end, and the name of the first.
  std::size_t Running() const { return running_.size(); }
  const std::string& running_name() const { return running_.front().name; }
  // A descriptor that becomes readable when a child of desk16 ends (a pipe written by a SIGCHLD
  // handler, set up by the first Start), so that a host resting on its events wakes for it too;
  // -1 before then. Reap empties it.
  int ended_fd() const;
  // Collects the programs that have ended since the last call, without waiting; returns how many.
  std::size_t Reap();
  // Ends every running program: SIGTERM to its session's process group, then SIGKILL to what is
  // left after `grace`. Waits for them, at most `grace` plus a moment.
  void EndAll(std::chrono::milliseconds grace);

 private:
  struct Child {
    pid_t pid;
    std::string name;
  };
  std::filesystem::path working_dir_;
  std::vector<Child> running_;
};

// How long a kiosk's started program is given to end after SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kKioskGrace{3000};

}  // namespace host::programs
