// The window's pointer queue against the real mouse driver: a click whose press and release both
// arrive before the next "get" must still be seen pressed by a "get", then released, whatever mix
// of keyboard polls and driver calls the desktop's loop makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/live/pointer_queue.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::TheMachine;

class PointerQueueTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    host_.on_poll = [this] {
      queue_.Apply(TheMachine().mouse());
      return true;
    };
  }

  // One driver call; for a "get", what it answered.
  platform::MouseRegisters Call(std::uint16_t function) {
    platform::MouseRegisters regs{function};
    TheMachine().mouse().Call(regs);
    return regs;
  }

  // Runs passes of a loop and returns the button states its "get"s reported, each change once,
  // after the state before the first. In `pass`, 'k' is a keyboard poll, 'g' a "get" and 's' a
  // "show".
  std::vector<int> ButtonsSeen(const std::string& pass, int passes = 12) {
    std::vector<int> seen{TheMachine().mouse().buttons()};
    for (int i = 0; i < passes; ++i) {
      for (char step : pass) {
        if (step == 'k') TheMachine().PollDevices();
        if (step == 's') Call(1);
        if (step != 'g') continue;
        int buttons = Call(3).bx;
        if (seen.empty() || seen.back() != buttons) seen.push_back(buttons);
      }
    }
    return seen;
  }

  host::PointerQueue queue_;
};

TEST_F(PointerQueueTest, QuickClicksAreSeenByEveryKindOfLoop) {
  // The event loop (show, get, show), a wait for the release (get, get), and the line editor
  // (a get, then keyboard polls while it waits for a key).
  for (std::string pass : {"sgs", "g", "gk", "gkkk", "kg"}) {
    SCOPED_TRACE(pass);
    queue_ = host::PointerQueue();
    TheMachine().Reset();
    queue_.Buttons(1);
    queue_.Buttons(0);
    queue_.Buttons(1);
    queue_.Buttons(0);
    EXPECT_EQ(ButtonsSeen(pass), (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_TRUE(queue_.empty());
  }
}

TEST_F(PointerQueueTest, TheGetThatSeesThePressSeesWhereItHappened) {
  queue_.Move(100, 200);
  queue_.Buttons(1);
  queue_.Move(110, 210);
  queue_.Move(120, 220);
  queue_.Buttons(0);
  queue_.Move(300, 400);
  platform::MouseRegisters first = Call(3);
  EXPECT_EQ(first.bx, 1);
  EXPECT_EQ(first.cx, 100);
  EXPECT_EQ(first.dx, 200);
  Call(3);
  platform::MouseRegisters last = Call(3);
  EXPECT_EQ(last.bx, 0);
  EXPECT_EQ(last.cx, 120);
  EXPECT_EQ(last.dx, 220);
  EXPECT_EQ(Call(3).cx, 300);
}

TEST_F(PointerQueueTest, AFloodOfChangesStillEndsInTheRightState) {
  // While nothing calls the driver (the error report waits for a key), changes pile up.
  for (int i = 0; i < 1000; ++i) queue_.Buttons(i % 2 == 0 ? 1 : 0);
  queue_.Buttons(2);
  int last = -1;
  for (int i = 0; i < 400 && !queue_.empty(); ++i) last = Call(3).bx;
  EXPECT_TRUE(queue_.empty());
  EXPECT_EQ(last, 2);
}

TEST_F(PointerQueueTest, ClicksAndMovesWhileNothingPollsStayBounded) {
  // While the Run field waits for a key nothing calls the driver: the queue must not grow with
  // every click, and once the driver is called again it ends where the user left it.
  for (int i = 0; i < 10000; ++i) {
    queue_.Move(i % 640, i % 480);
    queue_.Buttons(i % 2 ? 0 : 1);
  }
  queue_.Move(100, 200);
  queue_.Buttons(4);
  EXPECT_LE(queue_.size(), 65u);
  for (int i = 0; i < 1000 && !queue_.empty(); ++i) Call(3);
  EXPECT_TRUE(queue_.empty());
  EXPECT_EQ(TheMachine().mouse().buttons(), 4);
  EXPECT_EQ(TheMachine().mouse().x(), 100);
  EXPECT_EQ(TheMachine().mouse().y(), 200);
}

}  // namespace
