// A monkey at the desktop: a seeded random stream of pointer moves, button presses and releases
// and keys over the whole screen, one event at every device poll, the desktop started again
// whenever the monkey shuts it down. At every poll the monkey checks that
//   - the error report is not showing;
//   - the pointer lies inside its ranges, and the ranges are the screen;
//   - the taskbar is as it was drawn at start-up, but for the clock and the Run and Shutdown
//     buttons, each of which shows raised or pressed;
//   - while the Run dialog is open, nothing outside its rectangle changes;
//   - when it closes, the screen is what it was before it opened, apart from what the click that
//     closed it goes on to do (the clock, the Control Panel window, the Shutdown button);
// and at the end that the heap in use, sampled every hundred events, peaked no higher over the
// last stretch of events than over the first. The events and seed come from DESK16_MONKEY_EVENTS
// and DESK16_MONKEY_SEED when set (scripts/monkey runs a million); the default is a short run for
// the test suite.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "gfx/bevel.h"
#include "gfx/icon.h"
#include "gfx/screen.h"
#include "host/run/run.h"
#include "input/mouse.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::TheMachine;
using Pixels = std::vector<std::uint8_t>;

struct Box {
  int left, top, right, bottom;  // inclusive
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

constexpr Box kScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};
constexpr Box kRunDialog{130, 170, 455, 300};
constexpr Box kControlPanelWindow{75, 55, 525, 405};
constexpr Box kTaskbar{0, 455, 639, 479};
constexpr Box kClockText{552, 459, 633, 474};
constexpr Box kRunButton{3, 457, 53, 477};
constexpr Box kShutdownButton{270, 457, 355, 477};

bool InControlPanelRegion(int x, int y) { return x >= 148 && x <= 263 && y >= 459 && y <= 475; }
bool InShutdownRegion(int x, int y) { return x >= 272 && x <= 357 && y >= 459 && y <= 475; }

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

long long FromEnvironment(const char* name, long long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoll(text) : fallback;
}

// The open Run dialog, told by its window: the top row of its blue title bar and its black
// bottom edge. Nothing else the desktop draws puts either there.
bool RunDialogShows(const Pixels& screen) {
  auto row_is = [&](int y, int left, int right, int colour) {
    for (int x = left; x <= right; ++x)
      if (screen[y * kScreenWidth + x] != colour) return false;
    return true;
  };
  return row_is(174, 134, 451, 1) && row_is(300, 130, 455, 0);
}

// The first pixel in `within` but in none of `except` where the two screens differ, as text.
// Rows that agree across `within` are passed over whole.
std::string FirstDifference(const Pixels& a, const Pixels& b, const Box& within,
                            const std::vector<Box>& except) {
  const std::size_t width = within.right - within.left + 1;
  for (int y = within.top; y <= within.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth + within.left;
    if (std::memcmp(a.data() + row, b.data() + row, width) == 0) continue;
    for (int x = within.left; x <= within.right; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
      if (a[i] == b[i]) continue;
      bool excepted = false;
      for (const Box& e : except) excepted = excepted || e.Contains(x, y);
      if (!excepted) {
        return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a[i]) +
               " now, " + std::to_string(b[i]) + " expected";
      }
    }
  }
  return "";
}

// A taskbar button drawn pressed with its icon, as the event loop draws it during a click.
struct PressedButton {
  Box box;
  Pixels picture;
};

PressedButton DrawnPressed(const char* label, const char* icon, const Box& box, int icon_x) {
  platform::TheMachine().Reset();
  SetGraphicsMode();
  DrawButton(label, box.left, box.top, box.right - box.left, box.bottom - box.top, 2);
  DrawIcon(icon, icon_x, 464);
  const std::uint8_t* pixels = TheMachine().video().pixels();
  return {box, Pixels(pixels, pixels + kScreenWidth * kScreenHeight)};
}

class Monkey : public platform::HostPort {
 public:
  // The heap is compared over the first and the last `window_` events: a hundred thousand, or a
  // third of a shorter run.
  Monkey(long long events, std::uint64_t seed)
      : events_(events), window_(std::max(1LL, std::min(100'000LL, events / 3))), random_(seed) {
    pressed_ = {DrawnPressed("Run", "run", kRunButton, 8),
                DrawnPressed("Shutdown", "shutdwn", kShutdownButton, 275)};
    // The monkey's own screens are all there from the start, so that only the desktop's use of
    // the heap can change.
    for (Pixels* screen : {&now_, &previous_, &taskbar_, &before_, &dialog_})
      screen->assign(kScreenWidth * kScreenHeight, 0);
  }

  // One run of the desktop, from power-on. True when it ended because the events ran out.
  bool RunOnce() {
    buttons_ = 0;
    first_poll_ = true;
    in_dialog_ = false;
    const int status = host::RunDesktop(*this);
    if (status != 0) Problem("the run ended with status " + std::to_string(status));
    return done_ >= events_ || !problem_.empty();
  }

  bool Poll() override {
    if (!problem_.empty()) return false;
    Check();
    if (!problem_.empty() || done_ >= events_) return false;
    SampleHeap();
    NextEvent();
    ++done_;
    TheMachine().clock().Set(platform::AdvanceClock(kClockStart, kMsPerEvent * done_));
    return true;
  }

  const std::string& problem() const { return problem_; }
  long long done() const { return done_; }
  int dialogs() const { return dialogs_; }
  int runs_ended_by_shutdown() const { return shutdowns_; }
  std::size_t first_window_peak() const { return first_peak_; }
  std::size_t last_window_peak() const { return last_peak_; }
  void CountShutdown() { ++shutdowns_; }

 private:
  void Problem(const std::string& what) {
    if (problem_.empty()) problem_ = "after " + std::to_string(done_) + " events: " + what;
  }

  void Check() {
    platform::Machine& machine = TheMachine();
    if (machine.reporting_error()) return Problem("the error report is showing");
    const platform::MouseDriver& mouse = machine.mouse();
    if (mouse.min_x() != 0 || mouse.max_x() != 639 || mouse.min_y() != 0 || mouse.max_y() != 479)
      return Problem("the pointer's ranges are not the screen");
    if (mouse.x() < mouse.min_x() || mouse.x() > mouse.max_x() || mouse.y() < mouse.min_y() ||
        mouse.y() > mouse.max_y())
      return Problem("the pointer left its ranges");
    if (!kScreen.Contains(MouseX, MouseY) || MouseButtons < 0 || MouseButtons > 7)
      return Problem("the mouse state holds a position off the screen or unknown buttons");
    if (!first_poll_ && machine.video().generation() == generation_) return;
    generation_ = machine.video().generation();
    CheckScreen();
  }

  void CheckScreen() {
    const std::uint8_t* pixels = TheMachine().video().pixels();
    previous_.swap(now_);
    now_.assign(pixels, pixels + kScreenWidth * kScreenHeight);
    if (first_poll_) {
      first_poll_ = false;
      taskbar_ = now_;
      return;
    }
    const bool shows = RunDialogShows(now_);
    if (shows && !in_dialog_) return DialogOpened();
    if (shows) {
      if (std::string d = FirstDifference(now_, dialog_, kScreen, {kRunDialog}); !d.empty())
        Problem("the screen outside the open Run dialog changed at " + d);
      return;
    }
    if (in_dialog_) DialogClosed();
    CheckTaskbar();
  }

  // The Run and Shutdown buttons may show pressed: an earlier region test's wait can leave the
  // pointer over Shutdown with the button already up, and its own wait then begins.
  void CheckTaskbar() {
    if (std::string d =
            FirstDifference(now_, taskbar_, kTaskbar, {kClockText, kRunButton, kShutdownButton});
        !d.empty())
      return Problem("the taskbar changed at " + d);
    for (const PressedButton& button : pressed_) {
      if (FirstDifference(now_, taskbar_, button.box, {}).empty()) continue;
      if (std::string d = FirstDifference(now_, button.picture, button.box, {}); !d.empty())
        return Problem("a taskbar button shows neither raised nor pressed: " + d);
    }
  }

  // Between the last poll and the dialog only the Run button went back up. What the dialog must
  // leave when it closes is the screen it opened on: its rectangle as at the last poll, the rest
  // as now.
  void DialogOpened() {
    in_dialog_ = true;
    ++dialogs_;
    dialog_ = now_;
    if (std::string d = FirstDifference(now_, previous_, kScreen, {kRunDialog, kRunButton});
        !d.empty())
      Problem("opening the Run dialog changed the screen outside it at " + d);
    before_ = now_;
    for (int y = kRunDialog.top; y <= kRunDialog.bottom; ++y) {
      const int first = y * kScreenWidth + kRunDialog.left;
      std::copy(previous_.begin() + first,
                previous_.begin() + first + kRunDialog.right - kRunDialog.left + 1,
                before_.begin() + first);
    }
  }

  // The click that ended the typing is still in the mouse state; the event loop's later tests
  // of the same pass act on it before the next poll.
  void DialogClosed() {
    in_dialog_ = false;
    std::vector<Box> changed{kClockText};
    if (InControlPanelRegion(MouseX, MouseY)) changed.push_back(kControlPanelWindow);
    if (InShutdownRegion(MouseX, MouseY)) changed.push_back(kShutdownButton);
    if (std::string d = FirstDifference(now_, before_, kScreen, changed); !d.empty())
      Problem("closing the Run dialog did not put the screen back: " + d);
  }

  void SampleHeap() {
    if (done_ % 100 != 0) return;
    const std::size_t heap = HeapInUse();
    if (done_ < window_) first_peak_ = std::max(first_peak_, heap);
    if (done_ >= events_ - window_) last_peak_ = std::max(last_peak_, heap);
  }

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Moves stay mostly near the pointer, with jumps anywhere (a third of them to the taskbar,
  // some far off the screen for the driver to clamp); buttons are mostly the left one.
  void NextEvent() {
    const int kind = Uniform(0, 99);
    platform::Machine& machine = TheMachine();
    if (kind < 45) {
      x_ += Uniform(-8, 8);
      y_ += Uniform(-8, 8);
      x_ = std::clamp(x_, -20, 659);
      y_ = std::clamp(y_, -20, 499);
      machine.mouse().HostMove(x_, y_);
    } else if (kind < 60) {
      const int where = Uniform(0, 9);
      x_ = where < 8 ? Uniform(0, 639) : Uniform(-2000, 2000);
      y_ = where < 4 ? Uniform(0, 479) : where < 8 ? Uniform(455, 479) : Uniform(-2000, 2000);
      machine.mouse().HostMove(x_, y_);
    } else if (kind < 80) {
      const int which = Uniform(0, 9);
      buttons_ ^= which < 8 ? 1 : which == 8 ? 2 : 4;
      machine.mouse().HostButtons(buttons_);
    } else if (kind < 95) {
      machine.keyboard().Push(RandomKey());
    }
  }

  platform::Key RandomKey() {
    const int kind = Uniform(0, 9);
    if (kind < 6) return {static_cast<std::uint8_t>(Uniform(32, 126)), 0};
    if (kind == 6) return {platform::kEnter, 0};
    if (kind == 7) return {platform::kEscape, 0};
    if (kind == 8) return {platform::kBackspace, 0};
    return {0, static_cast<std::uint8_t>(Uniform(59, 134))};
  }

  // The clock runs on with the events, from just before midnight at the end of a year.
  static constexpr platform::ClockReading kClockStart{1999, 12, 31, 23, 50, 0, 0};
  static constexpr long long kMsPerEvent = 7;

  long long events_;
  long long window_;
  long long done_ = 0;
  std::mt19937_64 random_;
  int x_ = 320, y_ = 240, buttons_ = 0;

  std::string problem_;
  bool first_poll_ = true;
  std::uint64_t generation_ = 0;
  Pixels now_, previous_, taskbar_, before_, dialog_;
  std::vector<PressedButton> pressed_;
  bool in_dialog_ = false;
  int dialogs_ = 0;
  int shutdowns_ = 0;
  std::size_t first_peak_ = 0, last_peak_ = 0;
};

class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

TEST(MonkeyTest, RandomInputNeverBreaksTheDesktop) {
  const long long events = FromEnvironment("DESK16_MONKEY_EVENTS", 200'000);
  const auto seed = static_cast<std::uint64_t>(FromEnvironment("DESK16_MONKEY_SEED", 16));
  InDirectory data(std::filesystem::path(DESK16_SOURCE_DIR) / "data");
  Monkey monkey(events, seed);
  while (!monkey.RunOnce()) monkey.CountShutdown();
  TheMachine().AttachHost(nullptr);

  ASSERT_EQ(monkey.problem(), "") << "seed " << seed;
  EXPECT_EQ(monkey.done(), events);
  // The stream must reach what it is meant to test.
  EXPECT_GT(monkey.dialogs(), 0);
  EXPECT_GT(monkey.runs_ended_by_shutdown(), 0);
  // Room for what is held only while the Run dialog is open (its 40,000-byte save buffer), which
  // one window's samples may catch and the other's miss; a leak of as little as a byte every ten
  // events still shows in a million.
  constexpr std::size_t kSlack = 64 * 1024;
  EXPECT_LE(monkey.last_window_peak(), monkey.first_window_peak() + kSlack)
      << "the heap grew from " << monkey.first_window_peak() << " to " << monkey.last_window_peak()
      << " bytes";
  std::cout << "[ monkey   ] " << monkey.done() << " events, seed " << seed << ", "
            << monkey.dialogs() << " Run dialogs, " << monkey.runs_ended_by_shutdown()
            << " shutdowns; heap " << monkey.first_window_peak() << " -> "
            << monkey.last_window_peak() << " bytes\n";
}

}  // namespace
