// The calls a kept file makes on the system (pread, pwrite, ftruncate, fsync, fchmod, rename,
// renameat2, close), defined here so that a fuzz target can make one of them fail: while
// `fuzz::faults` is armed, the `at`th such call (counted over all of them) fails with `error`.
// Include it in one source of a target only: it defines the calls for the whole program.
#pragma once

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace fuzz {

struct FaultPlan {
  bool armed = false;
  unsigned at = 0;  // from 1; 0: none fails
  int error = 0;
  unsigned calls = 0;
  bool struck = false;
};

inline FaultPlan faults;

// Whether this call fails; errno is then set.
inline bool Strikes() {
  if (!faults.armed) return false;
  if (++faults.calls != faults.at) return false;
  faults.struck = true;
  errno = faults.error;
  return true;
}

template <class Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace fuzz

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t at) {
  static const auto real = fuzz::Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return fuzz::Strikes() ? -1 : real(fd, buffer, size, at);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t at) {
  static const auto real = fuzz::Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return fuzz::Strikes() ? -1 : real(fd, buffer, size, at);
}

extern "C" int ftruncate(int fd, off_t size) {
  static const auto real = fuzz::Real<int (*)(int, off_t)>("ftruncate");
  return fuzz::Strikes() ? -1 : real(fd, size);
}

extern "C" int fsync(int fd) {
  static const auto real = fuzz::Real<int (*)(int)>("fsync");
  return fuzz::Strikes() ? -1 : real(fd);
}

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto real = fuzz::Real<int (*)(int, mode_t)>("fchmod");
  return fuzz::Strikes() ? -1 : real(fd, mode);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = fuzz::Real<int (*)(const char*, const char*)>("rename");
  return fuzz::Strikes() ? -1 : real(from, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) {
  static const auto real =
      fuzz::Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return fuzz::Strikes() ? -1 : real(from_dir, from, to_dir, to, flags);
}
