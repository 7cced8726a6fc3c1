// The user's pictures directory on POSIX systems (pictures_dir.h), found as xdg-user-dir finds
// it.
#include <cstdlib>
#include <string>

#include "host/files/kept_file.h"
#include "host/files/pictures_dir.h"

namespace host {
namespace {

// No user-dirs.dirs is longer than this; a longer file is read no further.
constexpr std::size_t kLongestUserDirs = 1 << 16;

bool IsDirectory(const std::filesystem::path& path) {
  std::error_code code;
  return !path.empty() && std::filesystem::is_directory(path, code);
}

std::filesystem::path Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::filesystem::path(value)
                                             : std::filesystem::path();
}

// The file's text, read without waiting on a FIFO or a device: "" for anything but a regular
// file that can be read.
std::string ReadSmallFile(const std::filesystem::path& path) {
  std::string text, error;
  return ReadFileStart(path, kLongestUserDirs, text, error) ? text : "";
}

}  // namespace

std::filesystem::path PicturesDirectory(const std::filesystem::path& fallback) {
  const std::filesystem::path named = Environment("XDG_PICTURES_DIR");
  if (IsDirectory(named)) return named;
  const std::filesystem::path home = Environment("HOME");
  std::filesystem::path config = Environment("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home / ".config";
  if (!config.empty()) {
    const std::optional<std::filesystem::path> kept =
        UserDir(ReadSmallFile(config / "user-dirs.dirs"), "XDG_PICTURES_DIR", home);
    if (kept && IsDirectory(*kept)) return *kept;
  }
  if (!home.empty() && IsDirectory(home / "Pictures")) return home / "Pictures";
  if (IsDirectory(home)) return home;
  return fallback;
}

}  // namespace host
