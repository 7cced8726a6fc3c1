// Where the window puts screenshots and films, and what it and the page call them.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace host {

// The user's pictures directory, found as xdg-user-dir finds it, the first of these that is a
// directory: XDG_PICTURES_DIR; the XDG_PICTURES_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs
// (else ~/.config/user-dirs.dirs), where the desktop keeps it in the user's language
// (~/Bilder); ~/Pictures; the home directory; else `fallback` (the directory desk16 was
// started in). On Windows, the Pictures known folder, else `fallback`.
std::filesystem::path PicturesDirectory(const std::filesystem::path& fallback);

// The directory a user-dirs.dirs text gives for `name` (XDG_PICTURES_DIR), by the file's own
// rule: a line NAME="$HOME/dir" or NAME="/dir", backslash escaping the next character; the last
// such line counts. Nothing when no line gives one.
std::optional<std::filesystem::path> UserDir(std::string_view text, std::string_view name,
                                             const std::filesystem::path& home);

// "desk16-YYYYMMDD-HHMMSS", a capture's name but for its extension, for the time `at` (its
// hundredths left out): the window's screenshots and films, the page's downloads.
std::string CaptureStem(const platform::ClockReading& at);

// CaptureStem's "desk16-YYYYMMDD-HHMMSS.EXT" in `dir` for the local time `when`; "-2", "-3", ... before the
// extension when that name is taken.
std::filesystem::path CaptureName(const std::filesystem::path& dir, const std::string& extension,
                                  std::chrono::system_clock::time_point when);

}  // namespace host
