// The latency probe: input sent into an X server with XTest, and the time until the screen shows
// its effect, read back with XGetImage. It sees what a person would: from the moment the event
// enters the X server to the moment the changed pixels are on the screen, whatever the program
// does in between. bench/measure.py starts Xvfb, desk16 and xterm and runs it.
//
//   desk16_latency_probe desk16 X Y SCALE TRIALS   the desktop's inputs, picture's corner at X, Y
//   desk16_latency_probe control-panel X Y SCALE   one press on Control Panel (it stays drawn)
//   desk16_latency_probe xterm X Y TRIALS          a key typed into `xterm -fn fixed -e cat`
//
// Each measured input prints "NAME MS" on one line; one that showed nothing within a second
// prints "NAME timeout".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A rectangle of the screen in the measured program's own units (desktop pixels, or xterm's
// window pixels), placed on the root window by the program's corner and scale.
struct Area {
  int x, y, w, h;
};

class Probe {
 public:
  Probe(Display* display, int x, int y, int scale)
      : display_(display), root_(DefaultRootWindow(display)), x_(x), y_(y), scale_(scale) {}

  std::vector<char> Grab(const Area& area) const {
    XImage* image = XGetImage(display_, root_, x_ + area.x * scale_, y_ + area.y * scale_,
                              static_cast<unsigned>(area.w * scale_),
                              static_cast<unsigned>(area.h * scale_), AllPlanes, ZPixmap);
    if (image == nullptr) {
      std::fprintf(stderr, "latency probe: XGetImage failed\n");
      std::exit(1);
    }
    std::vector<char> pixels(image->data,
                             image->data + static_cast<std::size_t>(image->bytes_per_line) *
                                               static_cast<std::size_t>(image->height));
    XDestroyImage(image);
    return pixels;
  }

  // Sends the input, then reads the area until it differs from how it was just before. The time
  // runs from just before the input is flushed to the server; negative when nothing showed.
  template <class Send>
  double Measure(const Area& area, Send send) const {
    const std::vector<char> before = Grab(area);
    const Clock::time_point start = Clock::now();
    send();
    XFlush(display_);
    while (Clock::now() - start < std::chrono::seconds(1)) {
      if (Grab(area) != before) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      }
    }
    return -1;
  }

  // Waits until the area differs from `before` (something not measured, such as a dialog
  // closing), at most a second.
  void AwaitChange(const Area& area, const std::vector<char>& before) const {
    const Clock::time_point start = Clock::now();
    while (Grab(area) == before && Clock::now() - start < std::chrono::seconds(1)) {
    }
  }

  void MoveTo(int x, int y) const {
    XTestFakeMotionEvent(display_, -1, x_ + x * scale_ + scale_ / 2, y_ + y * scale_ + scale_ / 2,
                         0);
  }
  void Button(bool down) const { XTestFakeButtonEvent(display_, 1, down, 0); }
  void Key(KeySym sym) const {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
  }
  void Flush() const { XFlush(display_); }

 private:
  Display* display_;
  Window root_;
  int x_, y_, scale_;
};

// A pause between inputs, so that each meets a program at rest and no frame is still due, with a
// random part so that inputs do not keep step with the program's timers.
void Pause() {
  static std::mt19937 random(16);
  std::this_thread::sleep_for(std::chrono::milliseconds(40 + random() % 40));
}

void Report(const char* name, double ms) {
  if (ms < 0) {
    std::printf("%s timeout\n", name);
  } else {
    std::printf("%s %.3f\n", name, ms);
  }
  std::fflush(stdout);
}

// The desktop's places, in desktop pixels.
constexpr Area kClockText{552, 459, 82, 16};
constexpr Area kRunTitle{140, 176, 80, 12};
constexpr Area kRunFieldCells{144, 240, 16, 16};  // the field's first two cells
constexpr Area kControlPanelTitle{85, 62, 80, 12};

void MeasureDesktop(const Probe& probe, int trials) {
  // The pointer, moved back and forth over the background: its arrow appears at the target.
  for (int i = 0; i < trials; ++i) {
    const int x = i % 2 == 0 ? 300 : 340;
    const int y = i % 2 == 0 ? 200 : 230;
    Report("move", probe.Measure({x, y, 6, 6}, [&] { probe.MoveTo(x, y); }));
    Pause();
  }
  // The clock, clicked with press and release together, and with 20 ms between them.
  probe.MoveTo(590, 467);
  probe.Flush();
  Pause();
  for (int i = 0; i < trials; ++i) {
    Report("clock-quick", probe.Measure(kClockText, [&] {
      probe.Button(true);
      probe.Button(false);
    }));
    Pause();
  }
  for (int i = 0; i < trials; ++i) {
    probe.Button(true);
    probe.Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Report("clock-slow", probe.Measure(kClockText, [&] { probe.Button(false); }));
    Pause();
  }
  // Run, clicked: the dialog opens; Escape closes it again.
  probe.MoveTo(25, 467);
  probe.Flush();
  Pause();
  for (int i = 0; i < trials; ++i) {
    Report("run-open", probe.Measure(kRunTitle, [&] {
      probe.Button(true);
      probe.Button(false);
    }));
    Pause();
    const std::vector<char> open = probe.Grab(kRunTitle);
    probe.Key(XK_Escape);
    probe.Flush();
    probe.AwaitChange(kRunTitle, open);
    Pause();
  }
  // Keys in the Run field: a letter, then Backspace, in the same cell.
  const std::vector<char> closed = probe.Grab(kRunTitle);
  probe.Button(true);
  probe.Button(false);
  probe.Flush();
  probe.AwaitChange(kRunTitle, closed);
  Pause();
  for (int i = 0; i < trials; ++i) {
    const KeySym key = i % 2 == 0 ? XK_a : XK_BackSpace;
    Report("run-key", probe.Measure(kRunFieldCells, [&] { probe.Key(key); }));
    Pause();
  }
  probe.Key(XK_Escape);
  probe.Flush();
}

void MeasureControlPanel(const Probe& probe) {
  probe.MoveTo(200, 467);
  probe.Flush();
  Pause();
  Report("control-panel", probe.Measure(kControlPanelTitle, [&] { probe.Button(true); }));
  Pause();
  probe.Button(false);
  probe.Flush();
}

// xterm with the font "fixed" (6 x 13) and its border of 2: a letter, then Backspace, at the
// start of the first line (cat's terminal echoes them, Backspace as ^H with echoe).
void MeasureXterm(const Probe& probe, int trials) {
  probe.MoveTo(40, 40);
  probe.Flush();
  Pause();
  for (int i = 0; i < trials; ++i) {
    const KeySym key = i % 2 == 0 ? XK_a : XK_BackSpace;
    Report("xterm-key", probe.Measure({2, 2, 12, 13}, [&] { probe.Key(key); }));
    Pause();
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: desk16_latency_probe desk16 X Y SCALE TRIALS\n"
               "       desk16_latency_probe control-panel X Y SCALE\n"
               "       desk16_latency_probe xterm X Y TRIALS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const std::string what = argv[1];
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "latency probe: cannot open the display\n");
    return 1;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "latency probe: the X server has no XTest\n");
    return 1;
  }
  // Keys go to the window under the pointer: a window that had the focus and is gone (an earlier
  // desktop's) would otherwise leave it nowhere.
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  if (what == "desk16" && argc == 6) {
    MeasureDesktop(Probe(display, x, y, std::atoi(argv[4])), std::atoi(argv[5]));
  } else if (what == "control-panel" && argc == 5) {
    MeasureControlPanel(Probe(display, x, y, std::atoi(argv[4])));
  } else if (what == "xterm" && argc == 5) {
    MeasureXterm(Probe(display, x, y, 1), std::atoi(argv[4]));
  } else {
    return Usage();
  }
  XCloseDisplay(display);
  return 0;
}
