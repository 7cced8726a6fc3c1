#include "host/files/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

KeptFile::~KeptFile() { Close(); }

void KeptFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool KeptFile::Open(const std::filesystem::path& path, std::string_view signature,
                    std::string& error) {
  Close();
  failed_ = false;
  end_ = 0;
  tail_.clear();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat about {};
  if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return false;
  }
  if (about.st_size > 0) {
    std::string head(signature.size(), '\0');
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    if (got != static_cast<ssize_t>(head.size()) || head != signature) {
      error = "it exists and is not one of desk16's; not replaced";
      ::close(fd);
      return false;
    }
  }
  if (::ftruncate(fd, 0) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool KeptFile::WriteAt(off_t at, std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::pwrite(fd_, bytes.data(), bytes.size(), at);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = wrote < 0 ? std::strerror(errno) : "nothing could be written";
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    at += wrote;
  }
  return true;
}

bool KeptFile::Append(std::string_view piece, std::string_view tail, std::string& error) {
  if (fd_ < 0 || failed_) {
    error = "the file is no longer being written";
    return false;
  }
  std::string bytes;
  bytes.reserve(piece.size() + tail.size());
  bytes.append(piece).append(tail);
  if (WriteAt(end_, bytes, error)) {
    end_ += static_cast<off_t>(piece.size());
    tail_ = tail;
    return true;
  }
  // Back to the file as it was: the old tail over whatever part of the piece got written (those
  // bytes are on the disk already, so this needs no new space), and nothing after it.
  failed_ = true;
  std::string ignored;
  WriteAt(end_, tail_, ignored);
  if (::ftruncate(fd_, end_ + static_cast<off_t>(tail_.size())) != 0) {
    error += "; the file may end in a partial piece";
  }
  return false;
}

}  // namespace host
