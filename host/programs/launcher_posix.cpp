#include "host/programs/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace host::programs {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// What the child is given: /dev/null as its input, and every descriptor above the standard three
// closed, so that it holds neither the X connection nor a file desk16 is writing.
class SpawnSetup {
 public:
  explicit SpawnSetup(const std::filesystem::path& working_dir) {
    posix_spawn_file_actions_init(&actions_);
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions_, working_dir.c_str());
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    // A session of its own: no signal from desk16's terminal reaches it, and a kiosk ends the
    // whole of what it started through its process group.
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int Spawn(pid_t& pid, const std::vector<std::string>& command) const {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // posix_spawnp: a bare name is looked for in PATH, a name with a slash is taken as given.
    return posix_spawnp(&pid, argv[0], &actions_, &attributes_, argv.data(), environ);
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Whether the child has ended, collecting it (its pid is then free for reuse) or leaving it to be
// collected later (`keep`), so that its process group cannot be taken by another in between.
// The SIGCHLD handler's pipe: a byte written for each child that ends (a full pipe is enough).
int ended_pipe[2] = {-1, -1};

void ChildEnded(int) {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(ended_pipe[1], &byte, 1);
  errno = saved;
}

void WatchChildren() {
  if (ended_pipe[0] >= 0 || pipe2(ended_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = ChildEnded;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
}

void DrainEnded() {
  char bytes[64];
  while (ended_pipe[0] >= 0 && read(ended_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool Ended(pid_t pid, bool keep = false) {
  siginfo_t info{};
  const int flags = WEXITED | WNOHANG | (keep ? WNOWAIT : 0);
  if (waitid(P_PID, static_cast<id_t>(pid), &info, flags) != 0) return errno == ECHILD;
  return info.si_pid == pid;
}

}  // namespace

int Launcher::ended_fd() const { return ended_pipe[0]; }

std::string Launcher::Start(const Program& program) {
  WatchChildren();
  pid_t pid = 0;
  const int error = SpawnSetup(working_dir_).Spawn(pid, program.command);
  if (error != 0) return program.command[0] + ": " + std::strerror(error);
  running_.push_back({pid, program.name});
  return "";
}

std::size_t Launcher::Reap() {
  DrainEnded();
  const std::size_t before = running_.size();
  std::erase_if(running_, [](const Child& child) { return Ended(child.pid); });
  return before - running_.size();
}

// The leaders are not collected until the end, so each group's id stays theirs: the SIGKILL then
// reaches whatever the program left running in its group, and nothing else.
void Launcher::EndAll(milliseconds grace) {
  for (const Child& child : running_) kill(-child.pid, SIGTERM);
  const auto all_ended = [this] {
    for (const Child& child : running_)
      if (!Ended(child.pid, true)) return false;
    return true;
  };
  const auto deadline = Clock::now() + grace;
  while (!all_ended() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(10));
  for (const Child& child : running_) kill(-child.pid, SIGKILL);
  for (const Child& child : running_) waitpid(child.pid, nullptr, 0);
  running_.clear();
}

}  // namespace host::programs
