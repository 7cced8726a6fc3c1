#include "host/files/pictures_dir.h"

#include <cstdio>
#include <ctime>

namespace host {
std::filesystem::path CaptureName(const std::filesystem::path& dir, const std::string& extension,
                                  std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stem[64];
  std::snprintf(stem, sizeof stem, "desk16-%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::filesystem::path name = dir / (std::string(stem) + extension);
  std::error_code code;
  // A name that holds anything, a link that leads nowhere too, is passed over: a capture is a
  // new file, and a link planted under the next name is never written through.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, code)); ++n) {
    name = dir / (std::string(stem) + "-" + std::to_string(n) + extension);
  }
  return name;
}

}  // namespace host
