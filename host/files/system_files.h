// The few calls to the operating system that Desk16's own files are made with: names looked at
// without following a link, new files made beside a target under a name no one else holds,
// writes at a place, and files opened for reading without ever waiting on a FIFO or a device.
// Every call gives the system's reason in `error` when it fails. The POSIX forms are in
// system_files_posix.cpp; another system provides the same calls in a file of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace host::files {

using Handle = int;
constexpr Handle kNoHandle = -1;

// What a name holds, the name itself looked at (a link is not followed).
enum class Holds { kNothing, kFile, kLink, kDirectory, kSpecial };

struct NameInfo {
  Holds holds = Holds::kNothing;
  unsigned mode = 0;  // the permission bits
  std::uint64_t device = 0, inode = 0;
};

// False only when the name cannot be looked at; a missing name is kNothing.
bool LookAt(const std::filesystem::path& path, NameInfo& info, std::string& error);

// Opens a regular file to read. A link is followed only when `follow_links`; a FIFO, a device or
// a directory is refused at once ("it is not a regular file ..."), never waited on.
Handle OpenToRead(const std::filesystem::path& path, bool follow_links, std::string& error);

// Up to `size` bytes at `at`: false on a failure; `got` short only at the file's end.
bool ReadAt(Handle file, std::int64_t at, char* bytes, std::size_t size, std::size_t& got,
            std::string& error);
// The next bytes, as ReadAt.
bool ReadOn(Handle file, char* bytes, std::size_t size, std::size_t& got, std::string& error);

// A new empty file beside `target`, ".NAME.PID-N.tmp", made where no name was (never through a
// link); `temporary` is its name.
Handle CreateBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                    std::string& error);

// The name CreateBeside tries next beside `target` for the run `pid`: ".NAME.PID-N.tmp", N
// counting up through the run.
std::filesystem::path TemporaryName(const std::filesystem::path& target, long pid);
// Whether `name` is one CreateBeside made for some file in its directory.
bool IsTemporaryName(std::string_view name, long& pid);

// Removes the files CreateBeside left in `dir` for runs that are no longer alive (a kill, a
// power cut): regular files of this user only, never a link.
void RemoveLeftovers(const std::filesystem::path& dir);

bool WriteAt(Handle file, std::int64_t at, std::string_view bytes, std::string& error);
bool Truncate(Handle file, std::int64_t size, std::string& error);
bool Sync(Handle file, std::string& error);
bool SetMode(Handle file, unsigned mode, std::string& error);
bool Close(Handle file, std::string& error);
void CloseQuietly(Handle file);

// Puts the file named `from` at `to` in one step. With `replace`, whatever `to` names is
// replaced (a link by the file, never followed); without it, a name that exists by then is left
// alone and the call fails with "File exists".
bool Rename(const std::filesystem::path& from, const std::filesystem::path& to, bool replace,
            std::string& error);
void Remove(const std::filesystem::path& path);

// Whether `path` names the open `file` (not some other file put in its place since).
bool StillNamed(Handle file, const std::filesystem::path& path);

// The system's message for its error number.
std::string Reason(int error_number);

}  // namespace host::files
