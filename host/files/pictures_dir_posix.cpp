// The user's pictures directory on POSIX systems (pictures_dir.h).
#include <cstdlib>

#include "host/files/pictures_dir.h"

namespace host {
namespace {

bool IsDirectory(const std::filesystem::path& path) {
  std::error_code code;
  return std::filesystem::is_directory(path, code);
}

}  // namespace

std::filesystem::path PicturesDirectory(const std::filesystem::path& fallback) {
  const char* xdg = std::getenv("XDG_PICTURES_DIR");
  if (xdg != nullptr && *xdg != '\0' && IsDirectory(xdg)) return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && IsDirectory(std::filesystem::path(home) / "Pictures")) {
    return std::filesystem::path(home) / "Pictures";
  }
  return fallback;
}

}  // namespace host
