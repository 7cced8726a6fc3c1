// The POSIX file calls of windows/posix.h, made with the Windows runtime and Win32.
#include <sys/resource.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "host/system/windows/text.h"

namespace {

// The Win32 failures that stand for an errno of their own; any other is EIO.
struct ErrnoFor {
  DWORD error;
  int number;
};
constexpr ErrnoFor kErrnos[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},     {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},       {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_DIRECTORY, ENOENT},          {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},  {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EACCES},      {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILE_EXISTS, EEXIST},        {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},   {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},        {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
};

// errno for the last Win32 failure.
int Fail(DWORD error = GetLastError()) {
  // EIO stands unless a table row matches. The default argument is read at the call, so nothing
  // that may reset the last error can come between the failure and this. The -1 lets callers
  // return the result directly.
  errno = EIO;
  for (const ErrnoFor& known : kErrnos) {
    if (known.error == error) errno = known.number;
  }
  return -1;
}

timespec TimeOf(const LARGE_INTEGER& time) {
  // 100 ns steps since 1601; POSIX counts seconds since 1970.
  constexpr long long kTo1970 = 116444736000000000LL;
  // A time 15000000 steps past the 1970 mark gives 1 second and 5000000 steps left, which is
  // 500000000 ns.
  const long long since = time.QuadPart - kTo1970;
  return {static_cast<time_t>(since / 10000000), static_cast<long>(since % 10000000) * 100};
}

int StatOf(HANDLE file, struct desk16_stat* info, bool link) {
  BY_HANDLE_FILE_INFORMATION about{};
  FILE_BASIC_INFO times{};
  // Two queries are needed: the first gives the size, volume and file index but no change time,
  // which only the second has.
  if (!GetFileInformationByHandle(file, &about) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    return Fail();
  }
  *info = {};
  info->st_dev = about.dwVolumeSerialNumber;
  info->st_ino =
      (static_cast<unsigned long long>(about.nFileIndexHigh) << 32) | about.nFileIndexLow;
  info->st_size = (static_cast<long long>(about.nFileSizeHigh) << 32) | about.nFileSizeLow;
  const DWORD attributes = about.dwFileAttributes;
  // The permission bits come from the read-only attribute alone; access control lists are not
  // consulted.
  unsigned mode = attributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
  // Tested before the directory attribute, because a link to a directory carries both.
  if (link && attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    mode |= S_IFLNK;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // The search bits make 0666 into 0777, and a read-only directory's 0444 into 0555.
    mode |= S_IFDIR | 0111;
  } else {
    mode |= GetFileType(file) == FILE_TYPE_DISK ? S_IFREG : S_IFCHR;
  }
  info->st_mode = mode;
  info->st_atim = TimeOf(times.LastAccessTime);
  info->st_mtim = TimeOf(times.LastWriteTime);
  info->st_ctim = TimeOf(times.ChangeTime);
  return 0;
}

int StatNamed(const wchar_t* name, struct desk16_stat* info, bool link) {
  // CreateFileW opens a directory only with backup semantics. The reparse flag opens a link itself
  // instead of following it to its target.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE file = CreateFileW(name, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail();
  const int result = StatOf(file, info, link);
  // Closing the handle may change the last error, so StatOf's is put back afterwards.
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return result;
}

// A descriptor that is not open gives INVALID_HANDLE_VALUE, which desk16_fstat tests for.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

int desk16_stat(const wchar_t* name, struct desk16_stat* info) {
  return StatNamed(name, info, false);
}
int desk16_stat(const char* utf8_name, struct desk16_stat* info) {
  return StatNamed(host::system::Wide(utf8_name).c_str(), info, false);
}
int lstat(const wchar_t* name, struct desk16_stat* info) { return StatNamed(name, info, true); }
int desk16_fstat(int fd, struct desk16_stat* info) {
  HANDLE file = HandleOf(fd);
  if (file == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  return StatOf(file, info, false);
}

int open(const wchar_t* name, int flags, int mode) {
  // Binary mode keeps the runtime from translating line ends. Of `mode` only the owner's write bit
  // counts, and only when a file is created: 0600 makes a writable file, 0444 a read-only one.
  return _wopen(name, flags | _O_BINARY, mode & 0200 ? _S_IREAD | _S_IWRITE : _S_IREAD);
}

// The runtime's call knows no execute check and rejects that bit, so asking for X_OK alone only
// asks whether the name exists.
int access(const wchar_t* name, int mode) { return _waccess(name, mode & ~X_OK); }

int rename(const wchar_t* from, const wchar_t* to) {
  // Without the replace flag the move would fail when `to` exists, where POSIX rename replaces it.
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : Fail();
}

int unlink(const wchar_t* name) { return _wunlink(name); }

namespace {
// A read or write at `at`, leaving the descriptor's own position alone as POSIX does.
ssize_t Positioned(int fd, void* bytes, size_t size, off_t at, bool write) {
  // The offset travels in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<unsigned long long>(at) & 0xFFFFFFFF);
  where.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(at) >> 32);
  // Win32 counts bytes in a DWORD, so one call moves at most 1 GiB; a caller with more must go on
  // from the count returned.
  const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD done = 0;
  const BOOL ok = write ? WriteFile(HandleOf(fd), bytes, ask, &done, &where)
                        : ReadFile(HandleOf(fd), bytes, ask, &done, &where);
  // A positioned read at or past the end fails with this error, where POSIX returns 0 bytes.
  if (!ok && GetLastError() == ERROR_HANDLE_EOF) return 0;
  if (!ok) return Fail();
  return static_cast<ssize_t>(done);
}
}  // namespace

ssize_t pread(int fd, void* bytes, size_t size, off_t at) {
  return Positioned(fd, bytes, size, at, false);
}
ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at) {
  // The cast only fits the shared signature: with `write` true the bytes go to WriteFile, which
  // does not change them.
  return Positioned(fd, const_cast<void*>(bytes), size, at, true);
}

int fsync(int fd) { return FlushFileBuffers(HandleOf(fd)) ? 0 : Fail(); }

int fchmod(int, unsigned) { return 0; }

int getrusage(int, rusage* usage) {
  FILETIME created, ended, kernel, user;
  // The first argument is ignored: the times are always this process's own, and only the two time
  // fields of `usage` are set.
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return Fail();
  auto to_timeval = [](const FILETIME& time) {
    const unsigned long long steps =
        (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // 12345678 steps of 100 ns become 1 second and 234567 microseconds.
    return timeval{static_cast<long>(steps / 10000000), static_cast<long>(steps % 10000000 / 10)};
  };
  usage->ru_utime = to_timeval(user);
  usage->ru_stime = to_timeval(kernel);
  return 0;
}
