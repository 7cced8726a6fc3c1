// The X side of the window tests: a virtual X server of our own (Xvfb on a free display number),
// and a connection to it that reads a window's pixels and asks a window to close the way a
// window manager's close button does. Including this header pulls in nothing of Xlib.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/window/process.h"

struct _XDisplay;

namespace window_test {

// One monitor of a multi-head desktop: its size, and its place on the one X screen they share.
struct Head {
  int width = 0, height = 0, x = 0, y = 0;
};

class VirtualDisplay {
 public:
  // Starts Xvfb with one 24-bit screen of width x height; false (with the reason) if it did not
  // come up within a few seconds.
  bool Start(int width, int height, const std::filesystem::path& scratch, std::string& error);
  // Starts an X server of one screen that `heads` span, as a desktop of several monitors is: Xorg
  // with its dummy driver, each head a RandR output of its own (the first the primary one).
  bool StartHeads(const std::vector<Head>& heads, const std::filesystem::path& scratch,
                  std::string& error);
  ~VirtualDisplay();
  const std::string& name() const { return name_; }  // ":N"
  // Ends the server, as when the display goes away under its clients.
  void Stop();
  // After Stop: the same server again on the same display number, as any server may take a
  // number once it is free. False (with the reason) if it did not come up.
  bool StartAgain(std::string& error);

 private:
  // Starts the server of `launch`, which reports its display number on the descriptor it is
  // given (-displayfd) when it accepts connections.
  bool StartServer(Launch launch, const std::string& program, std::string& error);
  Process server_;
  std::string name_;
  // What StartServer last started, for StartAgain.
  Launch started_;
  std::string program_;
};

struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row-major
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

class XConnection {
 public:
  bool Open(const std::string& display, std::string& error);
  void Close();
  ~XConnection() { Close(); }
  XConnection() = default;
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  // The window's whole content as the X server holds it; false if the window cannot be read.
  bool Read(unsigned long window, Capture& capture, std::string& error);
  // Sends WM_DELETE_WINDOW, as a window manager does when the user closes the window.
  bool AskToClose(unsigned long window, std::string& error);
  // True when another client holds the pointer grabbed (a kiosk keeping it on its picture): a
  // grab of this connection's own is refused then.
  bool PointerGrabbedElsewhere();
  // True once a window manager has said on the root window that it manages the screen
  // (_NET_SUPPORTING_WM_CHECK).
  bool WindowManagerReady();
  // Where the window's top left corner is on the screen, and its size; false if it is gone.
  bool Geometry(unsigned long window, int& x, int& y, int& width, int& height);
  // Asks the window manager to maximise the window, or to give it back its own size.
  void Maximise(unsigned long window, bool maximised);
  // Maps a small window of its own until the window manager manages it (gives it WM_STATE) or
  // `patience` runs out, then destroys it: true once the manager handles new windows. (One
  // that has just taken the screen may let a window mapped in its first moments wait forever.)
  bool WindowManagerManages(std::chrono::milliseconds patience);
  // From WatchForWindows on, WaitForAWindowMapped waits (at most `patience`) until a window is
  // mapped on the screen: the server tells this connection the moment it maps one, where
  // a search would only find it at its next look.
  void WatchForWindows();
  bool WaitForAWindowMapped(std::chrono::milliseconds patience);
  // The window's title (WM_NAME, or _NET_WM_NAME when the window has it); "" if it has none.
  std::string WindowTitle(unsigned long window);
  // The window's WM_CLASS class, which a menu entry's StartupWMClass matches; "" if it has none.
  std::string WindowClass(unsigned long window);

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace window_test
