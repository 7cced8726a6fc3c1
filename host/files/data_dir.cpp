/*
 * Picks the first existing directory among the candidates for the icon files, and words the list
 * of those tried for a message.
 */
#include "host/files/data_dir.h"

#include <system_error>

namespace host {

namespace fs = std::filesystem;

std::optional<fs::path> FindDataDir(const fs::path& executable, std::vector<fs::path>& tried) {
  tried = DataDirCandidates(executable);
  for (const fs::path& dir : tried) {
    // With a code, a path that cannot be looked at counts as no directory instead of throwing.
    std::error_code code;
    if (fs::is_directory(dir, code)) return dir;
  }
  return std::nullopt;
}

std::string TriedList(const std::vector<fs::path>& tried) {
  if (tried.empty()) return "could not tell where desk16 is";
  std::string list = "tried";
  for (std::size_t i = 0; i < tried.size(); ++i) {
    // Two give "tried A and B", three "tried A, B and C".
    list += i == 0 ? " " : (i + 1 == tried.size() ? " and " : ", ");
    list += tried[i].string();
  }
  return list;
}

}  // namespace host
