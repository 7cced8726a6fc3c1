// Child processes for the window tests: started with a clean standard input, their output sent
// to files, waited for with a timeout, and killed when the test is done with them, however the
// test ends (also when the test program itself dies: the kernel kills them with it).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace window_test {

using std::chrono::milliseconds;

struct Launch {
  std::vector<std::string> argv;            // argv[0] is looked up on PATH
  std::vector<std::string> env;             // NAME=VALUE added to the test's environment
  std::vector<std::string> unset;           // names taken out of it
  std::filesystem::path out = "/dev/null";  // standard output
  std::filesystem::path err = "/dev/null";  // standard error
  int keep_fd = -1;                         // a descriptor the child keeps, at the same number
};

class Process {
 public:
  // Starts the program; false (with the reason) if it could not be started.
  bool Start(const Launch& launch, std::string& error);
  ~Process();
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The exit status (128 + N after signal N), or nothing if it is still running at the timeout.
  std::optional<int> Wait(milliseconds timeout);
  bool running();
  // Asks it to end with `signal`, then waits up to `grace` before killing it outright.
  void Stop(int signal, milliseconds grace);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct Outcome {
  std::optional<int> status;  // nothing when it timed out and was killed
  std::string out, err;
};

// Runs a program to its end, killing it after `timeout`, and returns what it printed.
Outcome RunToEnd(Launch launch, milliseconds timeout, const std::filesystem::path& scratch);

// True when `name` is an executable file in a directory of PATH.
bool OnPath(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);

}  // namespace window_test
