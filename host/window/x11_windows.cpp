// The window's X side on Windows, where there is no X: the guard is never installed, and the
// window rests in SDL's own wait (event_loop.cpp).
#include "host/window/x11.h"

#include <windows.h>

namespace host {

bool XWindowGuard::Install(SDL_Window*) { return false; }
bool XWindowGuard::EventsQueued() const { return false; }
std::string XWindowGuard::DisplayName() const { return ""; }
bool XWindowGuard::IsDestroyed(const SDL_SysWMmsg*) const { return false; }
bool XWindowGuard::IsReconfigured(const SDL_SysWMmsg*) const { return false; }
bool XWindowGuard::Size(int&, int&) const { return false; }
bool XWindowGuard::Pointer(int&, int&) const { return false; }
void XWindowGuard::Gone() const {}
bool XWindowGuard::Activate() const { return false; }
bool XWindowGuard::WindowManagerRuns() const { return false; }
void XWindowGuard::Settle() const {}

// Windows keeps the time of the session's last input, whatever window it went to.
bool XWindowGuard::ServerIdleMs(unsigned long& ms) const {
  LASTINPUTINFO last{sizeof last, 0};
  if (!GetLastInputInfo(&last)) return false;
  ms = GetTickCount() - last.dwTime;
  return true;
}

}  // namespace host
