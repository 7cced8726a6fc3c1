// The remembered window: its scale, size, place and full screen, kept from one run to the next in
// $XDG_STATE_HOME/desk16/window (else ~/.local/state/desk16/window). Including this header pulls
// in nothing of SDL.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What a window manager draws around the window (its title bar, its borders), in the window
// system's units; all 0 on a bare X server.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The remembered window's place is its frame's top left corner, which is what a window manager
// puts where a new window asks to be: kept and restored in those terms, a window comes back
// where it was, not a title bar lower each run.
struct RememberedWindow {
  int scale = 1;              // the picture's scale in use, in drawable pixels
  int x = 0, y = 0;           // the frame's place, in the window system's units
  int width = 0, height = 0;  // the window's size inside its frame, out of full screen
  bool fullscreen = false;
  bool fill = false;  // --fill
  int display = 0;    // the display it was on, as the window system numbers them
  FrameExtents frame;         // the frame it had (a file without a "frame" line: none)
  bool maximised = false;     // as a window manager maximises it (a file without the line: no)
};

// A part of the screen: a display's usable area, or a window's frame.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest whole scale from 1 to `wanted` at which the 640x480 picture fits `usable`.
int ScaleThatFits(int wanted, const ScreenArea& usable);

// What of the remembered window can be used on these displays (their usable areas):
//   kWhole     its frame lies whole on one display, title bar included: size and place
//   kSize      its frame fits on a display, but not where it was: its size, centred
//   kTooLarge  its frame is larger than every display: none of it
enum class RememberedFit { kWhole, kSize, kTooLarge };
RememberedFit FitRemembered(const RememberedWindow& window,
                            const std::vector<ScreenArea>& displays);

// The file, from the environment: empty when neither XDG_STATE_HOME (an absolute path) nor HOME
// names a place for it.
std::filesystem::path RememberedWindowFile();

// Whether a new window asked for at (x, y) has its client area there (Windows) rather than its
// frame's corner (X, where the window manager puts the frame there): the remembered place is
// the frame's corner, so on Windows the frame is added back as it is restored.
bool NewWindowPlacedByClientArea();

// Whether the window may be kept in `file`: a new name or desk16's own file there. False with
// the refusal in `refusal` for anything else (a link, which is not followed; a FIFO or a device,
// never opened; some other file), so that the start says it once and the close leaves it be.
bool MayRememberIn(const std::filesystem::path& file, std::string& refusal);

// The window kept in `file`. Nothing when there is none; nothing with `problem` set (one line
// saying what is wrong) when the file cannot be read or makes no sense.
std::optional<RememberedWindow> ReadRememberedWindow(const std::filesystem::path& file,
                                                     std::string& problem);

// Keeps `window` in `file`, making its directory; the file is replaced whole or not at all.
// False with the reason in `error`.
bool WriteRememberedWindow(const std::filesystem::path& file, const RememberedWindow& window,
                           std::string& error);

}  // namespace host
