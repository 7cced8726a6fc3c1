// The programs the Run dialog started: each begun directly (never through a shell) in a session
// of its own, its standard input /dev/null and no descriptor of desk16's but the standard output
// and error, so it neither reads desk16's terminal nor holds its files; watched until it ends;
// and, for a kiosk, ended when the next visitor's desktop begins.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/programs/table.h"

namespace host::programs {

class Launcher {
 public:
  Launcher() = default;
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
  // Programs still running are left running (they are the user's), except in a kiosk, whose
  // host ends them first.
  ~Launcher() = default;

  // Starts the entry's command; "" when it began, otherwise the one-line reason (the program is
  // not found, cannot be run, ...).
  std::string Start(const Program& program);
  // How many started programs have not yet been seen to end.
  std::size_t Running() const { return running_.size(); }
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
  std::vector<Child> running_;
};

// How long a kiosk's started program is given to end after SIGTERM before SIGKILL.
constexpr std::chrono::milliseconds kKioskGrace{3000};

}  // namespace host::programs
