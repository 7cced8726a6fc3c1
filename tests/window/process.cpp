/*
 * Forks and execs a program, then follows it by polling waitpid, so a wait can end at a deadline.
 * Once the child is reaped its status is stored, and Wait answers from that value. Stop asks
 * through Wait before it signals, because a reaped pid may already belong to another process.
 * RunToEnd joins these steps and collects the output from files.
 */
#include "tests/window/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace window_test {
namespace {

// A child killed by SIGKILL (9) gives 137, the same number as one that exits with 137.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Runs in the forked child, so failure leaves by _exit, which skips the exit handlers and stdio
// buffers copied from the parent.
void Redirect(const std::filesystem::path& path, int fd, int flags) {
  int opened = open(path.c_str(), flags, 0644);
  if (opened < 0) _exit(126);
  dup2(opened, fd);
  close(opened);
}

// In the child: never returns.
[[noreturn]] void Exec(const Launch& launch, pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before prctl took effect, no death signal would come; the changed parent
  // pid shows it.
  if (getppid() != parent) _exit(125);
  Redirect("/dev/null", STDIN_FILENO, O_RDONLY);
  Redirect(launch.out, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  Redirect(launch.err, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  if (launch.keep_fd >= 0) fcntl(launch.keep_fd, F_SETFD, 0);
  for (const std::string& name : launch.unset) unsetenv(name.c_str());
  // putenv keeps the pointer itself, so `launch` must stay alive until the exec.
  for (const std::string& entry : launch.env) putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> argv;
  for (const std::string& arg : launch.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp fails: Start has still returned true, and Wait reports 127.
  _exit(127);
}

}  // namespace

bool Process::Start(const Launch& launch, std::string& error) {
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (pid_ == 0) Exec(launch, parent);
  status_.reset();
  return true;
}

Process::~Process() {
  if (pid_ > 0 && !status_) Stop(SIGKILL, milliseconds(5000));
}

std::optional<int> Process::Wait(milliseconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = StatusOf(raw);
      return status_;
    }
    if (done < 0 && errno != EINTR) {
      status_ = -1;
      return status_;
    }
    // Tested after waitpid, so a zero timeout still looks once, which running() relies on.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

bool Process::running() { return pid_ > 0 && !Wait(milliseconds(0)); }

void Process::Stop(int signal, milliseconds grace) {
  if (!running()) return;
  kill(pid_, signal);
  if (Wait(grace)) return;
  kill(pid_, SIGKILL);
  Wait(milliseconds(5000));
}

Outcome RunToEnd(Launch launch, milliseconds timeout, const std::filesystem::path& scratch) {
  static int runs = 0;
  const std::string stem = "run" + std::to_string(++runs);
  launch.out = scratch / (stem + ".out");
  launch.err = scratch / (stem + ".err");
  Outcome outcome;
  Process process;
  std::string error;
  if (!process.Start(launch, error)) {
    outcome.err = error;
    return outcome;
  }
  outcome.status = process.Wait(timeout);
  // The status stays empty after the kill, which marks the timeout; output written until then is
  // still read.
  if (!outcome.status) process.Stop(SIGKILL, milliseconds(5000));
  outcome.out = ReadFile(launch.out);
  outcome.err = ReadFile(launch.err);
  return outcome;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry means the current directory.
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace window_test
