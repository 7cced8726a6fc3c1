// What system_files.h does alike on every system: a name looked at, reads and writes at a place
// (through lstat, pread and pwrite, which the Windows build gives in host/system/windows/posix.h)
// and the temporary files' names, made and read back.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "host/files/system_files.h"

namespace host::files {
namespace {

// Reads errno, so it must come straight after the failed call, before anything else can change it.
bool Failed(std::string& error) {
  error = Reason(errno);
  return false;
}

Holds HoldsOf(unsigned mode) {
  if (S_ISREG(mode)) return Holds::kFile;
  if (S_ISLNK(mode)) return Holds::kLink;
  if (S_ISDIR(mode)) return Holds::kDirectory;
  return Holds::kSpecial;
}

}  // namespace

bool LookAt(const std::filesystem::path& path, NameInfo& info, std::string& error) {
  struct stat about {};
  info = {};
  if (lstat(path.c_str(), &about) != 0) {
    // Only a missing name counts as success, with `info` left at kNothing; an unreadable directory
    // on the way, say, is a failure.
    if (errno == ENOENT) return true;
    return Failed(error);
  }
  info.holds = HoldsOf(about.st_mode);
  // Keeps the set-user-ID, set-group-ID and sticky bits along with the permissions, and drops the
  // file type.
  info.mode = about.st_mode & 07777;
  info.device = about.st_dev;
  info.inode = about.st_ino;
  return true;
}

// pread leaves the handle's own position alone, so this does not disturb a ReadOn sequence; short
// reads are continued from `got`.
bool ReadAt(Handle file, std::int64_t at, char* bytes, std::size_t size, std::size_t& got,
            std::string& error) {
  got = 0;
  while (got < size) {
    const ssize_t n = pread(file, bytes + got, size - got, static_cast<off_t>(at) + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(error);
    // The file's end is no failure: the caller sees true with `got` below `size`.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadOn(Handle file, char* bytes, std::size_t size, std::size_t& got, std::string& error) {
  got = 0;
  while (got < size) {
    const ssize_t n = read(file, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(error);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A failure part way leaves the bytes already written in the file; undoing them is up to the
// caller.
bool WriteAt(Handle file, std::int64_t at, std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t wrote = pwrite(file, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes is taken as a failure, since retrying it could loop forever.
    if (wrote <= 0) {
      error = wrote < 0 ? Reason(errno) : "nothing could be written";
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    at += wrote;
  }
  return true;
}

std::filesystem::path TemporaryName(const std::filesystem::path& target, long pid) {
  // Atomic, so that threads of one run never draw the same number.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temporary = target;
  // For shots/a.png, pid 41 and count 0 this gives shots/.a.png.41-0.tmp, in the target's own
  // directory so that a rename stays on one file system.
  temporary.replace_filename("." + target.filename().string() + "." + std::to_string(pid) + "-" +
                             std::to_string(counter++) + ".tmp");
  return temporary;
}

bool IsTemporaryName(std::string_view name, long& pid) {
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() < 8 || name[0] != '.' || !name.ends_with(kEnd)) return false;
  name.remove_suffix(kEnd.size());
  // Searched from the right because NAME may itself hold dots and dashes: ".a-b.png.41-0" splits
  // into "41" and "0". A dot below index 2 would leave NAME empty.
  const std::size_t dash = name.rfind('-');
  const std::size_t dot = name.rfind('.', dash);
  if (dash == std::string_view::npos || dot == std::string_view::npos || dot < 2) return false;
  const std::string_view number = name.substr(dot + 1, dash - dot - 1);
  const std::string_view count = name.substr(dash + 1);
  auto digits = [](std::string_view s) {
    return !s.empty() && s.size() < 19 && s.find_first_not_of("0123456789") == s.npos;
  };
  if (!digits(number) || !digits(count)) return false;
  pid = std::stol(std::string(number));
  // Zero is refused because kill() takes it as the caller's process group, not as one process.
  return pid > 0;
}

}  // namespace host::files
