// The Windows form of system_files.h. A Handle is a runtime descriptor over a Win32 handle
// opened with every kind of sharing, delete included, so that a file being written can be put
// in its place by a rename while it stays open, as on POSIX. A reason is the system's own words
// ("The system cannot find the file specified"), as other Windows programs give it.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "host/files/system_files.h"
#include "host/system/windows/text.h"

namespace host::files {
namespace {

bool Failed(std::string& error) {
  error = Reason(errno);
  return false;
}

bool FailedWin32(std::string& error) {
  error = host::system::Reason(GetLastError());
  return false;
}

std::string NotRegular(unsigned mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  return "it is a device or a pipe, not a regular file";
}

// A descriptor over a new Win32 handle; kNoHandle with the reason when it cannot be made.
Handle Opened(const std::filesystem::path& path, DWORD access, DWORD disposition, DWORD flags,
              std::string& error) {
  HANDLE file = CreateFileW(path.c_str(), access,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailedWin32(error), kNoHandle;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return Failed(error), kNoHandle;
  }
  return fd;
}

// Whether the run that made a temporary file may still be writing it: only a process known to
// be gone is not.
bool Alive(long pid) {
  if (static_cast<DWORD>(pid) == GetCurrentProcessId()) return true;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// The Win32 error whose words say what an error number says.
DWORD Win32ErrorOf(int error_number) {
  switch (error_number) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EIO: return ERROR_GEN_FAILURE;
    default: return 0;
  }
}

}  // namespace

std::string Reason(int error_number) {
  if (error_number == EISDIR) return "it is a folder, not a file";
  const DWORD win32 = Win32ErrorOf(error_number);
  return win32 != 0 ? host::system::Reason(win32) : std::strerror(error_number);
}

Handle OpenToRead(const std::filesystem::path& path, bool follow_links, std::string& error) {
  struct stat about {};
  if ((follow_links ? stat(path.c_str(), &about) : lstat(path.c_str(), &about)) != 0) {
    return Failed(error), kNoHandle;
  }
  if (S_ISLNK(about.st_mode)) {
    error = "it is a symbolic link";
    return kNoHandle;
  }
  if (!S_ISREG(about.st_mode)) {
    error = NotRegular(about.st_mode);
    return kNoHandle;
  }
  const Handle fd = Opened(path, GENERIC_READ, OPEN_EXISTING,
                           follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT, error);
  if (fd == kNoHandle) return kNoHandle;
  if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
    error = S_ISREG(about.st_mode) ? Reason(errno) : NotRegular(about.st_mode);
    _close(fd);
    return kNoHandle;
  }
  return fd;
}

Handle CreateBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                    std::string& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(target, static_cast<long>(GetCurrentProcessId()));
    const Handle fd = Opened(temporary, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, 0, error);
    if (fd != kNoHandle) return fd;
    if (GetLastError() != ERROR_FILE_EXISTS) return kNoHandle;
  }
  return kNoHandle;
}

void RemoveLeftovers(const std::filesystem::path& dir) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> cleaned;
  std::error_code code;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!cleaned.insert(std::filesystem::absolute(dir, code)).second) return;
  }
  for (const auto& entry :
       std::filesystem::directory_iterator(dir.empty() ? "." : dir, code)) {
    long pid = 0;
    if (!IsTemporaryName(entry.path().filename().string(), pid) || Alive(pid)) continue;
    struct stat about {};
    if (lstat(entry.path().c_str(), &about) == 0 && S_ISREG(about.st_mode)) {
      DeleteFileW(entry.path().c_str());
    }
  }
}

bool Truncate(Handle file, std::int64_t size, std::string& error) {
  const errno_t failure = _chsize_s(file, size);
  if (failure == 0) return true;
  error = Reason(failure);
  return false;
}

bool Sync(Handle file, std::string& error) { return fsync(file) == 0 || Failed(error); }

bool SetMode(Handle, unsigned, std::string&) { return true; }

bool Close(Handle file, std::string& error) { return _close(file) == 0 || Failed(error); }

void CloseQuietly(Handle file) {
  if (file != kNoHandle) _close(file);
}

bool Rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace,
            std::string& error) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
  if (!replace && GetLastError() == ERROR_ALREADY_EXISTS) {
    error = Reason(EEXIST);
    return false;
  }
  return FailedWin32(error);
}

void Remove(const std::filesystem::path& path) { DeleteFileW(path.c_str()); }

// The file's index on its volume says which file it is. The volume is compared only when both
// are known: Wine reports none (0) for a file renamed while open.
bool StillNamed(Handle file, const std::filesystem::path& path) {
  struct stat open_file {}, named {};
  if (fstat(file, &open_file) != 0 || lstat(path.c_str(), &named) != 0) return false;
  const bool same_volume =
      open_file.st_dev == named.st_dev || open_file.st_dev == 0 || named.st_dev == 0;
  return same_volume && open_file.st_ino == named.st_ino;
}

}  // namespace host::files
