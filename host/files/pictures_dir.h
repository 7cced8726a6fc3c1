// Where the window puts screenshots and films, and what it calls them.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace host {

// The user's pictures directory: XDG_PICTURES_DIR when it names a directory, else ~/Pictures
// when there is one, else `fallback` (the directory desk16 was started in).
std::filesystem::path PicturesDirectory(const std::filesystem::path& fallback);

// "desk16-YYYYMMDD-HHMMSS.EXT" in `dir` for the local time `when`; "-2", "-3", ... before the
// extension when that name is taken.
std::filesystem::path CaptureName(const std::filesystem::path& dir, const std::string& extension,
                                  std::chrono::system_clock::time_point when);

}  // namespace host
