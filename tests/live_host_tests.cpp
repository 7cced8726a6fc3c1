// The live host's rules, driven through a null adapter in the test process: what a poll counts
// as news and when it presents and rests, a quick click, the keyboard pointer, a played script's
// pace, a kiosk's fresh starts and the idle reset. The desktop is stood in for by the test: a
// "get" is the mouse driver's function 3 (which polls), a key poll is a device poll no driver
// call made.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/access/announcer.h"
#include "host/live/live_host.h"
#include "platform/machine.h"
#include "tests/support/null_adapter.h"
#include "tests/support/power_on.h"

namespace {

using host::LiveHost;
using host::LiveOptions;
using platform::TheMachine;
using Log = std::vector<std::string>;

// The clock starts on a whole second, so that the first rest lasts to just past its half.
const platform::ClockReading kClock{2027, 1, 3, 9, 30, 0, 0};

// A played script that is only its pace: one poll for each entry, then its end.
class PacedPlayer : public host::Player {
 public:
  explicit PacedPlayer(std::vector<long long> paces) : paces_(std::move(paces)) {}
  void Start() override {}
  bool Poll() override { return polls_ < paces_.size() && ++polls_ > 0; }
  long long pace_ms() const override { return polls_ == 0 ? 0 : paces_[polls_ - 1]; }

 private:
  std::vector<long long> paces_;
  std::size_t polls_ = 0;
};

host::LivePace WindowPace() { return {std::chrono::milliseconds(8), std::nullopt}; }
host::LivePace PagePace() { return {std::nullopt, std::chrono::milliseconds(10)}; }

class LiveHostTest : public ::testing::Test {
 protected:
  void TearDown() override { TheMachine().AttachHost(nullptr); }

  void Make(LiveOptions options) {
    options.clock = kClock;
    live_.emplace(adapter_, std::move(options));
  }
  // A run from power-on, as RunDesktop makes it.
  void BeginRun() {
    PowerOn(&*live_);
    live_->BeforeStart();
    adapter_.log.clear();
  }
  void Start(LiveOptions options = {}) {
    Make(std::move(options));
    BeginRun();
  }

  // A "get"; the buttons it answered.
  int Get() {
    platform::MouseRegisters regs{3};
    TheMachine().mouse().Call(regs);
    return regs.bx;
  }
  void KeyPoll() { TheMachine().PollDevices(); }
  // One poll that ends the run: true when the host asked for the end.
  bool PollEnds() {
    try {
      KeyPoll();
    } catch (const platform::ProgramEnd&) {
      return true;
    }
    return false;
  }
  // The screen drawn again: the video memory's counter moves; `colour` at the top left.
  void Draw(int colour) { TheMachine().video().Plot(0, 0, colour); }

  NullAdapter adapter_;
  std::optional<LiveHost> live_;
};

// --- what a poll counts as news, and when it presents and rests ---

TEST_F(LiveHostTest, ASettledDesktopRestsToTheClocksHalfSecondHavingShownItsPicture) {
  struct Case {
    const char* name;
    host::LivePace pace;
    Log after_first_poll;
  };
  // The window presents a busy poll's picture at once; the page only as it rests or turns.
  for (const Case& c : {Case{"window", WindowPace(), {"present whole"}},
                        Case{"page", PagePace(), {}}}) {
    SCOPED_TRACE(c.name);
    adapter_ = NullAdapter();
    LiveOptions options;
    options.pace = c.pace;
    Start(std::move(options));
    Get();  // the screen seen for the first time is news
    EXPECT_EQ(adapter_.log, c.after_first_poll);
    Get();
    Get();
    EXPECT_EQ(adapter_.log, (Log{"present whole", "rest 501", "rest 500"}));
    EXPECT_EQ(live_->stats().polls, 3u);
    EXPECT_EQ(live_->stats().rests_to_clock, 2u);
  }
}

TEST_F(LiveHostTest, AScreenDrawnAgainAsItWasIsNoNewsAndNoFrame) {
  Start({.pace = WindowPace()});
  Get();
  Get();
  Draw(0);  // the pixel it already had: the counter moves, the picture does not
  Get();
  Draw(5);
  Get();  // news: presented at once (the frame time has long passed), no rest
  Get();
  EXPECT_EQ(adapter_.log, (Log{"present whole", "rest 501", "rest 500", "present", "rest 500"}));
}

// A key poll (the Run field's) takes a waiting key at once, so it does not rest while one waits;
// the event loop's "get"s never take keys, so a key left in the buffer does not keep them awake.
TEST_F(LiveHostTest, AKeyWaitingKeepsTheKeyPollsAwakeButNotTheGets) {
  Start({.pace = WindowPace()});
  Get();
  Get();
  TheMachine().keyboard().Push({'a', 0});
  TheMachine().keyboard().Push({'b', 0});
  KeyPoll();
  EXPECT_EQ(adapter_.log, (Log{"present whole", "rest 501"}));
  TheMachine().keyboard().Take();
  KeyPoll();  // a key taken is news
  KeyPoll();  // one still waits
  EXPECT_EQ(adapter_.log, (Log{"present whole", "rest 501"}));
  Get();
  EXPECT_EQ(adapter_.log, (Log{"present whole", "rest 501", "rest 500"}));
}

// The page brings up a phone's keyboard while the desktop rests in a key poll.
TEST_F(LiveHostTest, ARestInAKeyPollWantsKeysAndOneInAGetDoesNot) {
  Start({.pace = PagePace()});
  EXPECT_EQ(adapter_.keys_wanted, std::vector<bool>{false});  // each run starts without
  Get();
  Get();
  KeyPoll();
  KeyPoll();
  Get();
  Get();
  EXPECT_EQ(adapter_.keys_wanted, (std::vector<bool>{false, true, false}));
}

TEST_F(LiveHostTest, ThePageTakesItsTurnAfterTenBusyMillisecondsAndPresentsFirst) {
  Start({.pace = PagePace()});
  for (int colour = 1; colour <= 4; ++colour) {  // the desktop busy drawing, 4 ms a pass
    Draw(colour);
    adapter_.Pass(4);
    Get();
  }
  EXPECT_EQ(adapter_.log, (Log{"present whole", "turn"}));
  for (int colour = 5; colour <= 7; ++colour) {
    Draw(colour);
    adapter_.Pass(4);
    Get();
  }
  EXPECT_EQ(adapter_.log, (Log{"present whole", "turn", "present", "turn"}));
}

TEST_F(LiveHostTest, TheWindowPresentsABusyDesktopAtMostEveryFrameTime) {
  Start({.pace = WindowPace()});
  Get();
  for (int colour = 1; colour <= 6; ++colour) {  // a pass every 3 ms
    Draw(colour);
    adapter_.Pass(3);
    Get();
  }
  // Presents at 0, then 9 and 18 ms: a change waits at most a frame time.
  EXPECT_EQ(adapter_.log, (Log{"present whole", "present", "present"}));
}

// --- the pointer ---

// The press and the release of a quick click both arrive during one rest; the "get"s see it
// pressed, then released, and the host does not rest while the release waits for them.
TEST_F(LiveHostTest, AQuickClickIsSeenPressedThenReleased) {
  Start({.pace = WindowPace()});
  Get();
  Get();
  adapter_.on_rest = [this](int) -> std::optional<int> {
    live_->Move(100, 120);
    live_->Buttons(1);
    live_->Buttons(0);
    adapter_.on_rest = nullptr;
    return 3;
  };
  EXPECT_EQ(Get(), 1);  // rests until the click comes: the press goes through
  EXPECT_EQ(Get(), 1);  // the release waits for a second driver call
  EXPECT_EQ(Get(), 0);
  Get();
  EXPECT_EQ(adapter_.log,
            (Log{"present whole", "rest 501", "rest 500: event after 3", "present", "rest 497"}));
  EXPECT_EQ(TheMachine().mouse().x(), 100);
  EXPECT_EQ(TheMachine().mouse().y(), 120);
}

// While only the keyboard is polled (the Run field waiting for a key) a button change waiting for
// the driver's calls does not keep the host awake; it goes through at the next "get".
TEST_F(LiveHostTest, AButtonWaitingWhileOnlyKeysArePolledLetsTheHostRest) {
  Start({.pace = WindowPace()});
  Get();
  live_->Buttons(1);
  live_->Buttons(0);
  KeyPoll();  // the press goes through
  KeyPoll();  // the release waits for two driver calls: these polls rest
  KeyPoll();
  EXPECT_EQ(live_->stats().rests_with_input_waiting, 2u);
  EXPECT_EQ(Get(), 1);  // a "get" sees the press
  EXPECT_EQ(Get(), 0);
}

TEST_F(LiveHostTest, AMoveToWhereThePointerWasSentIsNone) {
  Start({.pace = WindowPace()});
  EXPECT_TRUE(live_->Move(10, 10));
  EXPECT_FALSE(live_->Move(10, 10));
  EXPECT_TRUE(live_->Buttons(1));
  EXPECT_FALSE(live_->Buttons(1));
  EXPECT_TRUE(live_->Move(11, 10));
}

// --- the keyboard pointer ---

TEST_F(LiveHostTest, TheKeyboardPointersKeysWorkOnlyWhileItIsOnAndDoTheirWorkOnce) {
  Start({.pace = WindowPace()});
  host::Announcer announcer([](const std::string&) {});
  host::KeyboardPointer keyboard(announcer);
  EXPECT_FALSE(live_->PointerKey(host::PointerCommand::kHold, false));  // not on: not its key
  live_->SetKeyboardPointer(&keyboard);
  EXPECT_TRUE(live_->PointerKey(host::PointerCommand::kHold, false));
  EXPECT_TRUE(live_->PointerKey(host::PointerCommand::kHold, true));  // held down: taken, once
  EXPECT_EQ(live_->buttons(), 1);
  Get();
  EXPECT_EQ(TheMachine().mouse().buttons(), 1);
  EXPECT_TRUE(live_->PointerKey(host::PointerCommand::kHold, false));
  EXPECT_EQ(live_->buttons(), 0);
  live_->SetKeyboardPointer(nullptr);
}

// --- a played script ---

TEST_F(LiveHostTest, APlayedScriptWaitsInRealTimeForItsPace) {
  for (host::LivePace pace : {WindowPace(), PagePace()}) {
    adapter_ = NullAdapter();
    LiveOptions options;
    options.pace = pace;
    options.play = std::make_unique<PacedPlayer>(std::vector<long long>{100, 100, 250});
    Start(std::move(options));
    KeyPoll();
    KeyPoll();  // due at once
    KeyPoll();
    EXPECT_EQ(adapter_.log, (Log{"present whole", "rest 100", "rest 150"}));
    EXPECT_TRUE(live_->playing());
    KeyPoll();  // the script has ended: the desktop goes on live
    EXPECT_FALSE(live_->playing());
    EXPECT_TRUE(live_->takes_input());
  }
}

// Behind its pace (a busy machine), the window still presents every picture of the play before
// the script moves on, waiting out the frame time; the page skips them but for its turns.
TEST_F(LiveHostTest, BehindItsPaceTheWindowSkipsNoPicture) {
  struct Case {
    const char* name;
    host::LivePace pace;
    Log log;
  };
  for (const Case& c : {Case{"window", WindowPace(), {"present whole", "rest 6", "present"}},
                        Case{"page", PagePace(), {"present whole", "turn"}}}) {
    SCOPED_TRACE(c.name);
    adapter_ = NullAdapter();
    LiveOptions options;
    options.pace = c.pace;
    options.play = std::make_unique<PacedPlayer>(std::vector<long long>{10, 20});
    Start(std::move(options));
    adapter_.Pass(50);
    KeyPoll();
    Draw(3);
    adapter_.Pass(2);
    KeyPoll();
    EXPECT_EQ(adapter_.log, c.log);
  }
}

TEST_F(LiveHostTest, WhileAScriptPlaysOnlyEscapeIsTakenAndItEndsThePlaying) {
  LiveOptions options;
  options.play = std::make_unique<PacedPlayer>(std::vector<long long>{0, 0, 0, 0});
  Start(std::move(options));
  KeyPoll();
  EXPECT_FALSE(live_->Move(5, 5));
  EXPECT_FALSE(live_->Buttons(1));
  EXPECT_FALSE(live_->Key({'a', 0}));
  EXPECT_FALSE(live_->PasteCharacter('a'));
  EXPECT_TRUE(live_->Key({platform::kEscape, 0}));
  KeyPoll();
  EXPECT_FALSE(live_->playing());
  EXPECT_EQ(TheMachine().keyboard().waiting(), 0);
  EXPECT_TRUE(live_->Key({'a', 0}));
  KeyPoll();
  EXPECT_EQ(TheMachine().keyboard().waiting(), 1);
}

// A run starts from nothing queued: a paste still going in, a click not yet handed over and the
// buttons held at the end of the run before are not the next run's.
TEST_F(LiveHostTest, ANewRunStartsWithNoInputQueuedOrHeld) {
  Start({.pace = WindowPace()});
  live_->Paste(std::string(100, 'x'));
  live_->Move(300, 200);
  live_->Buttons(1);
  BeginRun();
  EXPECT_EQ(live_->buttons(), 0);
  Get();
  Get();
  EXPECT_EQ(TheMachine().keyboard().waiting(), 0);
  EXPECT_EQ(TheMachine().mouse().buttons(), 0);
  EXPECT_NE(TheMachine().mouse().x(), 300);
}

TEST_F(LiveHostTest, AScriptIsPlayedInTheFirstRunOnly) {
  LiveOptions options;
  options.play = std::make_unique<PacedPlayer>(std::vector<long long>{0, 0});
  Start(std::move(options));
  EXPECT_TRUE(live_->playing());
  BeginRun();
  EXPECT_FALSE(live_->playing());
}

// --- a show's fresh starts ---

TEST_F(LiveHostTest, AKioskStartsAfreshWhenTheDesktopEndsItselfAndEndsByItsWayOutAlone) {
  struct Case {
    const char* name;
    bool kiosk, way_out;
    int status;
    bool afresh;
    int status_after;
    const char* why;
  };
  for (const Case& c : {
           Case{"Shutdown", false, false, 0, false, 0, "Starting again after Shutdown."},
           Case{"kiosk Shutdown", true, false, 0, true, 0, "Starting again after Shutdown."},
           Case{"kiosk error report", true, false, 1, true, 1,
                "Starting again after the error report."},
           Case{"kiosk way out", true, true, 1, false, 0, ""},
           Case{"window closed", false, true, 1, false, 1, ""},
       }) {
    SCOPED_TRACE(c.name);
    adapter_ = NullAdapter();
    Start({.pace = WindowPace(), .kiosk = c.kiosk});
    Get();
    adapter_.out_due = c.way_out;
    if (c.way_out) {
      EXPECT_TRUE(PollEnds());
    }
    int status = c.status;
    std::string why;
    EXPECT_EQ(live_->StartAfresh(status, why), c.afresh);
    EXPECT_EQ(status, c.status_after);
    if (c.afresh) {
      EXPECT_EQ(why, c.why);
    }
  }
}

TEST_F(LiveHostTest, ARestEndsWhenTheWayOutIsDue) {
  Start({.pace = WindowPace(), .kiosk = true});
  Get();
  adapter_.ms_to_out = 40;
  Get();
  EXPECT_EQ(adapter_.log, (Log{"present whole", "rest 40"}));
  adapter_.out_due = true;
  EXPECT_TRUE(PollEnds());
  EXPECT_TRUE(live_->quit());
}

TEST_F(LiveHostTest, TheIdleResetStartsATouchedDesktopAfresh) {
  Start({.pace = WindowPace(), .idle_reset = std::chrono::milliseconds(2000)});
  Get();
  Get();
  live_->Touched();
  Get();
  Get();
  Get();
  Get();  // cut short as the idle time runs out
  EXPECT_EQ(adapter_.log,
            (Log{"present whole", "rest 501", "rest 500", "rest 500", "rest 500", "rest 500"}));
  EXPECT_TRUE(PollEnds());
  int status = 0;
  std::string why;
  EXPECT_TRUE(live_->StartAfresh(status, why));
  EXPECT_EQ(why, "Starting again after 2 seconds without use.");
}

TEST_F(LiveHostTest, AnUntouchedDesktopIsNotStartedAfresh) {
  Start({.pace = WindowPace(), .idle_reset = std::chrono::milliseconds(700)});
  Get();
  Get();
  Get();
  Get();
  // Each rest ends as the idle time runs out, and finding nobody there it counts again.
  EXPECT_EQ(adapter_.log, (Log{"present whole", "rest 501", "rest 199", "rest 301"}));
}

TEST_F(LiveHostTest, TheDemoPlaysWhenIdleAgainAtItsEndAndStopsAtTheFirstInput) {
  int demos = 0;
  Start({.pace = WindowPace(),
         .idle_reset = std::chrono::milliseconds(1000),
         .demo = [&demos] {
           ++demos;
           return std::make_unique<PacedPlayer>(std::vector<long long>{0});
         }});
  EXPECT_EQ(demos, 1);  // the first run is the demo's
  KeyPoll();
  EXPECT_TRUE(PollEnds());  // played to its end
  int status = 0;
  std::string why;
  EXPECT_TRUE(live_->StartAfresh(status, why));
  EXPECT_EQ(why, "The demo starts again.");
  BeginRun();
  EXPECT_EQ(demos, 2);
  EXPECT_TRUE(live_->StopDemo());
  EXPECT_TRUE(PollEnds());
  EXPECT_TRUE(live_->StartAfresh(status, why));
  EXPECT_EQ(why, "Demo stopped. Starting again.");
  BeginRun();
  EXPECT_FALSE(live_->playing());  // the visitor's desktop
  EXPECT_FALSE(live_->StopDemo());
  adapter_.Pass(1000);
  EXPECT_TRUE(PollEnds());  // idle again: the demo comes back
  EXPECT_TRUE(live_->StartAfresh(status, why));
  BeginRun();
  EXPECT_EQ(demos, 3);
}

}  // namespace
