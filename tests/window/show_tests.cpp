// The window at a show: the chosen clock (--clock), kiosk mode (--kiosk: the desktop started
// afresh instead of ending, the guarded way out), the idle reset, the attract demo (--demo) and
// the remembered window. Each picture is compared exactly with a headless shot of the same steps.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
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

}  // namespace
}  // namespace window_test
