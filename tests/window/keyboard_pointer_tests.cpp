// --keyboard-pointer: the desktop worked from the keyboard alone. xdotool only presses keys (it
// never moves the pointer); what each key did is read from the transcript, which hears the keys'
// own announcements and the desktop's answers in the order they happened.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

class KeyboardPointerTest : public RealWindowTest {
 protected:
  // The transcript's next line that begins with `begins`; "" when none came.
  std::string WaitForLine(const std::string& begins) { return said_.WaitFor(begins, desk16_); }
  void Key(const std::string& key) { Xdo({"key", key}); }
  std::string Said() { return said_.Text(); }

  TranscriptLines said_{dir_.path() / "said.txt"};
};

TEST_F(KeyboardPointerTest, RunANameEnterControlPanelTheClockAndShutdownWithoutAPointer) {
  StartWindow({"--keyboard-pointer", "--transcript", (dir_.path() / "said.txt").string()},
              DataDir());
  ASSERT_EQ(WaitForLine("Taskbar: "), "Taskbar: Run, Programs, Control Panel, Shutdown.");

  Key("F2");
  ASSERT_EQ(WaitForLine("Run, "), "Run, button.") << Said();
  Key("F3");
  ASSERT_EQ(WaitForLine("Run. "), "Run. Type The Name Of The Program You Wish To Run, And Press "
                                  "Enter. Press ESC To Cancel. OK. Cancel.")
      << Said();
  ASSERT_EQ(WaitForLine("Text field"), "Text field, empty.") << Said();
  Xdo({"type", "--delay", "20", "notepad"});
  ASSERT_EQ(WaitForLine("d"), "d") << Said();
  Key("Return");
  ASSERT_EQ(WaitForLine("Run closed"), "Run closed, name kept: notepad.") << Said();

  Key("F2");
  Key("F2");
  ASSERT_EQ(WaitForLine("Control"), "Control Panel, button.") << Said();
  Key("F4");  // held: the Control Panel's window comes while the button is down
  ASSERT_EQ(WaitForLine("Button"), "Button held.") << Said();
  ASSERT_EQ(WaitForLine("Control"), "Control Panel.") << Said();
  Key("F4");
  ASSERT_EQ(WaitForLine("Button"), "Button released.") << Said();

  Key("F2");
  Key("F2");  // past Shutdown to the clock, which a click switches to the date
  const std::string time = WaitForLine("Clock: ");
  ASSERT_NE(time, "") << Said();
  Key("F3");
  const std::string date = WaitForLine("Clock: ");
  EXPECT_NE(date, time);
  EXPECT_EQ(date.size(), std::string("Clock: 12-24-2026.").size()) << date;
  Key("F8");  // read again, not switched
  EXPECT_EQ(WaitForLine("Clock: "), date) << Said();

  Key("F2");  // round to the first again, then back past the clock to Shutdown
  ASSERT_EQ(WaitForLine("Run, "), "Run, button.") << Said();
  Key("shift+F2");
  Key("shift+F2");
  ASSERT_EQ(WaitForLine("Shutdown"), "Shutdown, button.") << Said();
  Key("F3");
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  // None of the keys reached the desktop: the field held only the name typed.
  const std::string said = Said();
  const std::string typed = said.substr(said.find("Text field, empty.\n"));
  EXPECT_EQ(typed.substr(0, typed.find("Run closed")),
            "Text field, empty.\nn\no\nt\ne\np\na\nd\n");
}

// A kiosk's Shutdown starts the desktop afresh: the new desktop is announced as the first was, and
// the keyboard pointer starts again from Run.
TEST_F(KeyboardPointerTest, AKiosksFreshDesktopIsAnnouncedAfresh) {
  StartWindow({"--kiosk", "--keyboard-pointer", "--transcript",
               (dir_.path() / "said.txt").string()},
              DataDir());
  ASSERT_EQ(WaitForLine("Taskbar: "), "Taskbar: Run, Programs, Control Panel, Shutdown.");
  Key("shift+F2");
  Key("shift+F2");
  ASSERT_EQ(WaitForLine("Shutdown"), "Shutdown, button.") << Said();
  Key("F3");
  ASSERT_EQ(WaitForLine("Desk16"), "Desk16 shut down.") << Said();
  ASSERT_EQ(WaitForLine("Starting"), "Starting again after Shutdown.") << Said();
  ASSERT_EQ(WaitForLine("Desk16"), "Desk16 desktop.") << Said();
  ASSERT_EQ(WaitForLine("Taskbar: "), "Taskbar: Run, Programs, Control Panel, Shutdown.");
  Key("F2");
  ASSERT_EQ(WaitForLine("Run, "), "Run, button.") << Said();
  EXPECT_EQ(ExitStatus(0ms), -1);
  kill(desk16_.pid(), SIGTERM);
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

}  // namespace
}  // namespace window_test
