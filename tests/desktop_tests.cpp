// Whole behaviours of the desktop, driven through headless scripts and checked on the shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/background.h"
#include "input/line_editor.h"
#include "input/mouse.h"
#include "shell/globals.h"
#include "shell/taskbar_clock.h"
#include "tests/support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

class DesktopTest : public HeadlessRunTest {
 protected:
  static int At(const Screen& s, int x, int y) { return s[y * 640 + x]; }
};

constexpr const char* kStart = "wait 10\nshot before.png\n";
// Ends the line editor as a user does with the mouse: the press is seen by the pass after the
// next key, and that pass still handles one more key.
constexpr const char* kMouseEndsTyping = "press left\nkey x\nwait 10\nkey y\nwait 10\nrelease left\nwait 20\n";

// The whole start-up picture against the one kept in tests/pictures/: every pixel, and so the
// order of drawing that leaves it (an icon drawn before its own button is hidden by the face).
TEST_F(DesktopTest, StartUpLooksAsTheKeptPicture) {
  ASSERT_EQ(Run("clock 13:07:00.00 12-22-2026\nwait 10\nshot start-up.png\n"), 0) << errors_;
  const fs::path kept = fs::path(DESK16_SOURCE_DIR) / "tests" / "pictures" / "start-up.png";
  EXPECT_EQ(FirstDifference(Shot("start-up.png"), ReadShot(kept), std::nullopt, kept), "");
}

TEST_F(DesktopTest, StartUpDrawsTheTaskbar) {
  ASSERT_EQ(Run(kStart), 0) << errors_;
  Screen s = Shot("before.png");
  // The bar between the Shutdown button and the clock panel shows the bar's own frame.
  for (int x = 356; x <= 539; ++x) {
    EXPECT_EQ(At(s, x, 455), 7) << x;
    EXPECT_EQ(At(s, x, 456), 15) << x;
    for (int y = 457; y <= 478; ++y) ASSERT_EQ(At(s, x, y), 7) << x << "," << y;
    EXPECT_EQ(At(s, x, 479), 8) << x;
  }
  for (int y = 456; y <= 478; ++y) EXPECT_EQ(At(s, 1, y), 15) << y;
  for (int y = 455; y <= 479; ++y) EXPECT_EQ(At(s, 0, y), 7) << y;
  for (int y = 456; y <= 479; ++y) EXPECT_EQ(At(s, 639, y), 8) << y;
  EXPECT_EQ(At(s, 1, 479), 8);
  // The Shutdown button's black right edge, the clock panel's white corners.
  for (int y = 457; y <= 477; ++y) EXPECT_EQ(At(s, 355, y), 0) << y;
  EXPECT_EQ(At(s, 637, 457), 15);
  EXPECT_EQ(At(s, 540, 477), 15);
  EXPECT_EQ(At(s, 636, 476), 7);
  EXPECT_EQ(At(s, 540, 457), 0);
  // The labels: the top row of "R" of "Run" and of "S" of "Shutdown".
  for (int x = 19; x <= 23; ++x) EXPECT_EQ(At(s, x, 465), 0) << x;
  EXPECT_EQ(At(s, 286, 465), 7);
  for (int x = 287; x <= 291; ++x) EXPECT_EQ(At(s, x, 465), 0) << x;
  // The 8x8 background tile's last copies end at x = 637: the two columns right of them stay
  // black above the taskbar.
  for (int y = 0; y < 455; ++y) {
    ASSERT_EQ(At(s, 638, y), 0) << y;
    ASSERT_EQ(At(s, 639, y), 0) << y;
  }
  EXPECT_EQ(LastClockText, "12:00 PM");
}

TEST_F(DesktopTest, IconsComeAfterTheButtonsAndThePanelAfterTheIcons) {
  // A run icon wide enough to cross the Programs button, and a shutdwn icon reaching under the
  // clock panel: one row of red each.
  std::string wide = "59,0";
  for (int i = 0; i < 60; ++i) wide += ",4";
  dir_.Write("run.ico", wide + "\r\n");
  std::string long_row = "299,0";
  for (int i = 0; i < 300; ++i) long_row += ",4";
  dir_.Write("shutdwn.ico", long_row + "\r\n");
  ASSERT_EQ(Run(kStart), 0) << errors_;
  Screen s = Shot("before.png");
  EXPECT_EQ(At(s, 60, 464), 4);   // over the Programs button's face
  EXPECT_EQ(At(s, 530, 464), 4);  // on the bar, left of the clock panel
  EXPECT_EQ(At(s, 545, 464), 7);  // the clock panel's face covers the icon
}

TEST_F(DesktopTest, RunDialogPutsBackEveryPixel) {
  ASSERT_EQ(Run(std::string(kStart) +
                "click 20 467\nwait 50\nshot dialog.png\ntype notepad\nkey enter\nwait 20\n"
                "shot after.png\n"),
            0)
      << errors_;
  Screen before = Shot("before.png"), dialog = Shot("dialog.png"), after = Shot("after.png");
  EXPECT_EQ(FirstDifference(before, after), "");
  EXPECT_EQ(FirstDifference(before, dialog, Box{130, 170, 455, 300}), "");
  EXPECT_NE(FirstDifference(before, dialog), "");
  EXPECT_EQ(At(dialog, 200, 180), 1);  // the title bar
  EXPECT_EQ(TypedCommand, "notepad");
}

// A run leaves every piece of the desktop's state changed; the one reset puts each back.
TEST_F(DesktopTest, ResetGlobalsPutsBackTheStateOfStartUp) {
  ASSERT_EQ(Run(std::string(kStart) + "click 20 467\nwait 50\ntype abc\nkey enter\nwait 20\n" +
                "click 580 467\nwait 20\n"),
            0)
      << errors_;
  const platform::SaveBuffer empty{};
  EXPECT_EQ(TypedCommand, "abc");
  EXPECT_EQ(ClockMode, 1);
  EXPECT_EQ(LastClockText, "01-01-2000");  // the date the headless clock starts on
  EXPECT_EQ(MouseX, 580);
  EXPECT_NE(CodeBuffer[0], 0);
  EXPECT_NE(TileBuffer.bytes, empty.bytes);

  ResetGlobals();
  EXPECT_EQ(TypedCommand, "");
  EXPECT_EQ(ClockMode, 0);
  EXPECT_EQ(LastClockText, "");
  EXPECT_EQ(MouseX, 0);
  EXPECT_EQ(MouseY, 0);
  EXPECT_EQ(MouseButtons, 0);
  EXPECT_EQ(CodeBuffer, decltype(CodeBuffer){});
  EXPECT_EQ(TileBuffer.bytes, empty.bytes);
}

TEST_F(DesktopTest, TheMouseEndsTypingAfterTheNextKey) {
  ASSERT_EQ(Run(std::string(kStart) + "click 20 467\nwait 50\ntype ab\nmove 400 100\n" +
                kMouseEndsTyping + "shot after.png\n"),
            0)
      << errors_;
  EXPECT_EQ(FirstDifference(Shot("before.png"), Shot("after.png")), "");
  EXPECT_EQ(TypedCommand, "abxy");
}

TEST_F(DesktopTest, EscapeCancelsTheTypedName) {
  ASSERT_EQ(Run(std::string(kStart) +
                "click 20 467\nwait 50\ntype abc\nkey escape\nwait 20\nshot after.png\n"),
            0)
      << errors_;
  EXPECT_EQ(FirstDifference(Shot("before.png"), Shot("after.png")), "");
  EXPECT_EQ(TypedCommand, "");
}

TEST_F(DesktopTest, RunDialogLeavesTheControlPanelWindowIntact) {
  ASSERT_EQ(Run("wait 10\nclick 200 467\nwait 20\nshot panel.png\n"
                "click 20 467\nwait 50\nshot dialog.png\ntype x\nkey enter\nwait 20\n"
                "shot after.png\n"),
            0)
      << errors_;
  Screen panel = Shot("panel.png");
  EXPECT_EQ(At(panel, 300, 65), 1);   // the window's title bar
  EXPECT_EQ(At(panel, 300, 300), 7);  // its empty body
  EXPECT_NE(FirstDifference(panel, Shot("dialog.png")), "");
  EXPECT_EQ(FirstDifference(panel, Shot("after.png")), "");
}

TEST_F(DesktopTest, AClickThatEndsTypingOverShutdownEndsTheProgram) {
  ASSERT_EQ(Run(std::string(kStart) + "click 20 467\nwait 50\ntype ab\nmove 300 467\n" +
                kMouseEndsTyping + "wait 50\nshot never.png\n"),
            0)
      << errors_;
  EXPECT_FALSE(HasShot("never.png"));
}

struct PressCase {
  int x, y;
  enum Outcome { kNothing, kRunDialog, kShutdown, kClockSwitch } outcome;
};

TEST_F(DesktopTest, HitRegionsOfTheTaskbar) {
  const PressCase cases[] = {
      {3, 467, PressCase::kNothing},      {4, 467, PressCase::kNothing},
      {5, 467, PressCase::kRunDialog},    {50, 467, PressCase::kRunDialog},
      {51, 467, PressCase::kNothing},     {53, 467, PressCase::kNothing},
      {20, 457, PressCase::kNothing},     {20, 458, PressCase::kNothing},
      {20, 459, PressCase::kRunDialog},   {20, 475, PressCase::kRunDialog},
      {20, 476, PressCase::kNothing},     {20, 477, PressCase::kNothing},
      {100, 467, PressCase::kNothing},    // Programs never reacts
      {271, 467, PressCase::kNothing},    {272, 467, PressCase::kShutdown},
      {356, 467, PressCase::kShutdown},   {357, 459, PressCase::kShutdown},
      {357, 475, PressCase::kShutdown},   {358, 467, PressCase::kNothing},
      {300, 458, PressCase::kNothing},    {300, 476, PressCase::kNothing},
      {540, 467, PressCase::kNothing},    {541, 467, PressCase::kClockSwitch},
      {634, 467, PressCase::kClockSwitch}, {635, 467, PressCase::kNothing},
      {637, 467, PressCase::kNothing},    {600, 457, PressCase::kNothing},
      {600, 458, PressCase::kClockSwitch}, {600, 475, PressCase::kClockSwitch},
      {600, 476, PressCase::kNothing},    {600, 477, PressCase::kNothing},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    std::string script = std::string(kStart) + "click " + std::to_string(c.x) + " " +
                         std::to_string(c.y) + "\nwait 50\nshot after.png\n";
    fs::remove(dir_.path() / "after.png");
    ASSERT_EQ(Run(script), 0) << errors_;
    if (c.outcome == PressCase::kShutdown) {
      EXPECT_FALSE(HasShot("after.png"));
      continue;
    }
    Screen before = Shot("before.png"), after = Shot("after.png");
    EXPECT_EQ(FirstDifference(before, after).empty(), c.outcome == PressCase::kNothing);
    if (c.outcome == PressCase::kRunDialog) {
      EXPECT_EQ(FirstDifference(before, after, Box{130, 170, 455, 300}), "");
    }
    EXPECT_EQ(LastClockText == "01-01-2000", c.outcome == PressCase::kClockSwitch);
  }
}

TEST_F(DesktopTest, ReleaseDecidesWhetherTheCommandRuns) {
  // Released outside every region: the button comes back up and nothing else happens.
  ASSERT_EQ(Run(std::string(kStart) + "move 20 467\npress left\nwait 20\nshot held.png\n"
                "move 400 300\nrelease left\nwait 20\nshot after.png\n"),
            0);
  Screen before = Shot("before.png"), held = Shot("held.png");
  EXPECT_EQ(FirstDifference(before, Shot("after.png")), "");
  EXPECT_EQ(FirstDifference(before, held, Box{3, 457, 53, 477}), "");
  EXPECT_EQ(At(held, 3, 457), 0);   // pressed: black top-left corner
  EXPECT_EQ(At(held, 53, 457), 15);  // and a white top-right corner
  // Pressed on Run and released over Shutdown: the Shutdown test of the same pass ends the run.
  ASSERT_EQ(Run(std::string(kStart) + "move 20 467\npress left\nwait 20\nmove 300 467\n"
                "release left\nwait 50\nshot never.png\n"),
            0);
  EXPECT_FALSE(HasShot("never.png"));
}

TEST_F(DesktopTest, ASecondButtonEndsTheWaitForTheRelease) {
  // Left held on Run, then the right pressed too: MouseButtons is no longer 1, so the wait ends
  // and the region is tested at once, the left button still down: the Run dialog opens.
  ASSERT_EQ(Run(std::string(kStart) + "move 20 467\npress left\nwait 20\npress right\nwait 20\n"
                "shot open.png\n"),
            0);
  Screen before = Shot("before.png"), open = Shot("open.png");
  EXPECT_EQ(FirstDifference(before, open, Box{130, 170, 455, 300}), "");
  EXPECT_EQ(At(open, 200, 180), 1);  // the dialog's title bar
}

TEST_F(DesktopTest, OnlyTheLeftButtonAloneActs) {
  ASSERT_EQ(Run(std::string(kStart) +
                "move 300 467\npress right\nwait 20\nrelease right\nwait 20\n"
                "press middle\nwait 20\nrelease middle\nwait 20\n"
                "press left\npress right\nwait 20\nrelease right\nrelease left\nwait 20\n"
                "shot after.png\n"),
            0);
  EXPECT_EQ(FirstDifference(Shot("before.png"), Shot("after.png")), "");
}

TEST_F(DesktopTest, ClockSwitchesToTheDateAndBack) {
  ASSERT_EQ(Run("clock 23:59:30.00 12-31-2026\nwait 10\nclick 600 467\nwait 10\n"
                "shot date.png\nclick 600 467\nwait 10\nshot time.png\n"),
            0);
  EXPECT_EQ(LastClockText, "11:59 PM");
  Screen date = Shot("date.png");
  EXPECT_EQ(FirstDifference(date, Shot("time.png"), Box{552, 459, 633, 474}), "");
  EXPECT_NE(FirstDifference(date, Shot("time.png")), "");
}

TEST_F(DesktopTest, AMissingBackgroundTileIsReported) {
  fs::remove(dir_.path() / "bg8.ico");
  testing::internal::CaptureStderr();
  int status = Run("wait 10\nshot report.png\n");
  std::string err = testing::internal::GetCapturedStderr() + errors_;
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("desk16: File not found: bg8.ico"), std::string::npos) << err;
  Screen report = Shot("report.png");
  bool lit = false;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 640; ++x) lit = lit || At(report, x, y) != 0;
  EXPECT_TRUE(lit);  // the report's two rows of text
}

}  // namespace
