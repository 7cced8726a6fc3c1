// The remembered window: its scale, size, place and full screen, kept from one run to the next in
// $XDG_STATE_HOME/desk16/window (else ~/.local/state/desk16/window). Including this header pulls
// in nothing of SDL.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

struct RememberedWindow {
  int scale = 1;              // the picture's scale in use, in drawable pixels
  int x = 0, y = 0;           // the window's place, in the window system's units
  int width = 0, height = 0;  // its size out of full screen
  bool fullscreen = false;
  bool fill = false;  // --fill
  int display = 0;    // the display it was on, as the window system numbers them
};

// The file, from the environment: empty when neither XDG_STATE_HOME (an absolute path) nor HOME
// names a place for it.
std::filesystem::path RememberedWindowFile();

// The window kept in `file`. Nothing when there is none; nothing with `problem` set (one line
// saying what is wrong) when the file cannot be read or makes no sense.
std::optional<RememberedWindow> ReadRememberedWindow(const std::filesystem::path& file,
                                                     std::string& problem);

// Keeps `window` in `file`, making its directory; the file is replaced whole or not at all.
// False with the reason in `error`.
bool WriteRememberedWindow(const std::filesystem::path& file, const RememberedWindow& window,
                           std::string& error);

}  // namespace host
