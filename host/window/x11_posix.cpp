#include "host/window/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/scrnsaver.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "host/system/libraries.h"
#include "host/window/detail/xlib.h"
#include "platform/machine.h"

namespace host {
namespace {

using xlib::x;

bool LoadX(SDL_bool (*&get_info)(SDL_Window*, SDL_SysWMinfo*)) {
  void* sdl = dlopen(system::kSdlLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (sdl == nullptr || !xlib::Load()) return false;
  get_info = reinterpret_cast<SDL_bool (*)(SDL_Window*, SDL_SysWMinfo*)>(
      dlsym(sdl, "SDL_GetWindowWMInfo"));
  return get_info != nullptr;
}

// The display's name, kept for the handler of a lost connection, which must not allocate.
char display_name[256];
// The process of the server at the other end of the connection, or 0 where the connection
// cannot tell (over TCP, or from another process namespace).
pid_t server_pid = 0;

pid_t PeerProcess(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : 0;
}

// A server answers at the display's name, and it is the one desk16 was connected to: a server
// that took the number after desk16's went away (a login screen's, after the session's) is
// another. Where the process cannot be told, a server that answers is taken for the same.
bool SameServerAnswers() {
  Display* again = x.XOpenDisplay(display_name);
  if (again == nullptr) return false;
  const pid_t answering = PeerProcess(ConnectionNumber(again));
  x.XCloseDisplay(again);
  return server_pid == 0 || answering == 0 || answering == server_pid;
}

void Say(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t written = write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<std::size_t>(written);
  }
}

// A request failed, nearly always one naming the window after another client destroyed it.
// Nothing is said: the window's end shows in its events, and SDL carries on without it.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The connection is gone, and Xlib cannot go on with it: the run ends here. If the same server
// still answers at the display's name, only this client was cut off, which is what killing the
// window from outside does; the run then ends as closing the window does.
int ConnectionLost(Display*) {
  std::fflush(stdout);
  if (SameServerAnswers()) {
    Say(kWindowDestroyed);
    _exit(platform::TheMachine().reporting_error() ? 1 : 0);
  }
  Say("desk16: lost the display ");
  Say(display_name);
  Say("\n");
  _exit(1);
}

}  // namespace

bool XWindowGuard::Install(SDL_Window* window) {
  SDL_bool (*get_info)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
  if (!LoadX(get_info)) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!get_info(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  auto* display = info.info.x11.display;
  std::strncpy(display_name, DisplayString(display), sizeof display_name - 1);
  display_ = display;
  window_ = info.info.x11.window;
  fd_ = ConnectionNumber(display);
  server_pid = PeerProcess(fd_);
  x.XSetErrorHandler(IgnoreError);
  x.XSetIOErrorHandler(ConnectionLost);
  return true;
}

std::string XWindowGuard::DisplayName() const { return display_ != nullptr ? display_name : ""; }

bool XWindowGuard::EventsQueued() const {
  return display_ != nullptr && x.XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

void XWindowGuard::Gone() const {
  if (display_ == nullptr || window_ == 0) return;
  XEvent unmapped{};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = static_cast<Display*>(display_);
  unmapped.xunmap.event = window_;
  unmapped.xunmap.window = window_;
  x.XPutBackEvent(static_cast<Display*>(display_), &unmapped);
}

bool XWindowGuard::Activate() const {
  if (display_ == nullptr || window_ == 0) return false;
  auto* display = static_cast<Display*>(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = x.XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // as a pager asks: a kiosk is the one window meant to be seen
  event.xclient.data.l[1] = CurrentTime;
  x.XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  x.XFlush(display);
  return true;
}

// A window manager that follows the desktop's conventions names its own window on the root.
bool XWindowGuard::WindowManagerRuns() const {
  if (display_ == nullptr) return false;
  auto* display = static_cast<Display*>(display_);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = x.XGetWindowProperty(
      display, DefaultRootWindow(display), x.XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
      0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data);
  if (data != nullptr) x.XFree(data);
  return got == Success && items == 1;
}

void XWindowGuard::Settle() const {
  if (display_ != nullptr) x.XSync(static_cast<Display*>(display_), False);
}

bool XWindowGuard::IsDestroyed(const SDL_SysWMmsg* msg) const {
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11 || window_ == 0) return false;
  const XEvent& event = msg->msg.x11.event;
  return event.type == DestroyNotify && event.xdestroywindow.window == window_;
}

bool XWindowGuard::IsReconfigured(const SDL_SysWMmsg* msg) const {
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11 || window_ == 0) return false;
  const XEvent& event = msg->msg.x11.event;
  return event.type == ConfigureNotify && event.xconfigure.window == window_;
}

bool XWindowGuard::Size(int& width, int& height) const {
  if (display_ == nullptr || window_ == 0) return false;
  XWindowAttributes attributes{};
  if (x.XGetWindowAttributes(static_cast<Display*>(display_), window_, &attributes) == 0) {
    return false;
  }
  width = attributes.width;
  height = attributes.height;
  return width > 0 && height > 0;
}

bool XWindowGuard::Pointer(int& x_in_window, int& y_in_window) const {
  if (display_ == nullptr || window_ == 0) return false;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0;
  unsigned int mask = 0;
  return x.XQueryPointer(static_cast<Display*>(display_), window_, &root, &child, &root_x, &root_y,
                         &x_in_window, &y_in_window, &mask) != 0;
}

// libXss answers with the server's own idle time. It is loaded only when asked, as SDL may not
// have loaded it; only the struct comes from its header.
bool XWindowGuard::ServerIdleMs(unsigned long& ms) const {
  using Query = Status (*)(Display*, Drawable, XScreenSaverInfo*);
  using Root = Window (*)(Display*);
  static void* const xss = dlopen("libXss.so.1", RTLD_NOW | RTLD_LOCAL);
  static const Query query =
      xss ? reinterpret_cast<Query>(dlsym(xss, "XScreenSaverQueryInfo")) : nullptr;
  static void* const xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  static const Root root =
      xlib ? reinterpret_cast<Root>(dlsym(xlib, "XDefaultRootWindow")) : nullptr;
  if (display_ == nullptr || query == nullptr || root == nullptr) return false;
  auto* display = static_cast<Display*>(display_);
  XScreenSaverInfo info{};
  if (query(display, root(display), &info) == 0) return false;
  ms = info.idle;
  return true;
}

}  // namespace host
