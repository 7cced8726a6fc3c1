#include "host/files/shot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool Failed(std::string& error) {
  error = std::strerror(errno);
  return false;
}

enum class Holds { kPng, kOther, kUnreadable };

// Whether the regular file at `path` begins with the PNG signature (kUnreadable with errno set
// when it cannot be read). Opened without following a link and without waiting, so that a name
// swapped for a FIFO cannot hold the program.
Holds HeldIn(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Holds::kUnreadable;
  std::array<unsigned char, kPngSignature.size()> head{};
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return Holds::kUnreadable;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return got == head.size() && head == kPngSignature ? Holds::kPng : Holds::kOther;
}

// Whether a shot may be written at `path`; `mode` is what the new file should have.
bool MayWrite(const std::filesystem::path& path, mode_t& mode, std::string& error) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;  // a new name; a missing directory fails at the creation
    return Failed(error);
  }
  if (S_ISDIR(info.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    error = "it is a symbolic link; a shot replaces only an earlier shot";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "it is not a regular file; a shot replaces only an earlier shot";
    return false;
  }
  const Holds held = HeldIn(path);
  if (held == Holds::kUnreadable) return Failed(error);
  if (held == Holds::kOther) {
    error = "it is a file that is not a PNG picture; a shot replaces only an earlier shot";
    return false;
  }
  mode = info.st_mode & 07777;
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file beside `path`, named after it: ".NAME.PID-N.tmp".
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path;
    temporary.replace_filename("." + path.filename().string() + "." + std::to_string(getpid()) +
                               "-" + std::to_string(counter++) + ".tmp");
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool WriteShotFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  mode_t mode = 0;
  if (!MayWrite(path, mode, error)) return false;
  std::filesystem::path temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) return Failed(error);
  bool written = WriteAll(fd, bytes) && (mode == 0 || fchmod(fd, mode) == 0) && fsync(fd) == 0;
  if (!written) Failed(error);
  if (close(fd) != 0 && written) written = Failed(error);
  if (written && rename(temporary.c_str(), path.c_str()) != 0) written = Failed(error);
  if (!written) unlink(temporary.c_str());
  return written;
}

}  // namespace host
