// The window at a show: the chosen clock (--clock), kiosk mode (--kiosk: the desktop started
// afresh instead of ending, the guarded way out), the idle reset, the attract demo (--demo) and
// the remembered window. Each picture is compared exactly with a headless shot of the same steps.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

#include <string>
#include <thread>
#include <vector>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

// The clock starts at the reading given and runs from there: the time, and after a click on the
// clock the date, are those of the reading, not of today.
TEST_F(RealWindowTest, TheClockStartsAtTheChosenReading) {
  const std::string reading = "10:30:00.00 06-01-1994";
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless("clock " + reading +
                            "\nshot time.png pointer\nclick 580 467\nwait 50\nshot date.png "
                            "pointer\n",
                        {"time.png", "date.png"}, shots),
            0);
  StartWindow({"--scale", "1", "--clock", reading}, DataDir());
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "chosen-clock-time"), "");
  Xdo({"mousemove", "--window", std::to_string(window_), "580", "467", "click", "1"});
  ASSERT_EQ(WaitForPicture(shots[1], {1, 0, 0}, "chosen-clock-date"), "");
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

// A kiosk covers the 1600x1200 display: the picture at scale 2, centred.
const Placement kKiosk{2, 160, 120};
// A reading whose minute lasts the whole test, so that every shot shows the same time.
const std::string kReading = "10:30:00.00 06-01-1994";
// The clock line, and the first poll, before which input would be lost.
const std::string kClockLine = "clock " + kReading + "\nwait 10\n";

class KioskTest : public RealWindowTest {
 protected:
  // Clicks screen pixel (x, y) of the kiosk's picture.
  void Click(int x, int y) {
    Xdo({"mousemove", "--window", std::to_string(window_), std::to_string(kKiosk.WindowX(x)),
         std::to_string(kKiosk.WindowY(y)), "click", "1"});
  }
};

// Shutdown starts the desktop afresh, as at power-on: it reads its icon files again (one taken
// away meanwhile gives the error report), and the error report's key starts it afresh too (the
// file put back, the desktop comes up whole). The state of the run before (the clock showing
// the date) is gone.
TEST_F(KioskTest, ShutdownAndTheErrorReportsKeyStartTheDesktopAfresh) {
  const fs::path icons = dir_.path() / "icons";
  fs::copy(DataDir(), icons);
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless(kClockLine + "click 580 467\nwait 50\nshot date.png pointer\n",
                        {"date.png"}, shots),
            0);
  const Screen date = shots[0];
  ASSERT_EQ(RunHeadless(kClockLine + "move 100 100\nwait 50\nshot start.png pointer\n",
                        {"start.png"}, shots),
            0);
  const Screen start = shots[0];
  const fs::path no_icons = dir_.path() / "no-icons";
  fs::create_directories(no_icons);
  ASSERT_EQ(RunHeadless("shot report.png pointer\nkey space\n", {"report.png"}, shots, no_icons),
            1);
  const Screen report = shots[0];

  StartWindow({"--kiosk", "--clock", kReading}, icons);
  Click(580, 467);
  ASSERT_EQ(WaitForPicture(date, kKiosk, "kiosk-date"), "");
  fs::rename(icons / "bg8.ico", dir_.path() / "bg8.ico");
  Click(300, 467);  // Shutdown
  ASSERT_EQ(WaitForPicture(report, kKiosk, "kiosk-report-after-shutdown"), "");
  fs::rename(dir_.path() / "bg8.ico", icons / "bg8.ico");
  Xdo({"key", "space"});
  Xdo({"mousemove", "--window", std::to_string(window_), std::to_string(kKiosk.WindowX(100)),
       std::to_string(kKiosk.WindowY(100))});
  ASSERT_EQ(WaitForPicture(start, kKiosk, "kiosk-afresh-after-the-report"), "");
  EXPECT_EQ(Desk16Errors(), "desk16: File not found: bg8.ico\n");
  EXPECT_EQ(ExitStatus(0ms), -1);
  kill(desk16_.pid(), SIGTERM);
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

// A kiosk whose icon file is broken shows the error report at every fresh start, and each report
// writes its line to standard error: over days, a flood of one line. Standard error holds it
// once, then the count of the same lines after it: said when it reaches ten, and the whole count
// again as the kiosk ends. Each report is waited for in the transcript: the line of the fresh
// start before it is whole once the report's own line begins.
TEST_F(KioskTest, ABrokenIconFilesReportsAreSaidOnceThenCounted) {
  const fs::path icons = dir_.path() / "icons";
  fs::copy(DataDir(), icons);
  dir_.Write("icons/run.ico", "junk");  // cut off before its header ends
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless("shot report.png pointer\nkey space\n", {"report.png"}, shots, icons), 1);
  const fs::path said = dir_.path() / "said.txt";
  StartWindow({"--kiosk", "--transcript", said.string()}, icons);
  ASSERT_EQ(WaitForPicture(shots[0], kKiosk, "kiosk-broken-icon-report"), "");
  TranscriptLines lines(said);
  // The line each report writes to standard error.
  const std::string line = "desk16: Input past end of file: run.ico\n";
  for (int report = 2; report <= 12; ++report) {
    SCOPED_TRACE("report " + std::to_string(report));
    Xdo({"key", "space"});
    ASSERT_EQ(lines.WaitFor("Starting again", desk16_), "Starting again after the error report.");
  }
  // The desktop said the eleventh report's line before it took the key that started the twelfth.
  EXPECT_EQ(Desk16Errors(), line + "desk16: the line above came again 10 times\n");
  kill(desk16_.pid(), SIGTERM);
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  EXPECT_EQ(Desk16Errors(), line + "desk16: the line above came again 10 times\n" +
                                "desk16: the line above came again 11 times\n");
}

// Only Ctrl+Alt+End held together for 3 seconds ends a kiosk, with status 0: not one of its keys
// alone, not the three tapped together, not the window system's request to close.
TEST_F(KioskTest, OnlyTheHeldCombinationOrASignalEndsIt) {
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless(kClockLine + "move 100 100\nwait 50\nshot start.png pointer\n" +
                            "click 580 467\nwait 50\nshot date.png pointer\n" +
                            "click 580 467\nwait 50\nshot time.png pointer\n",
                        {"start.png", "date.png", "time.png"}, shots),
            0);
  StartWindow({"--kiosk", "--clock", kReading}, DataDir());
  Xdo({"mousemove", "--window", std::to_string(window_), std::to_string(kKiosk.WindowX(100)),
       std::to_string(kKiosk.WindowY(100))});
  ASSERT_EQ(WaitForPicture(shots[0], kKiosk, "kiosk-start"), "");
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  for (const char* key : {"Control_L", "Alt_L", "End", "ctrl+alt+End", "alt+F4"}) {
    Xdo({"key", key});
  }
  // Still there: the clock answers its clicks.
  Click(580, 467);
  ASSERT_EQ(WaitForPicture(shots[1], kKiosk, "kiosk-still-running"), "");
  Click(580, 467);
  ASSERT_EQ(WaitForPicture(shots[2], kKiosk, "kiosk-still-running-2"), "");
  EXPECT_EQ(ExitStatus(0ms), -1);

  Xdo({"keydown", "ctrl+alt+End"});
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  Xdo({"keyup", "ctrl+alt+End"});
  EXPECT_EQ(Desk16Errors(), "");
}

// The host's pointer is kept on the picture: moved past its corner, it stops there.
TEST_F(KioskTest, ThePointerIsKeptOnThePicture) {
  StartWindow({"--kiosk"}, DataDir());
  Xdo({"mousemove", "800", "600"});
  Xdo({"mousemove_relative", "--", "-700", "-550"});
  Launch where;
  where.argv = {"xdotool", "getmouselocation", "--shell"};
  where.env = {"DISPLAY=" + display_.name()};
  Outcome outcome = RunToEnd(where, kPatience, dir_.path());
  EXPECT_NE(outcome.out.find("X=160\nY=120\n"), std::string::npos) << outcome.out;
  kill(desk16_.pid(), SIGTERM);
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

// With no input for the idle time the desktop starts afresh; untouched, it is left as it is.
TEST_F(RealWindowTest, TheIdleResetBringsBackTheStartUpPicture) {
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless(kClockLine + "shot start.png pointer\nclick 580 467\nwait 50\nshot "
                                     "date.png pointer\n",
                        {"start.png", "date.png"}, shots),
            0);
  // 0.1 minutes: 6 s.
  const std::string said = (dir_.path() / "said.txt").string();
  StartWindow({"--scale", "1", "--clock", kReading, "--idle-reset", "0.1", "--transcript", said},
              DataDir());
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "idle-start"), "");
  Xdo({"mousemove", "--window", std::to_string(window_), "580", "467", "click", "1"});
  ASSERT_EQ(WaitForPicture(shots[1], {1, 0, 0}, "idle-date"), "");
  // The pointer is left where it is: the fresh desktop shows its own, as at power-on.
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "idle-reset"), "");
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  // A listener is told why the desktop came back, before it is announced again.
  const std::string text = ReadFile(said);
  EXPECT_NE(text.find("\nStarting again after 6 seconds without use.\nDesk16 desktop.\n"),
            std::string::npos)
      << text;
}

// The demo plays from the start, over and over; the first real input stops it and the visitor
// has a fresh desktop.
TEST_F(RealWindowTest, TheDemoPlaysOverAndOverUntilTheFirstInput) {
  const std::string demo = "wait 300\nclick 20 467\nwait 700\n";
  dir_.Write("demo.script", demo);
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless("shot demo-start.png pointer\nwait 300\nclick 20 467\nwait 50\nshot "
                        "demo-run.png pointer\n",
                        {"demo-start.png", "demo-run.png"}, shots),
            0);
  const Screen demo_start = shots[0], demo_run = shots[1];
  ASSERT_EQ(
      RunHeadless(kClockLine + "move 100 100\nwait 50\nshot fresh.png pointer\n", {"fresh.png"},
                  shots),
      0);
  const std::string said = (dir_.path() / "said.txt").string();
  StartWindow({"--scale", "1", "--clock", kReading, "--demo", (dir_.path() / "demo.script").string(),
               "--transcript", said},
              DataDir());
  ASSERT_EQ(WaitForPicture(demo_run, {1, 0, 0}, "demo-run"), "");
  ASSERT_EQ(WaitForPicture(demo_start, {1, 0, 0}, "demo-again"), "");
  ASSERT_EQ(WaitForPicture(demo_run, {1, 0, 0}, "demo-run-again"), "");
  Xdo({"mousemove", "--window", std::to_string(window_), "100", "100", "click", "1"});
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "demo-stopped"), "");
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  const std::string text = ReadFile(said);
  EXPECT_NE(text.find("\nThe demo starts again.\nDesk16 desktop.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nDemo stopped. Starting again.\nDesk16 desktop.\n"), std::string::npos)
      << text;
}

// Alt+Enter while a script plays (--play) changes the mode at once, as on the live desktop: the
// window closed during the playing is remembered full screen.
TEST_F(RealWindowTest, AltEnterWhileAScriptPlaysChangesTheModeAtOnce) {
  dir_.Write("long.script", kClockLine + "wait 60000\n");
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless(kClockLine + "shot start.png pointer\n", {"start.png"}, shots), 0);
  StartWindow({"--scale", "1", "--play", (dir_.path() / "long.script").string()}, DataDir());
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "playing"), "");
  Xdo({"key", "--window", std::to_string(window_), "alt+Return"});
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  const std::string kept = ReadFile(dir_.path() / "state" / "desk16" / "window");
  EXPECT_NE(kept.find("\nfullscreen 1\n"), std::string::npos) << kept;
}

}  // namespace
}  // namespace window_test

namespace window_test {
namespace {

// A kiosk holds the keyboard while it is shown: the window manager's own keys (openbox's
// Ctrl+Alt+Right to another desktop, Super+D to show the desktop, Super+F2 to desktop 2) never
// reach the manager, and the show stays on the screen. Iconified from outside (as a window
// manager's menu or a taskbar does) it takes itself back. On a bare server nothing hides it.
TEST_F(KioskTest, TheWindowManagersKeysAndIconifyingDoNotHideIt) {
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless(kClockLine + "move 100 100\nwait 50\nshot start.png pointer\n",
                        {"start.png"}, shots),
            0);
  StartWindow({"--kiosk", "--clock", kReading}, DataDir());
  Xdo({"mousemove", "--window", std::to_string(window_), std::to_string(kKiosk.WindowX(100)),
       std::to_string(kKiosk.WindowY(100))});
  ASSERT_EQ(WaitForPicture(shots[0], kKiosk, "kiosk-shown"), "");
  for (const char* keys : {"ctrl+alt+Right", "super+d", "super+F2"}) {
    SCOPED_TRACE(keys);
    Xdo({"key", keys});
    ASSERT_EQ(WaitForPicture(shots[0], kKiosk, "kiosk-after-keys"), "");
  }
  Xdo({"windowminimize", std::to_string(window_)});
  ASSERT_EQ(WaitForPicture(shots[0], kKiosk, "kiosk-after-iconify"), "");
  kill(desk16_.pid(), SIGTERM);
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

}  // namespace
}  // namespace window_test
