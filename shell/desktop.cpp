#include "shell/desktop.h"

#include "dialogs/control_panel.h"
#include "dialogs/run_dialog.h"
#include "gfx/background.h"
#include "gfx/bevel.h"
#include "gfx/icon.h"
#include "gfx/screen.h"
#include "input/mouse.h"
#include "shell/taskbar_clock.h"

namespace {

struct TaskbarButton {
  const char* label;
  int x, y, w, h;
  const char* icon;  // the icon file's name; "Programs" keeps its capital P
  int icon_x, icon_y;
};

constexpr TaskbarButton kRunButton{"Run", 3, 457, 50, 20, "run", 8, 464};
constexpr TaskbarButton kProgramsButton{"Programs", 57, 457, 85, 20, "Programs", 62, 464};
constexpr TaskbarButton kControlPanelButton{"Control Panel", 146, 457, 120, 20, "ctrlpanl", 152,
                                            464};
constexpr TaskbarButton kShutdownButton{"Shutdown", 270, 457, 85, 20, "shutdwn", 275, 464};
constexpr TaskbarButton kTaskbar[] = {kRunButton, kProgramsButton, kControlPanelButton,
                                      kShutdownButton};

// Hit regions, inclusive. They lie inside their buttons, except that Shutdown's reaches two
// columns past the button's right edge (to 357).
struct Region {
  int left, right, top, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Region kRunRegion{5, 50, 459, 475};
constexpr Region kControlPanelRegion{148, 263, 459, 475};
constexpr Region kShutdownRegion{272, 357, 459, 475};
constexpr Region kClockRegion{541, 634, 458, 475};

bool PointerIn(const Region& region) { return region.Contains(MouseX, MouseY); }

void DrawTaskbarButton(const TaskbarButton& button, int state) {
  DrawButton(button.label, button.x, button.y, button.w, button.h, state);
  DrawIcon(button.icon, button.icon_x, button.icon_y);
}

void WaitForLeftRelease() {
  do {
    MouseCommand("get");
  } while (MouseButtons == 1);
}

// Run and Shutdown act on a completed click:
//   1. the button is drawn pressed, with its icon;
//   2. "get" until MouseButtons is no longer 1 (at least once; the clock stands still);
//   3. the region is tested again with the new position;
//   4. the button is drawn raised, with its icon, whatever the test found;
//   5. only if the release was inside does the command run.
bool PressAndRelease(const TaskbarButton& button, const Region& region) {
  DrawTaskbarButton(button, kButtonPressed);
  WaitForLeftRelease();
  bool inside = PointerIn(region);
  DrawTaskbarButton(button, kButtonRaised);
  return inside;
}

}  // namespace

[[noreturn]] void StartDesktop() {
  LoadCodeBuffer();
  SetGraphicsMode();
  DrawDesktop();
}

[[noreturn]] void DrawDesktop() {
  DrawBackground();
  DrawRaisedFrame(0, 455, 640, 25);  // its outer shadow falls just off the screen
  for (const TaskbarButton& button : kTaskbar) {
    DrawButton(button.label, button.x, button.y, button.w, button.h, kButtonRaised);
  }
  // The icons come after all four buttons, and the clock panel after the icons.
  for (const TaskbarButton& button : kTaskbar) DrawIcon(button.icon, button.icon_x, button.icon_y);
  DrawSunkenFrame(540, 457, 97, 20);
  UpdateClock();
  MainLoop();
}

// Each pass: "show", "get", and with the left button alone down, four region tests in turn, each
// on MouseX and MouseY as they stand then (a command run by an earlier test may have polled the
// mouse again); then the clock and "show". The pointer is hidden only from a clock switch to the
// "show" that ends the pass.
[[noreturn]] void MainLoop() {
  std::int16_t x = 319, y = 239, unused_c = 0, unused_d = 0;
  MouseCommand("position", x, y, unused_c, unused_d);
  std::int16_t left = 0, right = 639, top = 0, bottom = 479;
  MouseCommand("area", left, right, top, bottom);
  for (;;) {
    MouseCommand("show");
    MouseCommand("get");
    if (MouseButtons == 1) {
      if (PointerIn(kRunRegion) && PressAndRelease(kRunButton, kRunRegion)) RunDialog();
      if (PointerIn(kControlPanelRegion)) ControlPanelWindow();
      if (PointerIn(kShutdownRegion) && PressAndRelease(kShutdownButton, kShutdownRegion)) {
        EndProgram();
      }
      if (PointerIn(kClockRegion)) {
        WaitForLeftRelease();
        if (PointerIn(kClockRegion)) {
          MouseCommand("hide");
          ClockMode = ClockMode + 1 == 2 ? 0 : ClockMode + 1;
        }
      }
    }
    UpdateClock();
    MouseCommand("show");
  }
}
