#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "host/files/system_files.h"

namespace host::files {
namespace {

bool Failed(std::string& error) {
  error = Reason(errno);
  return false;
}

// Why a file that is not regular is not read, in the user's terms.
std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return Reason(EISDIR);
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// Whether the run that made a temporary file may still be writing it: only a process that is
// known to be gone is not.
bool Alive(long pid) {
  if (pid == getpid()) return true;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string Reason(int error_number) { return std::strerror(error_number); }

Handle OpenToRead(const std::filesystem::path& path, bool follow_links, std::string& error) {
  struct stat about {};
  // Looked at first, so that not even the opening of a device happens.
  if ((follow_links ? stat(path.c_str(), &about) : lstat(path.c_str(), &about)) != 0) {
    return Failed(error), kNoHandle;
  }
  if (S_ISLNK(about.st_mode)) {
    error = "it is a symbolic link";
    return kNoHandle;
  }
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
  const int fd = open(path.c_str(), flags);
  if (fd < 0) return Failed(error), kNoHandle;
  // And again as opened, in case the name was swapped in between.
  if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
    error = S_ISREG(about.st_mode) ? Reason(errno) : NotRegular(about.st_mode);
    close(fd);
    return kNoHandle;
  }
  return fd;
}

Handle CreateBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                    std::string& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(target, getpid());
    const int fd =
        open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  return Failed(error), kNoHandle;
}

void RemoveLeftovers(const std::filesystem::path& dir) {
  // Once a directory for each run: a run's own temporary files are never among them.
  static std::mutex mutex;
  static std::set<std::filesystem::path> cleaned;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    std::error_code code;
    if (!cleaned.insert(std::filesystem::absolute(dir, code)).second) return;
  }
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  const int at = dirfd(listing);
  while (const dirent* entry = readdir(listing)) {
    long pid = 0;
    if (!IsTemporaryName(entry->d_name, pid) || Alive(pid)) continue;
    struct stat about {};
    if (fstatat(at, entry->d_name, &about, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(about.st_mode) && about.st_uid == geteuid()) unlinkat(at, entry->d_name, 0);
  }
  closedir(listing);
}

bool Truncate(Handle file, std::int64_t size, std::string& error) {
  return ftruncate(file, static_cast<off_t>(size)) == 0 || Failed(error);
}

bool Sync(Handle file, std::string& error) { return fsync(file) == 0 || Failed(error); }

bool SetMode(Handle file, unsigned mode, std::string& error) {
  return fchmod(file, static_cast<mode_t>(mode)) == 0 || Failed(error);
}

bool Close(Handle file, std::string& error) { return close(file) == 0 || Failed(error); }

void CloseQuietly(Handle file) {
  if (file != kNoHandle) close(file);
}

bool Rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace,
            std::string& error) {
  if (replace) return rename(from.c_str(), to.c_str()) == 0 || Failed(error);
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return Failed(error);
#endif
  // A file system without the flag: a second name that cannot replace anything, then the first
  // removed.
  if (link(from.c_str(), to.c_str()) != 0) return Failed(error);
  unlink(from.c_str());
  return true;
}

void Remove(const std::filesystem::path& path) { unlink(path.c_str()); }

bool StillNamed(Handle file, const std::filesystem::path& path) {
  struct stat open_file {}, named {};
  return fstat(file, &open_file) == 0 && lstat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace host::files
