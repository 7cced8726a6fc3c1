// Where the program and its data are, on POSIX systems (data_dir.h).
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "host/files/data_dir.h"

namespace host {

namespace fs = std::filesystem;

std::vector<fs::path> DataDirCandidates(const fs::path& executable) {
  if (executable.empty()) return {};
  fs::path bin = executable.parent_path();
  return {(bin / ".." / "share" / "desk16").lexically_normal(),
          (bin / "desk16-data").lexically_normal()};
}

fs::path RunningExecutable(const char* argv0) {
  std::error_code code;
  fs::path self = fs::read_symlink("/proc/self/exe", code);
  if (!code && self.is_absolute()) return self;
  std::string_view name = argv0 == nullptr ? "" : argv0;
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos) return fs::absolute(fs::path(name), code);
  // Started by name alone: the first directory of PATH that holds an executable of that name.
  const char* path = std::getenv("PATH");
  std::string_view dirs = path == nullptr ? "" : path;
  while (!dirs.empty()) {
    std::size_t end = dirs.find(':');
    fs::path candidate = fs::path(dirs.substr(0, end)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return fs::absolute(candidate, code);
    dirs = end == std::string_view::npos ? std::string_view() : dirs.substr(end + 1);
  }
  return {};
}

}  // namespace host
