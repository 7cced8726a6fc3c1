// The window's X side: how the window ends when X ends it. Including this header pulls in
// nothing of Xlib or SDL.
//
// Xlib's own handlers print a dump and end the process with status 1 on any protocol error, and
// on a lost connection. The window host replaces them for its run:
//   - a protocol error (a request that names the window after something else destroyed it) is
//     ignored without a word: the window's end is found from its events instead;
//   - a lost connection while the same X server still answers means the window was killed from
//     outside (xkill, xdotool windowkill): one line, and the status closing the window gives;
//   - a lost connection with no server behind it, or only a new one that has taken the display's
//     number since: one line, status 1.
#pragma once

#include <string>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace host {

class XWindowGuard {
 public:
  // Finds the X connection and window behind `window` and installs the handlers. False (nothing
  // installed) when the window is not on X, e.g. under Wayland.
  bool Install(SDL_Window* window);
  bool installed() const { return fd_ >= 0; }

  // The display's name, for another connection to it; empty without X.
  std::string DisplayName() const;
  // The connection's descriptor, to rest on until the server sends something; -1 without X.
  int fd() const { return fd_; }
  // True when Xlib already holds events read from the connection that SDL has not taken yet.
  bool EventsQueued() const;
  // True when `msg` (an X event that SDL passed on) says the window was destroyed.
  bool IsDestroyed(const SDL_SysWMmsg* msg) const;
  // True when `msg` says the window's size or place changed.
  bool IsReconfigured(const SDL_SysWMmsg* msg) const;
  // The window's size as the X server has it, which is what shows, whatever SDL believes: a full
  // screen that no window manager granted leaves the window at its old size. False without X.
  bool Size(int& width, int& height) const;
  // Where the pointer is in the window, as the X server has it. False without X.
  bool Pointer(int& x, int& y) const;
  // How long ago the window system last had input from the user, for any window: what a kiosk
  // counts as use while a program it started is in front. False when it cannot tell (an X
  // server without the XScreenSaver extension or library).
  bool ServerIdleMs(unsigned long& ms) const;
  // After the window was destroyed from outside, before SDL destroys its own: SDL hides a
  // window it believes shown by withdrawing it and waiting for its unmapping, which a window
  // manager that had reparented it may never pass on for a window already gone. The unmapping
  // is put in the queue for SDL to find.
  void Gone() const;
  // Asks the window manager to show the window again and give it the focus, as a pager does
  // (_NET_ACTIVE_WINDOW): an iconified window comes back, from any desktop. False without X.
  bool Activate() const;
  // True when a window manager runs on the X server (it names its own window on the root): where
  // none does, nothing maximises a window, whatever SDL believes. False without X.
  bool WindowManagerRuns() const;
  // Waits until the server has answered every request so far, so that any error they caused
  // comes to the handlers while they are in place: call it after the window is destroyed. SDL
  // puts Xlib's own handler back as it ends, before it closes the connection.
  void Settle() const;

 private:
  int fd_ = -1;
  void* display_ = nullptr;
  unsigned long window_ = 0;
};

// The line for a window destroyed from outside, as written to standard error.
inline constexpr const char* kWindowDestroyed = "desk16: the window was destroyed from outside\n";

}  // namespace host
