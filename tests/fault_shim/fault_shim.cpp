// A fault of the system around the program, injected: loaded with LD_PRELOAD, this makes the
// program's Nth call of one kind fail with a chosen error, the way a failing disk or a full one
// answers, or cuts the Nth write short and then kills the program, as a power cut or a kill in
// the middle of a write would. The program's own calls go through here; the C library's buffered
// streams (standard error) do not, so the program can still report what happened.
//
//   DESK16_FAULT_CALL=NAME         which call: open read write pread pwrite fsync ftruncate fchmod
//                                  rename link close
//   DESK16_FAULT_AT=N              the Nth such call fails (from 1); 0 or unset: none
//   DESK16_FAULT_ERRNO=E           with this error number
//   DESK16_FAULT_KILL=1            instead, the Nth write or pwrite writes half its bytes, then
//                                  the program is killed (SIGKILL)
//   DESK16_FAULT_COUNT_TO=FILE     at exit, write "NAME COUNT" for every call to FILE, a line each
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum Call { kOpen, kRead, kWrite, kPread, kPwrite, kFsync, kFtruncate, kFchmod, kRename, kLink,
            kClose, kCalls };
constexpr std::array<const char*, kCalls> kNames = {"open",  "read",      "write",  "pread",
                                                    "pwrite", "fsync",   "ftruncate", "fchmod",
                                                    "rename", "link",    "close"};

std::array<std::atomic<long>, kCalls> counts{};

long Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

// Whether this call is the chosen one: the Nth of its kind.
bool Chosen(Call call) {
  const long count = ++counts[call];
  const char* chosen = std::getenv("DESK16_FAULT_CALL");
  return chosen != nullptr && std::strcmp(chosen, kNames[call]) == 0 &&
         count == Setting("DESK16_FAULT_AT");
}

// Whether this call fails (errno then set); a chosen write with DESK16_FAULT_KILL is cut short
// instead, by Cut.
bool Fails(Call call) {
  if (!Chosen(call)) return false;
  if (Setting("DESK16_FAULT_KILL") != 0 && (call == kWrite || call == kPwrite)) {
    errno = 0;
    return false;
  }
  errno = static_cast<int>(Setting("DESK16_FAULT_ERRNO"));
  return true;
}

// For the chosen write with DESK16_FAULT_KILL: how much of `size` is written before the kill.
bool Cut(Call call, std::size_t& size) {
  const char* chosen = std::getenv("DESK16_FAULT_CALL");
  if (Setting("DESK16_FAULT_KILL") == 0 || chosen == nullptr ||
      std::strcmp(chosen, kNames[call]) != 0 || counts[call] != Setting("DESK16_FAULT_AT")) {
    return false;
  }
  size /= 2;
  return true;
}

template <class Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct CountAtExit {
  ~CountAtExit() {
    const char* file = std::getenv("DESK16_FAULT_COUNT_TO");
    if (file == nullptr) return;
    std::string text;
    for (int call = 0; call < kCalls; ++call) {
      text += std::string(kNames[call]) + " " + std::to_string(counts[call].load()) + "\n";
    }
    static const auto real_write = Real<ssize_t (*)(int, const void*, size_t)>("write");
    static const auto real_open = Real<int (*)(const char*, int, ...)>("open");
    const int fd = real_open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (real_write(fd, text.data(), text.size()) < 0) std::perror("fault shim");
    close(fd);
  }
} count_at_exit;

int OpenWith(const char* real_name, const char* path, int flags, va_list more) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = va_arg(more, mode_t);
  static const auto real_open = Real<int (*)(const char*, int, ...)>("open");
  static const auto real_open64 = Real<int (*)(const char*, int, ...)>("open64");
  if (Fails(kOpen)) return -1;
  return (std::strcmp(real_name, "open") == 0 ? real_open : real_open64)(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int fd = OpenWith("open", path, flags, more);
  va_end(more);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int fd = OpenWith("open64", path, flags, more);
  va_end(more);
  return fd;
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  if (Fails(kRead)) return -1;
  return real(fd, buffer, size);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t at) {
  static const auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (Fails(kPread)) return -1;
  return real(fd, buffer, size, at);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t at) {
  return pread(fd, buffer, size, at);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (Fails(kWrite)) return -1;
  if (Cut(kWrite, size)) {
    real(fd, buffer, size);
    kill(getpid(), SIGKILL);
  }
  return real(fd, buffer, size);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t at) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (Fails(kPwrite)) return -1;
  if (Cut(kPwrite, size)) {
    real(fd, buffer, size, at);
    kill(getpid(), SIGKILL);
  }
  return real(fd, buffer, size, at);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t at) {
  return pwrite(fd, buffer, size, at);
}

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  if (Fails(kFsync)) return -1;
  return real(fd);
}

extern "C" int ftruncate(int fd, off_t size) {
  static const auto real = Real<int (*)(int, off_t)>("ftruncate");
  if (Fails(kFtruncate)) return -1;
  return real(fd, size);
}

extern "C" int ftruncate64(int fd, off_t size) { return ftruncate(fd, size); }

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto real = Real<int (*)(int, mode_t)>("fchmod");
  if (Fails(kFchmod)) return -1;
  return real(fd, mode);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  if (Fails(kRename)) return -1;
  return real(from, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  if (Fails(kRename)) return -1;
  return real(from_dir, from, to_dir, to, flags);
}

extern "C" int link(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("link");
  if (Fails(kLink)) return -1;
  return real(from, to);
}

// The descriptor is released whatever close answers, as the system does.
extern "C" int close(int fd) {
  static const auto real = Real<int (*)(int)>("close");
  const bool fails = Fails(kClose);
  const int error = errno;
  const int closed = real(fd);
  if (!fails) return closed;
  errno = error;
  return -1;
}
