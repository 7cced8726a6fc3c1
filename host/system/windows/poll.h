// Windows has no X connection to rest on: the window host waits on one only under X, so poll()
// here fails at once (ENOSYS) and the window rests in SDL's own wait.
#pragma once

#include <cerrno>

struct pollfd {
  int fd;
  short events, revents;
};
#define POLLIN 1

inline int poll(pollfd*, unsigned long, int) {
  errno = ENOSYS;
  return -1;
}
