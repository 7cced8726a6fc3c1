// What system_files.h does alike on every system: a name looked at (through lstat, which the
// Windows build gives in host/system/windows/posix.h) and the temporary files' names.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "host/files/system_files.h"

namespace host::files {
namespace {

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
    if (errno == ENOENT) return true;
    error = Reason(errno);
    return false;
  }
  info.holds = HoldsOf(about.st_mode);
  info.mode = about.st_mode & 07777;
  info.device = about.st_dev;
  info.inode = about.st_ino;
  return true;
}

bool IsTemporaryName(std::string_view name, long& pid) {
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() < 8 || name[0] != '.' || !name.ends_with(kEnd)) return false;
  name.remove_suffix(kEnd.size());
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
  return pid > 0;
}

}  // namespace host::files
