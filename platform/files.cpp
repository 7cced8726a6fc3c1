#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/machine.h"

namespace platform {
namespace {

// The failure that opening `name` for reading meets, or nullptr when it can be opened, from
// what stat() said of it (`failed` with its error number, or `info`). Only a regular file is
// read: a directory, a device or a pipe is refused like a directory, so that opening never waits
// for a writer and reading never runs on without end.
const char* OpenFailure(const std::string& name, bool failed, int error,
                        const struct stat& info, std::string& detail) {
  namespace fs = std::filesystem;
  if (failed) {
    if (error == EACCES) return "Permission denied";
    if (error == ELOOP) {
      detail += " (a loop of symbolic links)";
      return "Path/File access error";
    }
    std::error_code ignored;
    const fs::path parent = fs::path(name).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ignored)) return "Path not found";
    return "File not found";
  }
  if (!S_ISREG(info.st_mode)) return "Path/File access error";
  return nullptr;
}

// The platform's message for a failure of the system's file calls.
const char* FailureOf(int error) {
  switch (error) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM: return "Permission denied";
    case ENOMEM: return "Out of memory";
    case EMFILE:
    case ENFILE: return "Too many files";
    case EISDIR:
    case ENXIO:
    case ELOOP: return "Path/File access error";
    default: return "Device I/O error";  // EIO, and whatever else the disk answers
  }
}

// The whole file, or the system's error number when it cannot be read. A file too big to hold
// is "Out of memory". Plain POSIX reads: an ifstream would pull the whole locale library into
// the web page's program.
int ReadWhole(const std::filesystem::path& path, std::string_view name, std::string& contents) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int failure = 0;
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
        if (got < 0) failure = errno;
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
  return failure;
}

// A file is kept only once it was last written a while before it was read: a file rewritten
// with the same size within its file system's timestamp step would otherwise look unchanged. A
// file written in the last two seconds (FAT's step) is read afresh at each opening until then.
constexpr std::int64_t kSettledSeconds = 2;
// The desktop opens a handful of small files; anything else is read each time.
constexpr std::size_t kLargestKept = std::size_t{1} << 20;
constexpr std::size_t kMostKept = 32;

FileStamp StampOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          info.st_mtim.tv_sec,
          info.st_mtim.tv_nsec,
          info.st_ctim.tv_sec,
          info.st_ctim.tv_nsec};
}

}  // namespace

void Files::Reset() {
  for (Channel& each : channels_) each = Channel{};
  kept_.clear();
  opens_ = 0;
  disk_reads_ = 0;
  last_opened_.clear();
}

// The file's contents: those kept from an earlier opening while its stamp is the same, else read
// from the disk (and kept when it is settled and small).
std::shared_ptr<NumberText> Files::Contents(const std::string& name, const FileStamp& stamp) {
  const auto kept = kept_.find(name);
  if (kept != kept_.end()) {
    if (kept->second.stamp == stamp) return kept->second.text;
    kept_.erase(kept);
  }
  const std::int64_t now = std::time(nullptr);
  std::string contents;
  if (const int failure = ReadWhole(std::filesystem::path{name}, name, contents)) {
    Fail(FailureOf(failure), name);
  }
  ++disk_reads_;
  const bool keep = stamp.size == contents.size() && contents.size() <= kLargestKept &&
                    stamp.modified_s + kSettledSeconds <= now;
  auto text = std::make_shared<NumberText>(std::move(contents));
  if (keep) {
    if (kept_.size() >= kMostKept) kept_.clear();
    kept_.emplace(name, Kept{stamp, text});
  }
  return text;
}

bool Files::is_open(int channel) const {
  return channel >= 1 && channel <= kChannels && channels_[channel - 1].open;
}

Files::Channel& Files::channel(int number) { return channels_[number - 1]; }

void Files::Open(std::string_view name, int number) {
  if (number < 1 || number > kChannels) Fail("Bad file number", name);
  if (is_open(number)) Fail("File already open", name);
  const std::string file(name);
  // One stat() an opening: what it says both decides whether the file can be opened and tells
  // whether what was kept of it is still what it holds.
  struct stat info;
  const bool failed = ::stat(file.c_str(), &info) != 0;
  if (failed || !S_ISREG(info.st_mode)) {
    const int error = failed ? errno : 0;
    std::string detail(name);
    const char* failure = OpenFailure(file, failed, error, info, detail);  // may add to detail
    Fail(failure, detail);
  }
  // Memory can run out anywhere here, not only while reading: the run ends in the report.
  bool held = true;
  try {
    std::shared_ptr<NumberText> text = Contents(file, StampOf(info));
    Channel& opened = channel(number);
    opened.reader = NumberReader(file, std::move(text));
    opened.name = file;
  } catch (const std::bad_alloc&) {
    held = false;
  }
  if (!held) Fail("Out of memory", name);
  channel(number).open = true;
  last_opened_ = name;
  ++opens_;
}

std::int16_t Files::Read(int number) {
  if (!is_open(number)) Fail("Bad file number", "channel " + std::to_string(number));
  // An item as long as the file (one with no separator) may need more memory than is left.
  Channel& reading = channel(number);
  std::int16_t value = 0;
  bool held = true;
  try {
    value = reading.reader.Next();
  } catch (const std::bad_alloc&) {
    held = false;
  }
  if (!held) Fail("Out of memory", reading.name);
  return value;
}

void Files::Close(int number) {
  if (is_open(number)) channel(number) = Channel{};
}

}  // namespace platform
