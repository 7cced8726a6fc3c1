#include "host/files/pictures_dir.h"

#include <cstdio>
#include <ctime>

namespace host {
namespace {

// A quoted value: the text between the quotes, a backslash taking the next character as it is;
// nothing when the closing quote is missing or anything but blanks follows it.
std::optional<std::string> Quoted(std::string_view value) {
  if (value.empty() || value[0] != '"') return std::nullopt;
  std::string out;
  std::size_t i = 1;
  for (; i < value.size() && value[i] != '"'; ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  if (i >= value.size()) return std::nullopt;
  if (value.find_first_not_of(" \t", i + 1) != std::string_view::npos) return std::nullopt;
  return out;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::optional<std::filesystem::path> UserDir(std::string_view text, std::string_view name,
                                             const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != '=') {
      continue;
    }
    const std::optional<std::string> value = Quoted(line.substr(name.size() + 1));
    if (!value) continue;
    if (value->rfind("$HOME", 0) == 0 && (value->size() == 5 || (*value)[5] == '/')) {
      if (home.empty()) continue;
      found = home / std::filesystem::path(value->substr(value->size() == 5 ? 5 : 6));
    } else if (!value->empty() && (*value)[0] == '/') {
      found = std::filesystem::path(*value);
    }
  }
  return found;
}

std::string CaptureStem(const platform::ClockReading& at) {
  char stem[64];
  std::snprintf(stem, sizeof stem, "desk16-%04d%02d%02d-%02d%02d%02d", at.year, at.month, at.day,
                at.hour, at.minute, at.second);
  return stem;
}

std::filesystem::path CaptureName(const std::filesystem::path& dir, const std::string& extension,
                                  std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  const std::string stem = CaptureStem({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                        local.tm_hour, local.tm_min, local.tm_sec, 0});
  std::filesystem::path name = dir / (stem + extension);
  std::error_code code;
  // A name that holds anything, a link that leads nowhere too, is passed over: a capture is a
  // new file, and a link planted under the next name is never written through.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, code)); ++n) {
    name = dir / (stem + "-" + std::to_string(n) + extension);
  }
  return name;
}

}  // namespace host
