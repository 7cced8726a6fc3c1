// A fault of the system around the program, injected: loaded with LD_PRELOAD, this makes the
// program's Nth call of read() or write() fail with a chosen error, the way a failing disk or a
// full one answers. The program's own calls go through here; the C library's buffered streams
// (standard error) do not, so the program can still report what happened.
//
//   DESK16_FAULT_CALL=read|write   which call to fail
//   DESK16_FAULT_AT=N              the Nth such call fails (from 1); 0 or unset: none
//   DESK16_FAULT_ERRNO=E           with this error number
//   DESK16_FAULT_COUNT_TO=FILE     at exit, write "read R write W" (the calls made) to FILE
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);
using WriteCall = ssize_t (*)(int, const void*, size_t);

std::atomic<long> reads{0}, writes{0};

long Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

// Whether this call, the `count`th of `call`, is the one to fail; errno is then set.
bool Fails(const char* call, long count) {
  const char* chosen = std::getenv("DESK16_FAULT_CALL");
  if (chosen == nullptr || std::strcmp(chosen, call) != 0) return false;
  if (count != Setting("DESK16_FAULT_AT")) return false;
  errno = static_cast<int>(Setting("DESK16_FAULT_ERRNO"));
  return true;
}

struct CountAtExit {
  ~CountAtExit() {
    const char* file = std::getenv("DESK16_FAULT_COUNT_TO");
    if (file == nullptr) return;
    char text[64];
    const int length = std::snprintf(text, sizeof text, "read %ld write %ld\n", reads.load(),
                                     writes.load());
    static const auto real_write = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (real_write(fd, text, static_cast<size_t>(length)) < 0) std::perror("fault shim");
    close(fd);
  }
} count_at_exit;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const auto real = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
  if (Fails("read", ++reads)) return -1;
  return real(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto real = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
  if (Fails("write", ++writes)) return -1;
  return real(fd, buffer, size);
}
