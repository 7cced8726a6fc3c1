#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/machine.h"

namespace platform {
namespace {

// The failure that opening `name` for reading meets, or nullptr when it can be opened. Only a
// regular file is read: a directory, a device or a pipe is refused like a directory, so that
// opening never waits for a writer and reading never runs on without end.
const char* OpenFailure(const std::filesystem::path& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(name, error);
  if (error == std::errc::permission_denied) return "Permission denied";
  if (status.type() == fs::file_type::not_found || error) {
    const fs::path parent = name.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, error)) return "Path not found";
    return "File not found";
  }
  if (status.type() != fs::file_type::regular) return "Path/File access error";
  return nullptr;
}

// The whole file, or false when it cannot be read. A file too big to hold is "Out of memory".
// Plain POSIX reads: an ifstream would pull the whole locale library into the web page's program.
bool ReadWhole(const std::filesystem::path& path, std::string_view name, std::string& contents) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool whole = true;
  try {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
      const auto size = static_cast<std::uintmax_t>(info.st_size);
      if (size > contents.max_size()) throw std::length_error("file larger than memory");
      contents.reserve(static_cast<std::size_t>(size));
    }
    char block[8192];
    for (;;) {
      const ssize_t got = ::read(fd, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        whole = got == 0;
        break;
      }
      contents.append(block, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    ::close(fd);
    Fail("Out of memory", name);
  } catch (const std::length_error&) {
    ::close(fd);
    Fail("Out of memory", name);
  }
  ::close(fd);
  return whole;
}

}  // namespace

void Files::Reset() {
  for (Channel& each : channels_) each = Channel{};
}

bool Files::is_open(int channel) const {
  return channel >= 1 && channel <= kChannels && channels_[channel - 1].open;
}

Files::Channel& Files::channel(int number) { return channels_[number - 1]; }

void Files::Open(std::string_view name, int number) {
  if (number < 1 || number > kChannels) Fail("Bad file number", name);
  if (is_open(number)) Fail("File already open", name);
  const std::filesystem::path path{std::string(name)};
  if (const char* failure = OpenFailure(path)) Fail(failure, name);
  std::string contents;
  if (!ReadWhole(path, name, contents)) Fail("Permission denied", name);
  Channel& opened = channel(number);
  opened.reader = NumberReader(std::string(name), std::move(contents));
  opened.open = true;
}

std::int16_t Files::Read(int number) {
  if (!is_open(number)) Fail("Bad file number", "channel " + std::to_string(number));
  return channel(number).reader.Next();
}

void Files::Close(int number) {
  if (is_open(number)) channel(number) = Channel{};
}

}  // namespace platform
