// The machine: power-on reset, device polls, the end of the program, the error report, and the
// screen services that forward to its devices.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gfx/keys_clock_files.h"
#include "gfx/screen.h"
#include "platform/machine.h"
#include "tests/support/cell_text.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::TheMachine;

// A host that keeps answering while the error report waits, unlike the fixture's.
class PatientHost : public platform::HostPort {
 public:
  // Counts the poll before calling the hook, so on_poll sees 1 on the first one; without a hook
  // the host goes on answering. seen_reporting latches the flag during a poll, since it is down
  // again once the report has ended.
  bool Poll() override {
    ++polls;
    seen_reporting = seen_reporting || TheMachine().reporting_error();
    return on_poll ? on_poll(polls) : true;
  }
  std::function<bool(int)> on_poll;
  int polls = 0;
  bool seen_reporting = false;
};

class MachineServicesTest : public MachineTest {
 protected:
  // Runs `body` with standard error captured; returns what was written there.
  static std::string Stderr(const std::function<void()>& body, int& status) {
    // Capture starts before the body and is collected after EndStatus returns, so the program's
    // end must come back here as a status rather than stop the test process.
    testing::internal::CaptureStderr();
    status = EndStatus(body);
    return testing::internal::GetCapturedStderr();
  }

  void UsePatientHost() { TheMachine().AttachHost(&patient_); }

  PatientHost patient_;
};

constexpr const char* kHitAnyKey = "Hit any key to return to system";

TEST_F(MachineServicesTest, TheReportShowsItsTwoLinesAndEndsWithStatus1) {
  SetGraphicsMode();
  // Colour 1 fills the screen and 4 is the drawing colour, so the checks for 15 show that the
  // report picks its own colour and the pixel checks show how far it reaches.
  FillBox(0, 0, 639, 479, 1);
  SetColour(4);
  const struct {
    const char* message;
    const char* detail;
    const char* line;
  } cases[] = {{"Illegal function call", "", "desk16: Illegal function call\n"},
               {"File not found", "run.ico", "desk16: File not found: run.ico\n"}};
  for (const auto& c : cases) {
    int status = 0;
    EXPECT_EQ(Stderr([&] { platform::Fail(c.message, c.detail); }, status), c.line);
    EXPECT_EQ(status, 1);
    const int n = static_cast<int>(std::string(c.message).size());
    EXPECT_EQ(CellText(video(), 1, 1, n, 15), c.message);
    EXPECT_EQ(CellText(video(), 2, 1, 31, 15), kHitAnyKey);
    EXPECT_FALSE(video().graphics_mode());
    EXPECT_FALSE(TheMachine().reporting_error());
  }
  EXPECT_NE(pixel(1, 5), 1) << "the report is drawn over the screen";
  // Two text rows of 16 pixels end at y 31, so y 32 is the first line below the report.
  EXPECT_EQ(pixel(639, 32), 1) << "and leaves the rest of it";
  EXPECT_GE(host_.polls, 2);
}

TEST_F(MachineServicesTest, AKeyEndsTheReport) {
  UsePatientHost();
  patient_.on_poll = [](int polls) {
    if (polls == 3) TheMachine().keyboard().Push({'x', 45});
    return true;
  };
  // This key is waiting before the failure, so the hook's push at poll 3 is not reached in the
  // first report.
  TheMachine().keyboard().Push({'a', 30});
  int status = 0;
  Stderr([] { platform::Fail("Overflow"); }, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(patient_.seen_reporting);
  EXPECT_EQ(patient_.polls, 1) << "a key typed before the report ends it at its first poll";

  // Reset empties the keyboard and its count, so the single key taken below is the x pushed at the
  // third poll. The patient host stays attached, as its three polls show.
  TheMachine().Reset();
  patient_.polls = 0;
  Stderr([] { platform::Fail("Overflow"); }, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(patient_.polls, 3);
  EXPECT_EQ(TheMachine().keyboard().waiting(), 0);
  EXPECT_EQ(TheMachine().keyboard().taken(), 1u);
}

TEST_F(MachineServicesTest, TheReportEndsWhenTheHostStopsOrIsAbsent) {
  UsePatientHost();
  // Polls 1 to 3 answer true and the fourth false, which ends the wait with the failure's status
  // 1, not the 0 of a host that stops during an ordinary poll.
  patient_.on_poll = [](int polls) { return polls < 4; };
  int status = 0;
  Stderr([] { platform::Fail("Overflow"); }, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(patient_.polls, 4);

  TheMachine().AttachHost(nullptr);
  EXPECT_EQ(Stderr([] { platform::Fail("Overflow"); }, status), "desk16: Overflow\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(CellText(video(), 1, 1, 8, 15), "Overflow");
}

// A failure while the report waits (here, in the host's poll) ends the program at once, without a
// second report; the machine stays marked as failing until it is reset.
TEST_F(MachineServicesTest, AFailureDuringTheReportEndsAtOnce) {
  UsePatientHost();
  // The return type is spelled out because the body has no return statement and would otherwise be
  // deduced as void, which std::function<bool(int)> does not take.
  patient_.on_poll = [](int) -> bool { platform::Fail("Overflow"); };
  int status = 0;
  EXPECT_EQ(Stderr([] { platform::Fail("Illegal function call"); }, status),
            "desk16: Illegal function call\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(patient_.polls, 1);
  // The first eight cells still hold the first message; a second report would have put Overflow
  // there.
  EXPECT_EQ(CellText(video(), 1, 1, 8, 15), "Illegal ");
  EXPECT_TRUE(TheMachine().reporting_error());
  TheMachine().Reset();
  EXPECT_FALSE(TheMachine().reporting_error());
}

TEST_F(MachineServicesTest, ResetPowersEveryDeviceOn) {
  // The devices are moved off their power-on state first, so the checks after Reset can't pass by
  // default.
  SetGraphicsMode();
  FillBox(0, 0, 9, 9, 3);
  SetColour(2);
  MoveCursor(7, 9);
  TheMachine().keyboard().Push({'k', 37});
  TheMachine().clock().Set({2026, 12, 22, 9, 5, 7, 0});
  ScratchDir dir;
  dir.Write("n.ico", "5");
  OpenNumberFile("n.ico", 1);
  TheMachine().mouse().HostMove(100, 100);
  platform::MouseRegisters show{1, 0, 0, 0};
  TheMachine().mouse().Call(show);

  TheMachine().Reset();
  EXPECT_FALSE(video().graphics_mode());
  EXPECT_EQ(pixel(5, 5), 0);
  EXPECT_EQ(video().colour(), 15);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(TheMachine().keyboard().waiting(), 0);
  EXPECT_EQ(TimeText(), "12:00:00");
  EXPECT_EQ(DateText(), "01-01-2000");
  EXPECT_FALSE(TheMachine().files().is_open(1));
  EXPECT_FALSE(TheMachine().mouse().visible());
  // A driver reset on its own supplies the expected pointer position.
  platform::MouseDriver fresh;
  fresh.Reset();
  EXPECT_EQ(TheMachine().mouse().x(), fresh.x());
  EXPECT_EQ(TheMachine().mouse().y(), fresh.y());
}

TEST_F(MachineServicesTest, PollsAndTheEndOfTheProgram) {
  TheMachine().PollDevices();
  EXPECT_EQ(host_.polls, 1);
  // A host that answers false ends the program with status 0, and ending also leaves graphics
  // mode.
  host_.on_poll = [] { return false; };
  SetGraphicsMode();
  EXPECT_EQ(EndStatus([] { TheMachine().PollDevices(); }), 0);
  EXPECT_FALSE(video().graphics_mode());

  SetGraphicsMode();
  EXPECT_EQ(EndStatus([] { EndProgram(); }), 0);
  EXPECT_FALSE(video().graphics_mode());
  EXPECT_EQ(EndStatus([] { TheMachine().End(3); }), 3);

  TheMachine().AttachHost(nullptr);
  EXPECT_EQ(EndStatus([] { TheMachine().PollDevices(); }), -1);
}

TEST_F(MachineServicesTest, PollKeyPollsTheHostThenTakesAKey) {
  host_.on_poll = [] {
    // The key is pushed during the poll and returned by the same PollKey call, which shows that
    // polling comes first.
    TheMachine().keyboard().Push({0, platform::scan::kUp});
    return true;
  };
  EXPECT_EQ(PollKey(), std::string("\0\x48", 2));
  EXPECT_EQ(host_.polls, 1);
  host_.on_poll = nullptr;
  EXPECT_EQ(PollKey(), "");
  TheMachine().keyboard().Push({'q', 16});
  EXPECT_EQ(PollKey(), "q");
  EXPECT_EQ(host_.polls, 3);
}

TEST_F(MachineServicesTest, GraphicsModeClockAndFilesServices) {
  FillBox(0, 0, 639, 479, 6);
  SetColour(3);
  MoveCursor(4, 4);
  SetGraphicsMode();
  EXPECT_TRUE(video().graphics_mode());
  // ASSERT stops at the first wrong pixel instead of reporting up to 307,200 of them.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(video().colour(), 15);
  PlotPixel(3, 4);
  EXPECT_EQ(pixel(3, 4), 15);

  TheMachine().clock().Set({2026, 12, 22, 9, 5, 7, 0});
  EXPECT_EQ(TimeText(), "09:05:07");
  EXPECT_EQ(DateText(), "12-22-2026");

  ScratchDir dir;
  dir.Write("two.ico", "3, -4\r\n");
  OpenNumberFile("two.ico", 2);
  EXPECT_EQ(ReadNumber(2), 3);
  EXPECT_EQ(ReadNumber(2), -4);
  CloseFile(2);
  EXPECT_FALSE(TheMachine().files().is_open(2));
  // A second close of the same file number must be accepted without a failure.
  CloseFile(2);
}

}  // namespace
