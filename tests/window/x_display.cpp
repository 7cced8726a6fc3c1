/*
 * Runs an X server for the window tests and talks to it as an ordinary Xlib client. Start,
 * StartHeads and StartAgain all end in StartServer, which learns the display number through a pipe
 * and turns it into the name that clients connect to. An XConnection has to be opened successfully
 * before its other requests are used. X errors land in one variable shared by the whole process,
 * so a method that reports them clears it first and reads it after a round trip to the server.
 */
#include "tests/window/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace window_test {
namespace {

// Xlib's default handler ends the program on any error (a window that went away, say); the
// tests want to report it instead.
int last_x_error = 0;
// Xlib ignores the value returned here. The code stays in last_x_error until a later error or a
// method's reset replaces it.
int RecordError(Display*, XErrorEvent* event) {
  last_x_error = event->error_code;
  return 0;
}

// Scales one colour channel to 8 bits, whatever its width in the visual. With mask 0xFF00, pixel
// 0x123456 gives 0x34. With the 5-bit mask 0xF800, a full channel is 31 and becomes 31 << 3 = 248,
// not 255, so exact comparisons of colours need a visual with 8 bits or more a channel.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long bits = (pixel & mask) >> shift;
  const int width = std::popcount(mask);
  return static_cast<std::uint32_t>(width >= 8 ? bits >> (width - 8) : bits << (8 - width));
}

// Reads the display number Xvfb writes once it accepts connections.
bool ReadDisplayNumber(int fd, std::string& number, std::string& error) {
  // One deadline covers the whole number, so a server that sends its digits slowly gets no extra
  // time for each byte.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char c = 0;
  // A newline ends the number only once a digit has come; the digits may arrive over several
  // reads.
  while (number.empty() || c != '\n') {
    auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
      // Both messages begin with a space because StartServer puts the program's name in front.
      error = " did not report a display within 60 s";
      return false;
    }
    // End of file lands here: the server went away and took the last write end of the pipe with
    // it.
    if (read(fd, &c, 1) != 1) {
      error = " ended before it reported a display";
      return false;
    }
    if (c >= '0' && c <= '9') number += c;
  }
  return true;
}

// The X server's configuration for `heads`: one dummy device whose screen spans them all, each
// head an output with a monitor of its own, at its mode (any timing does) and place.
std::string XorgConfig(const std::vector<Head>& heads) {
  // The screen is the box from 0,0 that holds every head: two of 1920x1080, at x 0 and x 1920,
  // give 3840x1080.
  int width = 0, height = 0;
  std::ostringstream text, outputs;
  text << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n"
       << "  Option \"DontVTSwitch\" \"true\"\nEndSection\n";
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const Head& h = heads[i];
    width = std::max(width, h.x + h.width);
    height = std::max(height, h.y + h.height);
    const std::string mode = std::to_string(h.width) + "x" + std::to_string(h.height);
    // The blanking added here must leave room for the sync pulses below, which end at width + 80
    // and height + 10. For 1920x1080 the totals are 2080 and 1110, and at 60 Hz the pixel clock is
    // 2080 * 1110 * 60 / 1e6 = 138.528 MHz.
    const int h_total = h.width + 160, v_total = h.height + 30;
    text << "Section \"Monitor\"\n  Identifier \"head" << i << "\"\n"
         << "  HorizSync 1-1000\n  VertRefresh 1-1000\n"
         << "  Modeline \"" << mode << "\" " << h_total * v_total * 60 / 1e6 << " " << h.width
         << " " << h.width + 40 << " " << h.width + 80 << " " << h_total << " " << h.height << " "
         << h.height + 5 << " " << h.height + 10 << " " << v_total << "\n"
         << "  Option \"PreferredMode\" \"" << mode << "\"\n"
         << "  Option \"Position\" \"" << h.x << " " << h.y << "\"\n"
         << "  Option \"Enable\" \"true\"\n"
         << (i == 0 ? "  Option \"Primary\" \"true\"\n" : "") << "EndSection\n";
    // Ties output DUMMY<i> to the monitor section head<i>. These lines are gathered apart because
    // they belong in the device section, which is written after the loop, when the full size is
    // known.
    outputs << "  Option \"Monitor-DUMMY" << i << "\" \"head" << i << "\"\n";
  }
  // VideoRam is in KiB, at 4 bytes a pixel with 1024 KiB to spare: 3840x1080 needs 16200 and asks
  // for 17224. The 4LL keeps the product in 64 bits.
  text << "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
       << "  VideoRam " << 4LL * width * height / 1024 + 1024 << "\n" << outputs.str()
       << "EndSection\nSection \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
       << "  Monitor \"head0\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
       << "    Depth 24\n    Virtual " << width << " " << height << "\n"
       << "  EndSubSection\nEndSection\n";
  return text.str();
}

}  // namespace

bool VirtualDisplay::StartServer(Launch launch, const std::string& program,
                                 std::string& error) {
  // Kept before -displayfd is added, since that descriptor's number means something for this one
  // start only.
  started_ = launch;
  program_ = program;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  launch.argv.insert(launch.argv.begin() + 1, {"-displayfd", std::to_string(pipe_fds[1])});
  launch.keep_fd = pipe_fds[1];
  bool started = server_.Start(launch, error);
  // The parent's copy of the write end has to go before the reading starts; while it is open, a
  // server that dies would never show as end of file, and the wait would run to its deadline.
  close(pipe_fds[1]);
  std::string number;
  if (started && !ReadDisplayNumber(pipe_fds[0], number, error)) {
    // The server's own standard error is added, as it usually holds the real reason.
    error = program + error + ": " + ReadFile(launch.err);
    started = false;
  }
  close(pipe_fds[0]);
  if (started) name_ = ":" + number;
  return started;
}

bool VirtualDisplay::Start(int width, int height, const std::filesystem::path& scratch,
                           std::string& error) {
  Launch launch;
  // With -noreset the server does not reset itself when its last client leaves, so tests may
  // connect one after another.
  launch.argv = {"Xvfb", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                 "-nolisten", "tcp", "-noreset"};
  launch.err = scratch / "xvfb.err";
  return StartServer(std::move(launch), "Xvfb", error);
}

bool VirtualDisplay::StartHeads(const std::vector<Head>& heads,
                                const std::filesystem::path& scratch, std::string& error) {
  const std::filesystem::path config = scratch / "xorg.conf";
  std::ofstream file(config);
  // The stream is still open when the server reads the file, so the text must be flushed out of
  // its buffer first; the flush also brings a full disk to light here.
  if (!(file << XorgConfig(heads)).flush()) {
    error = "cannot write " + config.string();
    return false;
  }
  Launch launch;
  // No VT of its own, nothing read from the machine's input devices (xdotool's are XTEST's).
  launch.argv = {"Xorg", "-config", config.string(), "-logfile", (scratch / "xorg.log").string(),
                 "-nolisten", "tcp", "-noreset", "-novtswitch", "-keeptty"};
  launch.err = scratch / "xorg.err";
  return StartServer(std::move(launch), "Xorg", error);
}

void VirtualDisplay::Stop() { server_.Stop(SIGTERM, milliseconds(5000)); }

bool VirtualDisplay::StartAgain(std::string& error) {
  // A copy, because StartServer overwrites started_ with the launch that has the display name in
  // it. Putting the first one back afterwards keeps a second restart from passing the name twice.
  const Launch first = started_;
  Launch launch = first;
  launch.argv.insert(launch.argv.begin() + 1, name_);
  const bool started = StartServer(std::move(launch), program_, error);
  started_ = first;
  return started;
}

VirtualDisplay::~VirtualDisplay() { Stop(); }

bool XConnection::Open(const std::string& display, std::string& error) {
  // The handler is set for the whole process, not for this connection, and is in place before the
  // first request can fail.
  XSetErrorHandler(RecordError);
  display_ = XOpenDisplay(display.c_str());
  if (display_ == nullptr) error = "cannot open display " + display;
  return display_ != nullptr;
}

void XConnection::Close() {
  if (display_ != nullptr) XCloseDisplay(display_);
  // Cleared so that a second Close, such as the destructor's after an explicit one, does nothing.
  display_ = nullptr;
}

bool XConnection::Read(unsigned long window, Capture& capture, std::string& error) {
  last_x_error = 0;
  XWindowAttributes attributes{};
  // XGetImage answers with a BadMatch error for a window that is not viewable, so that case is
  // told apart here with a plainer reason.
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) {
    error = "the window is not mapped";
    return false;
  }
  XImage* image =
      XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    error = "XGetImage failed (X error " + std::to_string(last_x_error) + ")";
    return false;
  }
  capture.width = attributes.width;
  capture.height = attributes.height;
  capture.rgb.resize(static_cast<std::size_t>(capture.width) * capture.height);
  // The masks come from the window's own visual, so the result is 0xRRGGBB whichever order the
  // server keeps its channels in.
  const Visual* visual = attributes.visual;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      capture.rgb[static_cast<std::size_t>(y) * capture.width + x] =
          Channel(pixel, visual->red_mask) << 16 | Channel(pixel, visual->green_mask) << 8 |
          Channel(pixel, visual->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

// Finds out by trying: a grab that succeeds is given back at once, and the sync makes sure the
// server has released it before the caller goes on. Only AlreadyGrabbed counts as true; other
// refusals do not.
bool XConnection::PointerGrabbedElsewhere() {
  const int got = XGrabPointer(display_, DefaultRootWindow(display_), False, 0, GrabModeAsync,
                               GrabModeAsync, None, None, CurrentTime);
  if (got == GrabSuccess) XUngrabPointer(display_, CurrentTime);
  XSync(display_, False);
  return got == AlreadyGrabbed;
}

bool XConnection::AskToClose(unsigned long window, std::string& error) {
  last_x_error = 0;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  // An error for the sent event arrives later than the call, so the round trip has to come before
  // last_x_error is read. True means the server took the message, not that the window has closed.
  XSync(display_, False);
  if (last_x_error != 0) error = "X error " + std::to_string(last_x_error);
  return last_x_error == 0;
}

bool XConnection::WindowManagerManages(std::chrono::milliseconds patience) {
  const Window probe = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 8, 8, 0,
                                           0, 0);
  const Atom state = XInternAtom(display_, "WM_STATE", False);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool managed = false;
  // Each round maps the probe again and then looks up to ten times, 10 ms apart. The deadline is
  // checked between rounds only, so the call can outlast `patience` by about one round.
  while (!managed && std::chrono::steady_clock::now() < deadline) {
    XMapWindow(display_, probe);
    XSync(display_, False);
    for (int i = 0; i < 10 && !managed; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      managed = XGetWindowProperty(display_, probe, state, 0, 2, False, AnyPropertyType, &type,
                                   &format, &items, &after, &data) == Success &&
                type != None;
      if (data != nullptr) XFree(data);
      if (!managed) poll(nullptr, 0, 10);
    }
  }
  XDestroyWindow(display_, probe);
  XSync(display_, False);
  return managed;
}

void XConnection::WatchForWindows() {
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // Once this returns the selection is in force, so a program started afterwards cannot map its
  // window unnoticed. The events queue up until WaitForAWindowMapped reads them.
  XSync(display_, False);
}

bool XConnection::WaitForAWindowMapped(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool mapped = false;
  while (!mapped) {
    // Xlib's own queue is emptied before the poll, which watches only the socket and would sleep
    // through an event already read from it. Other events about the root's children are dropped,
    // and a window manager's frame counts as a mapped window too.
    while (!mapped && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      mapped = event.type == MapNotify;
    }
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (mapped || left.count() <= 0) break;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
  XSync(display_, False);
  return mapped;
}

std::string XConnection::WindowClass(unsigned long window) {
  XClassHint hint{};
  if (XGetClassHint(display_, window, &hint) == 0) return "";
  // Copied before the frees below: Xlib allocates both strings and leaves them to the caller.
  const std::string name = hint.res_class != nullptr ? hint.res_class : "";
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return name;
}

std::string XConnection::WindowTitle(unsigned long window) {
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  // _NET_WM_NAME comes first, and WM_NAME is asked for only when the window lacks it. An empty
  // title that is set therefore ends the search. The length of 4096 is in 32-bit units, so up to
  // 16 KiB are read.
  for (const Atom name : {XInternAtom(display_, "_NET_WM_NAME", False), XA_WM_NAME}) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display_, window, name, 0, 4096, False,
                                       name == XA_WM_NAME ? AnyPropertyType : utf8, &type,
                                       &format, &items, &after, &data);
    std::string title;
    if (got == Success && data != nullptr && format == 8) {
      title.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    if (got == Success && type != None) return title;
  }
  return "";
}

bool XConnection::Geometry(unsigned long window, int& x, int& y, int& width, int& height) {
  XWindowAttributes attributes{};
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the corner is translated to the root window's coordinates instead.
  if (!XGetWindowAttributes(display_, window, &attributes) ||
      !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y,
                             &child)) {
    return false;
  }
  width = attributes.width;
  height = attributes.height;
  return true;
}

void XConnection::Maximise(unsigned long window, bool maximised) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximised ? 1 : 0;  // add, remove
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 2;  // from a pager, as a user's choice
  // The request goes to the root window, where the window manager listens, and names both
  // directions so that they change together. The sync does not wait for the manager to act; a
  // caller has to watch the geometry for that.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
}

bool XConnection::WindowManagerReady() {
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                                     AnyPropertyType, &type, &format, &items, &after, &data);
  if (data != nullptr) XFree(data);
  return got == Success && items == 1;
}

}  // namespace window_test
