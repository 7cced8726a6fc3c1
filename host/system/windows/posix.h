// The POSIX calls Desk16's files are made with, in Windows terms: this header is put before
// every source file of the Windows build (cmake/mingw-w64.cmake), so the code that opens, reads
// and writes files is the same on both systems. Names are wide (UTF-16) paths, as
// std::filesystem gives them, or UTF-8 text; files are always binary.
//
// What Windows has no form of is left out on purpose and says so here:
//   O_NOFOLLOW, O_NONBLOCK, O_NOCTTY  nothing: a Windows name is never a FIFO or a terminal,
//                                     and a link made without administrator rights is rare;
//   fchmod                            the permission bits have no Windows meaning: it succeeds;
//   SIGXFSZ                           Windows has no such signal: ignoring it does nothing.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#ifdef __cplusplus

#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#define O_NOFOLLOW 0
#define O_NONBLOCK 0
#define O_NOCTTY 0
#define SIGXFSZ 25
#define S_ISLNK(mode) 0
#ifndef ELOOP
#define ELOOP 114
#endif

// What stat() tells of a file, with the fields POSIX has and the Windows runtime's stat lacks
// (the times to the 100 ns Windows keeps, the volume and the file's index as device and inode).
struct desk16_stat {
  unsigned long long st_dev = 0, st_ino = 0;
  unsigned st_mode = 0;
  long long st_size = 0;
  timespec st_atim{}, st_mtim{}, st_ctim{};
};

int desk16_stat(const char* utf8_name, struct desk16_stat* info);
int desk16_stat(const wchar_t* name, struct desk16_stat* info);
int desk16_fstat(int fd, struct desk16_stat* info);
// Windows has links only as reparse points: one is named as a link (S_IFLNK) and not followed.
int lstat(const wchar_t* name, struct desk16_stat* info);
#undef stat
#undef fstat
#define stat desk16_stat
#define fstat desk16_fstat
#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#undef S_ISLNK
#define S_ISLNK(mode) (((mode) & S_IFMT) == S_IFLNK)

// Every file opens in binary mode (posix_windows.cpp sets the runtime's default); a narrow
// name is UTF-8, the program's code page (packaging/windows/desk16.manifest).
int open(const wchar_t* name, int flags, int mode = 0);

int access(const wchar_t* name, int mode);
// Replaces an existing `to` as POSIX rename does (the runtime's rename refuses to).
int rename(const wchar_t* from, const wchar_t* to);
int unlink(const wchar_t* name);

ssize_t pread(int fd, void* bytes, size_t size, off_t at);
ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at);
int fsync(int fd);
int fchmod(int fd, unsigned mode);

// The environment as POSIX sets it (the runtime's own is _putenv_s).
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline std::tm* localtime_r(const std::time_t* when, std::tm* local) {
  return localtime_s(local, when) == 0 ? local : nullptr;
}

#endif  // __cplusplus
