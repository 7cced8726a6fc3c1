// desk16 in a real window, worked as a person works it: xdotool moves, clicks and types on a
// virtual X server, and after every step the window's pixels, read back from the server, must
// equal the headless shot of the same steps, pointer included, at scale 1 and 2, and at 3 where
// the window's partial frames could leave stale pixels. The endings (Shutdown, closing the
// window, the error report) give the headless host's exit statuses.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/sixteen_colours.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

enum class Act { kMove, kClick, kPress, kRelease, kType, kKey };

// One thing the user does, said both ways: as a headless script line and as xdotool's command.
struct Step {
  const char* name;
  Act act;
  int x = 0, y = 0;           // the screen pixel, for a move or a click
  std::string text{};         // what to type, or the script's name of the key
  std::string xdotool_key{};  // xdotool's name of the key
};

std::string ScriptLine(const Step& step) {
  const std::string at = std::to_string(step.x) + " " + std::to_string(step.y);
  switch (step.act) {
    case Act::kMove:
      return "move " + at + "\n";
    case Act::kClick:
      return "click " + at + "\n";
    case Act::kPress:
      return "press left\n";
    case Act::kRelease:
      return "release left\n";
    case Act::kType:
      return "type " + step.text + "\n";
    case Act::kKey:
      return "key " + step.text + "\n";
  }
  return "";
}

// A move aims at the last window pixel of the screen pixel's block, a click at the first: both
// must land on that screen pixel.
std::vector<std::string> XdotoolArgs(const Step& step, const Placement& p, unsigned long window) {
  const std::string id = std::to_string(window);
  const int last = p.scale - 1;
  switch (step.act) {
    case Act::kMove:
      return {"mousemove", "--window", id, std::to_string(p.WindowX(step.x, last)),
              std::to_string(p.WindowY(step.y, last))};
    case Act::kClick:
      return {"mousemove",
              "--window",
              id,
              std::to_string(p.WindowX(step.x)),
              std::to_string(p.WindowY(step.y)),
              "click",
              "1"};
    case Act::kPress:
      return {"mousedown", "1"};
    case Act::kRelease:
      return {"mouseup", "1"};
    case Act::kType:
      return {"type", "--delay", "20", step.text};
    case Act::kKey:
      return {"key", step.xdotool_key};
  }
  return {};
}

const Step kShutdown{"shutdown", Act::kClick, 300, 467};

// The desktop's own tour: Run, a name typed and entered, Control Panel pressed and held, the
// clock switched to the date.
const std::vector<Step> kTour = {
    {"pointer-on-run", Act::kMove, 20, 467},
    {"run-dialog", Act::kClick, 20, 467},
    {"name-typed", Act::kType, 0, 0, "notepad"},
    {"enter-closes-the-dialog", Act::kKey, 0, 0, "enter", "Return"},
    {"pointer-on-control-panel", Act::kMove, 200, 467},
    {"control-panel-held", Act::kPress},
    {"control-panel-released", Act::kRelease},
    {"clock-shows-the-date", Act::kClick, 580, 467},
};

// The headless script of `steps`, with a shot of the screen and pointer before the first and
// after each, then `ending`; `names` gets the shot files' names.
std::string TourScript(const std::vector<Step>& steps, const std::string& ending,
                       std::vector<std::string>& names) {
  names = {"start.png"};
  std::string script = "shot start.png pointer\n";
  for (const Step& step : steps) {
    names.push_back(std::string(step.name) + ".png");
    script += ScriptLine(step) + "wait 50\nshot " + names.back() + " pointer\n";
  }
  return script + ending;
}

class RealWindowTourTest : public RealWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(RealWindowTourTest, EveryStepLooksAsHeadlessAndShutdownEndsWith0) {
  const int scale = GetParam();
  const Placement placement{scale, 0, 0};
  std::vector<std::string> names;
  std::vector<Picture> shots;
  const std::string script = TourScript(kTour, ScriptLine(kShutdown), names);
  const int headless_status = RunHeadlessAtEveryMinute(script, names, shots);
  ASSERT_EQ(headless_status, 0);

  StartWindow({"--scale", std::to_string(scale)}, DataDir());
  const std::string prefix = "scale" + std::to_string(scale) + "-";
  ASSERT_EQ(WaitForPicture(shots[0], placement, prefix + "start"), "");
  for (std::size_t i = 0; i < kTour.size(); ++i) {
    Xdo(XdotoolArgs(kTour[i], placement, window_));
    ASSERT_EQ(WaitForPicture(shots[i + 1], placement, prefix + kTour[i].name), "");
  }
  Xdo(XdotoolArgs(kShutdown, placement, window_));
  EXPECT_EQ(ExitStatus(), headless_status) << Desk16Errors();
  EXPECT_EQ(Desk16Errors(), "");  // nothing said, X error text least of all
}

INSTANTIATE_TEST_SUITE_P(Scales, RealWindowTourTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Scale" + std::to_string(info.param);
                         });

// A window at scale 3, on a display large enough to hold it whole (1920x1440).
class ScaleThreeWindowTest : public RealWindowTest {
 protected:
  ScaleThreeWindowTest() {
    display_width_ = 2048;
    display_height_ = 1536;
  }
};

// The window sends only the bands of a frame that changed. Where one could leave stale pixels:
// a dialog closing as the pointer crosses where it was, a dialog opening as its button springs
// back far below it, the pointer jumping between bands, a dialog over the Control Panel window
// and closing off it again. After every step the whole window must equal the headless shot.
TEST_F(ScaleThreeWindowTest, OnlyTheChangedBandsAreSentAndNoStalePixelIsLeft) {
  const std::vector<Step> steps = {
      {"run-dialog", Act::kClick, 20, 467},
      {"dialog-closed", Act::kKey, 0, 0, "escape", "Escape"},
      {"pointer-where-the-dialog-was", Act::kMove, 200, 200},
      {"pointer-across-to-its-corner", Act::kMove, 450, 295},
      {"run-dialog-again", Act::kClick, 20, 467},
      {"pointer-into-the-dialog", Act::kMove, 300, 240},
      {"name-typed", Act::kType, 0, 0, "ab"},
      {"enter-closes-the-dialog", Act::kKey, 0, 0, "enter", "Return"},
      {"pointer-on-control-panel", Act::kMove, 200, 467},
      {"control-panel-held", Act::kPress},
      {"control-panel-released", Act::kRelease},
      {"pointer-across-the-panel", Act::kMove, 120, 80},
      {"run-dialog-over-the-panel", Act::kClick, 20, 467},
      {"pointer-over-both", Act::kMove, 150, 180},
      {"dialog-closed-over-the-panel", Act::kKey, 0, 0, "escape", "Escape"},
      {"pointer-to-the-top-right", Act::kMove, 639, 0},
  };
  const Placement placement{3, 0, 0};
  std::vector<std::string> names;
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute(TourScript(steps, "", names), names, shots), 0);

  StartWindow({"--scale", "3"}, DataDir());
  ASSERT_EQ(WaitForPicture(shots[0], placement, "scale3-start"), "");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Xdo(XdotoolArgs(steps[i], placement, window_));
    ASSERT_EQ(WaitForPicture(shots[i + 1], placement, std::string("scale3-") + steps[i].name),
              "");
  }
}

// Resized, the window keeps the picture at the largest whole scale that fits, centred on black,
// and the pointer still lands on the pixel it is over. Closing the window then ends the run as
// the end of a script does.
// The menu entry's StartupWMClass is the window's class, also for a copy of the program under
// another name, so that a desktop's taskbar puts the window under the entry's icon.
TEST_F(RealWindowTest, TheMenuEntryNamesTheWindowsClass) {
  const std::string entry = ReadFile(fs::path(DESK16_SOURCE_DIR) / "packaging/desk16.desktop.in");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(entry, m, std::regex("\nStartupWMClass=([^\n]*)\n"))) << entry;
  const fs::path copy = dir_.path() / "renamed-desk16";
  fs::copy_file(DESK16_BINARY, copy);
  fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);
  program_ = copy;
  StartWindow({"--scale", "1"}, DataDir());
  EXPECT_EQ(x_.WindowClass(window_), m[1].str());
}

TEST_F(RealWindowTest, AResizedWindowIsLetterboxedAndClosingItEndsWith0) {
  const std::vector<Step> moves = {{"pointer-at-100-50", Act::kMove, 100, 50},
                                   {"pointer-at-the-last-pixel", Act::kMove, 639, 479}};
  std::vector<std::string> names;
  std::vector<Picture> shots;
  const int headless_status =
      RunHeadlessAtEveryMinute(TourScript(moves, "", names), names, shots);
  ASSERT_EQ(headless_status, 0);

  StartWindow({"--scale", "1"}, DataDir());
  const std::string id = std::to_string(window_);
  // The window is put at the top left so that every size tried lies on the screen.
  Xdo({"windowmove", id, "0", "0"});
  Xdo({"windowsize", id, "1000", "700"});
  const Placement wide{1, 180, 110};
  ASSERT_EQ(WaitForPicture(shots[0], wide, "resized-1000x700"), "");
  Xdo(XdotoolArgs(moves[0], wide, window_));
  ASSERT_EQ(WaitForPicture(shots[1], wide, "resized-1000x700-pointer"), "");

  Xdo({"windowsize", id, "1400", "1000"});
  const Placement doubled{2, 60, 20};
  ASSERT_EQ(WaitForPicture(shots[1], doubled, "resized-1400x1000"), "");
  Xdo(XdotoolArgs(moves[1], doubled, window_));
  ASSERT_EQ(WaitForPicture(shots[2], doubled, "resized-1400x1000-pointer"), "");

  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), headless_status) << Desk16Errors();
  EXPECT_EQ(Desk16Errors(), "");
}

// --stats names the scale in use in drawable pixels; on an X server a point is a pixel.
TEST_F(RealWindowTest, StatsNameTheScaleInDrawablePixels) {
  std::vector<std::string> names;
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute(TourScript({}, "", names), names, shots), 0);
  StartWindow({"--scale", "2", "--stats"}, DataDir());
  ASSERT_EQ(WaitForPicture(shots[0], {2, 0, 0}, "stats-scale2"), "");
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  EXPECT_NE(Desk16Errors().find(
                "  scale: 2 drawable pixels a screen pixel (drawable 1280x960, window 1280x960)\n"),
            std::string::npos)
      << Desk16Errors();
}

// A frame sends only the bands that changed, and the pointer coming into the window or leaving
// it (or the focus going with it) sends nothing more: --stats counts the window pixels sent. At
// scale 2 Run's dialog opens as its button springs back far below it: one box over both would
// be at least 453x308 screen pixels; the dialog and the button are under a third of that.
TEST_F(RealWindowTest, AFrameSendsOnlyTheBandsThatChanged) {
  const std::vector<Step> steps = {{"run-dialog", Act::kClick, 20, 467},
                                   {"dialog-closed", Act::kKey, 0, 0, "escape", "Escape"}};
  const Placement placement{2, 0, 0};
  std::vector<std::string> names;
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute(TourScript(steps, "", names), names, shots), 0);
  StartWindow({"--scale", "2", "--stats"}, DataDir());
  ASSERT_EQ(WaitForPicture(shots[0], placement, "bands-start"), "");
  for (int i = 0; i < 10; ++i) {
    Xdo({"mousemove", std::to_string(kDisplayWidth - 1), std::to_string(kDisplayHeight - 1)});
    Xdo({"mousemove", "--window", std::to_string(window_), "300", "200"});
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Xdo(XdotoolArgs(steps[i], placement, window_));
    ASSERT_EQ(WaitForPicture(shots[i + 1], placement, std::string("bands-") + steps[i].name), "");
  }
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  std::smatch m;
  const std::string stats = Desk16Errors();
  ASSERT_TRUE(std::regex_search(
      stats, m, std::regex("window pixels sent: \\d+, \\d+ a frame; whole-window frames: (\\d+); "
                           "the largest other frame: (\\d+)")))
      << stats;
  // The first frame is whole, and the window's mapping may paint it again; twenty crossings of
  // its edge would be twenty more.
  EXPECT_LE(std::stol(m[1]), 3) << stats;
  const long one_box = 453L * 308 * 2 * 2;
  EXPECT_LT(std::stol(m[2]), one_box / 2) << stats;
}

// Full screen that no window manager grants (Xvfb has none) leaves the window at its size, while
// SDL hands out a surface of the whole display: the picture must be laid out for the window as
// it really is, at start and after a burst of Alt+Enter presses, and the pointer land where it
// is aimed. Started at the default scale, 2 on this display, the window is 1280x960. A window
// manager grants it: the picture is then centred on the 1600x1200 display, and the burst, an
// odd number of presses, ends in the window full screen left.
TEST_F(RealWindowTest, FullScreenNotGrantedKeepsThePictureInTheWindow) {
  const std::vector<Step> moves = {{"pointer-at-100-50", Act::kMove, 100, 50}};
  std::vector<std::string> names;
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute(TourScript(moves, "", names), names, shots), 0);

  StartWindow({"--fullscreen"}, DataDir());
  const Placement window{2, 0, 0};
  const Placement full = managed() ? Placement{2, 160, 120} : window;
  // (A window that covers the display has the X pointer, left in its corner, over it from the
  // start: the desktop's pointer is then there, and the first picture is the one after a move.)
  if (!managed()) {
    ASSERT_EQ(WaitForPicture(shots[0], full, "fullscreen-start"), "");
  }
  Xdo(XdotoolArgs(moves[0], full, window_));
  ASSERT_EQ(WaitForPicture(shots[1], full, "fullscreen-pointer"), "");

  // Fifty-one presses are a few changes of mode, not a queue of fifty-one each waiting on the
  // window system; the picture stays laid out for the window. (While the changes settle SDL may
  // put the pointer back where it was, so the pointer is not moved meanwhile.)
  std::vector<std::string> burst = {"key", "--window", std::to_string(window_), "--delay", "2"};
  burst.insert(burst.end(), 51, "alt+Return");
  Xdo(burst);
  if (!managed()) {
    ASSERT_EQ(WaitForPicture(shots[1], window, "after-alt-enter-burst"), "");
  } else {
    // The window manager moves the window back under the pointer as the changes settle, and
    // the desktop's pointer follows the real one: it is aimed again until it lands.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::string shown;
    do {
      Xdo(XdotoolArgs(moves[0], window, window_));
      shown = WaitForPicture(shots[1], window, "after-alt-enter-burst", 2s);
    } while (!shown.empty() && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(shown, "");
  }

  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

// Without its icon files the desktop shows the error report in the window; a key ends the run
// with status 1, and so does closing the window while the report waits.
TEST_F(RealWindowTest, TheErrorReportShowsAndEndsWith1ByKeyOrByClosing) {
  const fs::path empty = dir_.path() / "no-icons";
  fs::create_directories(empty);
  std::vector<Screen> shots;
  const int by_key =
      RunHeadless("shot report.png pointer\nkey space\n", {"report.png"}, shots, empty);
  ASSERT_EQ(by_key, 1);
  std::vector<Screen> ignored;
  const int by_end = RunHeadless("wait 10\n", {}, ignored, empty);
  ASSERT_EQ(by_end, 1);

  StartWindow({"--scale", "1"}, empty);
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "error-report"), "");
  Xdo({"key", "space"});
  EXPECT_EQ(ExitStatus(), by_key);
  EXPECT_EQ(Desk16Errors(), "desk16: File not found: bg8.ico\n");

  StartWindow({"--scale", "2"}, empty);
  ASSERT_EQ(WaitForPicture(shots[0], {2, 0, 0}, "error-report-scale2"), "");
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), by_end);
}

// A background of all 16 colours: the window shows each as the table of the colours has it
// (the pixels are read back as RGB and named by that table, not by the hosts' palette).
TEST_F(RealWindowTest, EveryColourReachesTheWindowAsTheTableHasIt) {
  const fs::path data = dir_.path() / "all-colours";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(DataDir())) {
    if (entry.path().extension() == ".ico") fs::copy_file(entry.path(), data / entry.path().filename());
  }
  dir_.Write("all-colours/bg8.ico", sixteen_colours::kAllColoursTile);
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute("shot colours.png pointer\n", {"colours.png"}, shots, data), 0);
  for (int i = 0; i < 16; ++i) {
    ASSERT_NE(std::count(shots[0][0].begin(), shots[0][0].end(), i), 0) << "no colour " << i;
  }
  for (int scale : {1, 2}) {
    StartWindow({"--scale", std::to_string(scale)}, data);
    EXPECT_EQ(WaitForPicture(shots[0], {scale, 0, 0}, "all-colours-scale" + std::to_string(scale)),
              "");
    std::string error;
    ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
    EXPECT_EQ(ExitStatus(), 0);
  }
}

// The window reads the local time to the hundredth: with the real-time clock held still at an
// instant (a preloaded library, tests/window/still_clock.cpp), the taskbar shows what the
// headless run shows with that reading. The instants sit at the edge where the desktop rounds
// the seconds up (.49 stays, .50 goes up a minute, and at the year's end a day), in UTC and in a
// zone half an hour off the hour.
TEST_F(RealWindowTest, TheClockReadsTheLocalTimeToTheHundredth) {
  struct Instant {
    const char* zone;
    const char* epoch;  // seconds since 1970, UTC
    const char* reading;
  };
  const std::vector<Instant> instants = {
      {"UTC", "1797944879.499", "clock 13:07:59.49 12-22-2026\n"},
      {"UTC", "1797944879.500", "clock 13:07:59.50 12-22-2026\n"},
      {"Asia/Kolkata", "1797944879.509", "clock 18:37:59.50 12-22-2026\n"},
      {"UTC", "1798761599.500", "clock 23:59:59.50 12-31-2026\n"},
  };
  const Placement placement{1, 0, 0};
  for (const Instant& instant : instants) {
    SCOPED_TRACE(std::string(instant.zone) + " " + instant.epoch);
    std::vector<std::string> names;
    const std::vector<Step> date = {{"clock-shows-the-date", Act::kClick, 580, 467}};
    std::vector<Screen> shots;
    ASSERT_EQ(RunHeadless(instant.reading + TourScript(date, "", names), names, shots), 0);
    // The pointer is put back outside the window, where each run starts it.
    Xdo({"mousemove", std::to_string(kDisplayWidth - 1), std::to_string(kDisplayHeight - 1)});
    StartWindow({"--scale", "1"}, DataDir(),
                {"DESK16_STILL_CLOCK=" + std::string(instant.epoch),
                 "TZ=" + std::string(instant.zone), "LD_PRELOAD=" DESK16_STILL_CLOCK,
                 "ASAN_OPTIONS=verify_asan_link_order=0"});
    const std::string name = std::string("clock-") + instant.epoch;
    ASSERT_EQ(WaitForPicture(shots[0], placement, name + "-time"), "");
    Xdo(XdotoolArgs(date[0], placement, window_));
    ASSERT_EQ(WaitForPicture(shots[1], placement, name + "-date"), "");
    std::string error;
    ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
    EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  }
}

// However the window is ended from outside (a signal, another client destroying the window or
// cutting desk16's connection, the server going away), the run ends at once with the status
// closing the window gives, or 1 when the display itself is lost, and at most one line: never
// Xlib's error dump.
TEST_F(RealWindowTest, EndingTheWindowFromOutsideGivesOneLineAtMost) {
  struct Ending {
    const char* how;
    std::vector<std::string> xdotool;  // the command, the window's id added; none: SIGTERM
    int status;
    std::string err;
  };
  const std::string destroyed = "desk16: the window was destroyed from outside\n";
  const std::vector<Ending> endings = {
      {"SIGTERM", {}, 0, ""},
      {"destroyed by another client", {"windowclose"}, 0, destroyed},
      {"its client killed, as xkill does", {"windowkill"}, 0, destroyed},
  };
  std::vector<Picture> shots;
  // Started, and shown running (not still starting) before it is ended.
  auto start = [&](const std::string& name) {
    ASSERT_EQ(RunHeadlessAtEveryMinute("shot start.png pointer\n", {"start.png"}, shots), 0);
    StartWindow({"--scale", "1"}, DataDir());
    ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, name), "");
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.how);
    ASSERT_NO_FATAL_FAILURE(start("before-ending"));
    if (ending.xdotool.empty()) {
      kill(desk16_.pid(), SIGTERM);
    } else {
      std::vector<std::string> args = ending.xdotool;
      args.push_back(std::to_string(window_));
      Xdo(args);
    }
    EXPECT_EQ(ExitStatus(), ending.status);
    EXPECT_EQ(Desk16Errors(), ending.err);
  }

  ASSERT_NO_FATAL_FAILURE(start("before-the-server-ends"));
  const std::string name = display_.name();
  x_.Close();
  display_.Stop();
  EXPECT_EQ(ExitStatus(), 1);
  EXPECT_EQ(Desk16Errors(), "desk16: lost the display " + name + "\n");
}

// The server gone while desk16 had no turn, and a new one on the same display number before
// desk16 notices (a login screen's server after the session's, or on a busy machine the next
// test's Xvfb): the new server answering is not desk16's own, so the display is still lost.
TEST_F(RealWindowTest, ANewServerOnTheSameNumberIsNotTakenForTheOneThatWentAway) {
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute("shot start.png pointer\n", {"start.png"}, shots), 0);
  StartWindow({"--scale", "1"}, DataDir());
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "before-the-server-is-replaced"), "");
  const std::string name = display_.name();
  kill(desk16_.pid(), SIGSTOP);
  x_.Close();
  display_.Stop();
  // On a busy machine another test's server may take the number first: then that one answers.
  std::string error, elsewhere;
  XConnection another;
  const bool again = display_.StartAgain(error) || another.Open(name, elsewhere);
  another.Close();
  kill(desk16_.pid(), SIGCONT);
  ASSERT_TRUE(again) << error;
  ASSERT_EQ(display_.name(), name);
  EXPECT_EQ(ExitStatus(), 1);
  EXPECT_EQ(Desk16Errors(), "desk16: lost the display " + name + "\n");
}

// The --stats report that cannot be written (standard error on a full disk) is a failure, not a
// run that ended well: status 2.
TEST_F(RealWindowTest, StatsThatCannotBeWrittenEndWith2) {
  errors_to_ = "/dev/full";
  StartWindow({"--scale", "1", "--stats"}, DataDir());
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 2);
}

// A display that is named but has no server behind it is no display either.
TEST(WindowWithoutDisplay, SaysWhatToDoInOneLineAndExitsWith1) {
  ScratchDir dir;
  const std::string what_to_do = "; run it under xvfb-run, or use --headless SCRIPT\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"DISPLAY=:64999"}, "desk16: cannot open the display :64999 (DISPLAY)"},
      {{"WAYLAND_DISPLAY=nowhere-0", "DISPLAY=:64999"},
       "desk16: cannot open the display nowhere-0 (WAYLAND_DISPLAY) nor the display :64999 "
       "(DISPLAY)"},
      {{}, "desk16: no display: DISPLAY is not set"},
  };
  for (const auto& [display, said] : cases) {
    Launch launch;
    launch.argv = {DESK16_BINARY, "--data", std::string(DESK16_SOURCE_DIR) + "/data"};
    launch.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    launch.env = Desk16Environment();
    launch.env.insert(launch.env.end(), display.begin(), display.end());
    // No runtime directory: a Wayland display's name cannot be found anywhere.
    launch.env.push_back("XDG_RUNTIME_DIR=" + dir.path().string());
    Outcome outcome = RunToEnd(launch, 30s, dir.path());
    SCOPED_TRACE(said);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, said + what_to_do);
  }
}

}  // namespace
}  // namespace window_test
