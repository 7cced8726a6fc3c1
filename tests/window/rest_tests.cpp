// The window rests whenever the picture and every input it was handed are settled, whatever the
// desktop is doing, and never while an input waits for the driver calls that would take it. The
// figures are the host's own --stats counts, not a processor time.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

// The numbers --stats printed at the window's end.
struct Stats {
  long frames = -1, polls = -1, rests = -1, to_clock = -1, waiting = -1, inputs = -1;
};

Stats ReadStats(const std::string& text) {
  Stats stats;
  std::smatch m;
  if (std::regex_search(text, m, std::regex("frames presented: (\\d+)"))) {
    stats.frames = std::stol(m[1]);
  }
  if (std::regex_search(text, m, std::regex("polls: (\\d+)"))) stats.polls = std::stol(m[1]);
  if (std::regex_search(text, m,
                        std::regex("rests: (\\d+): (\\d+) to the clock's half second, \\d+ "
                                   "ended by an event; (\\d+) with a pointer input waiting"))) {
    stats.rests = std::stol(m[1]);
    stats.to_clock = std::stol(m[2]);
    stats.waiting = std::stol(m[3]);
  }
  if (std::regex_search(text, m, std::regex("over (\\d+) inputs"))) stats.inputs = std::stol(m[1]);
  return stats;
}

class WindowRestTest : public RealWindowTest {
 protected:
  // Closes the window and returns what --stats printed.
  Stats CloseAndReadStats() {
    std::string error;
    EXPECT_TRUE(x_.AskToClose(window_, error)) << error;
    EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
    return ReadStats(Desk16Errors());
  }

  std::string Id() const { return std::to_string(window_); }
};

// Held, Control Panel has its window drawn again on every pass of the desktop, the same pixels
// each time: the host rests through it, waking for the clock's half seconds. A host that took
// each pass for news polled tens of thousands of times a second.
TEST_F(WindowRestTest, HoldingControlPanelRests) {
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute("shot start.png pointer\nmove 200 467\npress left\nwait 50\n"
                                     "shot held.png pointer\n",
                                     {"start.png", "held.png"}, shots),
            0);
  StartWindow({"--scale", "1", "--stats"}, DataDir());
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "rest-start"), "");
  Xdo({"mousemove", "--window", Id(), "200", "467", "mousedown", "1"});
  ASSERT_EQ(WaitForPicture(shots[1], {1, 0, 0}, "rest-control-panel-held"), "");
  // The two seconds are the user's hold, the input under test, not a wait for something.
  Xdo({"sleep", "2", "mouseup", "1"});
  const Stats stats = CloseAndReadStats();
  ASSERT_GE(stats.rests, 0) << Desk16Errors();
  EXPECT_GE(stats.to_clock, 3) << Desk16Errors();
  // Each wake-up lets the desktop poll about once before the next rest; the inputs and the
  // frames add a few polls each.
  EXPECT_LE(stats.polls, 2 * (stats.rests + stats.frames) + 20) << Desk16Errors();
}

// xdotool's click sends the press and the release together. The press changes nothing on the
// clock; the release must still reach the desktop at once, and the date (then the time) be
// shown without the host resting in between with the release waiting.
TEST_F(WindowRestTest, AQuickClickOnTheClockSwitchesItAtOnce) {
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute("wait 10\nmove 580 467\nwait 20\nshot time.png pointer\n"
                                     "click 580 467\nshot date.png pointer\n",
                                     {"time.png", "date.png"}, shots),
            0);
  StartWindow({"--scale", "1", "--stats"}, DataDir());
  Xdo({"mousemove", "--window", Id(), "580", "467"});
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "rest-clock-time"), "");
  constexpr int kClicks = 4;
  for (int i = 0; i < kClicks; ++i) {
    Xdo({"click", "1"});
    const bool date = i % 2 == 0;
    ASSERT_EQ(
        WaitForPicture(shots[date ? 1 : 0], {1, 0, 0}, "rest-clock-click" + std::to_string(i + 1)),
        "");
  }
  const Stats stats = CloseAndReadStats();
  ASSERT_GE(stats.waiting, 0) << Desk16Errors();
  EXPECT_EQ(stats.waiting, 0) << Desk16Errors();
  // Every click's release is counted in the latency figures (its press changed nothing and is
  // dropped), and so are the moves.
  EXPECT_GE(stats.inputs, kClicks) << Desk16Errors();
}

}  // namespace
}  // namespace window_test
