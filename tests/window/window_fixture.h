// The fixture of the window tests: a virtual X server of the test's own, desk16 started in a
// window on it, xdotool for the input, and the window's pixels read back and compared, exactly,
// with headless shots of the same steps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/first_difference.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/picture.h"
#include "tests/window/process.h"
#include "tests/window/x_display.h"

namespace window_test {

using namespace std::chrono_literals;

// How long a test waits for a step to show (a picture, a window, an exit) before it fails: long,
// so that a busy machine is slow but never wrong.
constexpr std::chrono::seconds kPatience{60};

// In a screen read from the window (tests/support/picture.h): where the window showed no palette
// colour, or a block of a scaled pixel that was not one colour.
constexpr std::uint8_t kNoColour = 255;

// What the window may show at one step: the same screen as it looks at each minute the taskbar's
// clock can show while the test runs. The window shows the real local time, so a step's picture
// is right when it is any of them.
using Picture = std::vector<Screen>;

// Where the test expects the picture in the window.
struct Placement {
  int scale = 1, left = 0, top = 0;
  // The window pixel at (dx, dy) inside the scaled block of screen pixel (x, y).
  int WindowX(int x, int dx = 0) const { return left + scale * x + dx; }
  int WindowY(int y, int dy = 0) const { return top + scale * y + dy; }
};

// Two monitors side by side on one X screen, of different sizes and not lined up at the top, as
// a laptop beside a larger monitor is: display 0 1600x1200 at (0, 0), display 1 1280x720 at
// (1600, 240).
inline const std::vector<Head> kTwoHeads = {{1600, 1200, 0, 0}, {1280, 720, 1600, 240}};

class RealWindowTest : public ::testing::Test {
 protected:
  static constexpr int kDisplayWidth = 1600, kDisplayHeight = 1200;
  // The virtual display's size; a fixture for larger windows sets another before SetUp.
  int display_width_ = kDisplayWidth, display_height_ = kDisplayHeight;
  // The monitors of a multi-head server (tests/window/x_display.h) in place of one Xvfb screen
  // of the display's size, when a fixture names them before SetUp.
  std::vector<Head> heads_;

  void SetUp() override;

  // The window manager the tests run under (DESK16_WINDOW_MANAGER; "openbox" is the one known),
  // or "" on a bare X server.
  static std::string WindowManager();
  bool managed() const { return !WindowManager().empty(); }
  void StartWindowManager();
  void StartHeads();

  static std::filesystem::path DataDir();
  static std::vector<std::string> WindowCommand();
  // xdotool on the test's display; a failure or a hang fails the test.
  void Xdo(const std::vector<std::string>& args);
  // Starts desk16 in a window with `args` and waits until its window is mapped. Its standard error
  // goes to desk16.err in the scratch directory, or to `errors_to_` when that is set.
  // (`env` is added to its environment.)
  void StartWindow(const std::vector<std::string>& args, const std::filesystem::path& data,
                   const std::vector<std::string>& env = {});
  // desk16's command line and environment for StartWindow.
  Launch WindowLaunch(const std::vector<std::string>& args, const std::filesystem::path& data,
                      const std::vector<std::string>& env) const;
  // Waits until desk16's window is mapped, sets window_ and gives it the focus.
  void FindTheWindow();
  // desk16's exit status, waiting at most `timeout`; -1 if it is still running then.
  int ExitStatus(std::chrono::milliseconds timeout = kPatience);
  std::string Desk16Errors() const { return ReadFile(dir_.path() / "desk16.err"); }

  // Reads the window into a screen of colour indices, checking that every scaled block is one
  // colour and everything around the picture is black. Returns what is wrong, or "".
  std::string ReadScreen(const Placement& placement, Screen& screen);
  // Waits (at most kPatience) until the window shows `expected` (any of its screens); returns ""
  // or the last difference, having written the expected screen closest to the window's picture
  // as NAME.png and the window's picture beside it as NAME.actual.png, in the build's
  // tests/window/failures/.
  // (`patience` shorter than kPatience is for a step that is tried again.)
  std::string WaitForPicture(const Picture& expected, const Placement& placement,
                             const std::string& name,
                             std::chrono::milliseconds patience = kPatience);
  std::string WaitForPicture(const Screen& expected, const Placement& placement,
                             const std::string& name) {
    return WaitForPicture(Picture{expected}, placement, name);
  }

  // Waits (at most kPatience) until the window's title matches `pattern` (a regular expression,
  // matched whole); returns "" or the title it last had.
  std::string WaitForTitle(const std::string& pattern);

  // Runs `script` headless in the scratch directory with the icon files of `data`; returns the
  // exit status and fills `shots` with the pictures of the shot files named.
  int RunHeadless(const std::string& script, const std::vector<std::string>& shot_names,
                  std::vector<Screen>& shots, const std::filesystem::path& data = DataDir());
  // The same, once for each minute the window's clock can show during the test (ClockLines),
  // `script` run after the clock line: pictures[i] holds shot i of every run.
  int RunHeadlessAtEveryMinute(const std::string& script,
                               const std::vector<std::string>& shot_names,
                               std::vector<Picture>& pictures,
                               const std::filesystem::path& data = DataDir());

  // Set before StartWindow: desk16 is stopped (SIGSTOP) the moment its window is mapped, before
  // it can draw on; the test lets it go on (SIGCONT) once it has done what must come first.
  bool stop_when_mapped_ = false;
  // The program StartWindow runs instead of WindowCommand()'s (a copy elsewhere, say).
  std::filesystem::path program_;
  // Shell commands run before desk16 replaces the shell (a file size limit, say); empty: none.
  std::string shell_first_;
  ScratchDir dir_;
  VirtualDisplay display_;
  XConnection x_;
  Process window_manager_;
  Process desk16_;
  unsigned long window_ = 0;
  std::filesystem::path errors_to_;
};

// A transcript read as desk16 writes it: each wait is for a line after the one last waited for.
class TranscriptLines {
 public:
  explicit TranscriptLines(std::filesystem::path file) : file_(std::move(file)) {}
  // Waits (at most kPatience, or until `desk16` ends) for a line that begins with `begins`, and
  // returns it; "" when none came.
  std::string WaitFor(const std::string& begins, Process& desk16);
  std::string Text() const { return ReadFile(file_); }

 private:
  std::filesystem::path file_;
  std::size_t read_ = 0;
};

// What desk16 gets added to its environment in these tests: in a LeakSanitizer build, the
// suppression of libdbus's allocations (tests/window/lsan.supp).
std::vector<std::string> Desk16Environment();

// `text` as a regular expression that matches it alone.
std::string RegexQuoted(const std::string& text);

// "clock HH:MM:SS.hh MM-DD-YYYY" for the local time at `at`.
std::string ClockLine(std::chrono::system_clock::time_point at);

// The clock lines for a minute before now, now, and one and two minutes on: while a test of up
// to two minutes runs, the window's clock (real local time) shows the minute one of them shows
// in the headless run at the same step, whatever the virtual time a script's waits add.
std::vector<std::string> ClockLines();

}  // namespace window_test
