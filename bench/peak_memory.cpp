// Runs a command and prints its peak resident size in kB and its exit status. A process started
// straight from a larger one (the measuring script) reports that one's size if it is larger, so
// the command is started from this small program instead. Usage: desk16_peak_memory COMMAND...
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: desk16_peak_memory COMMAND [ARG...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &raw, 0, &usage) != child) return 2;
  std::fprintf(stderr, "peak %ld kB, status %d\n", usage.ru_maxrss,
               WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
  return 0;
}
