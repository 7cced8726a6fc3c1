// Where the program and its data are, on Windows (data_dir.h): the data folder beside the
// program, as the zip and the installer lay it out, or a build tree's desk16-data link.
#include <windows.h>

#include <string>

#include "host/files/data_dir.h"

namespace host {

namespace fs = std::filesystem;

std::vector<fs::path> DataDirCandidates(const fs::path& executable) {
  if (executable.empty()) return {};
  const fs::path folder = executable.parent_path();
  return {(folder / "data").lexically_normal(), (folder / "desk16-data").lexically_normal()};
}

fs::path RunningExecutable(const char*) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) return {};
    if (size < name.size()) {
      name.resize(size);
      return fs::path(name);
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace host
