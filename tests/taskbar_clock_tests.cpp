#include <gtest/gtest.h>

#include <string>

#include "gfx/screen.h"
#include "gfx/text.h"
#include "platform/machine.h"
#include "shell/taskbar_clock.h"
#include "tests/support/machine_fixture.h"

namespace {

class TaskbarClockTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    SetGraphicsMode();
    FillBox(540, 457, 637, 477, 7);  // the clock panel's face
  }
  void SetTime(int hour, int minute, int second, int hundredths = 0) {
    platform::ClockReading reading;
    reading.year = 2026;
    reading.month = 12;
    reading.day = 22;
    reading.hour = hour;
    reading.minute = minute;
    reading.second = second;
    reading.hundredths = hundredths;
    platform::TheMachine().clock().Set(reading);
  }
  // True when some pixel of the column range [x1, x2] in the text rows is black.
  bool AnyBlack(int x1, int x2) {
    for (int y = 459; y <= 474; ++y)
      for (int x = x1; x <= x2; ++x)
        if (pixel(x, y) == 0) return true;
    return false;
  }
};

struct ClockCase {
  int hour, minute, second, hundredths;
  const char* text;
};

TEST_F(TaskbarClockTest, TimeOfDayOnTheTwelveHourClock) {
  const ClockCase cases[] = {
      {0, 5, 59, 0, "12:05 AM"},   {9, 30, 0, 0, "9:30 AM"},    {11, 59, 59, 0, "11:59 AM"},
      {12, 0, 0, 0, "12:00 PM"},   {12, 45, 10, 0, "12:45 PM"}, {13, 7, 0, 0, "1:07 PM"},
      {23, 59, 59, 0, "11:59 PM"}, {0, 59, 0, 0, "12:59 AM"},   {13, 0, 0, 0, "1:00 PM"},
      // Rounding the hundredths carries into the minute, and into hour 24 at the day's end:
      // that is midnight, shown as 12 AM.
      {10, 59, 59, 50, "11:00 AM"}, {23, 59, 59, 50, "12:00 AM"}, {23, 59, 59, 49, "11:59 PM"},
  };
  for (const ClockCase& c : cases) {
    SetTime(c.hour, c.minute, c.second, c.hundredths);
    UpdateClock();
    EXPECT_EQ(LastClockText, c.text) << c.hour << ":" << c.minute << ":" << c.second << "."
                                     << c.hundredths;
  }
}

TEST_F(TaskbarClockTest, DrawsTheTextInBlackAtItsPlace) {
  SetTime(13, 7, 0);
  UpdateClock();
  // Compare with the same text drawn by hand on a fresh panel face.
  std::uint8_t drawn[16][82];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 82; ++x) drawn[y][x] = pixel(552 + x, 459 + y);
  FillBox(552, 459, 633, 474, 7);
  DrawText("1:07 PM", 562, 465, 0, NoShadow);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 82; ++x) ASSERT_EQ(drawn[y][x], pixel(552 + x, 459 + y)) << x << "," << y;
  EXPECT_TRUE(AnyBlack(562, 610));
}

TEST_F(TaskbarClockTest, ClearsOnlyWhenTheTextChanges) {
  SetTime(12, 59, 0);
  UpdateClock();
  EXPECT_TRUE(AnyBlack(611, 616));  // the eighth glyph cell of "12:59 PM"
  // A pixel left in the area survives an unchanged text...
  PlotPixel(552, 459, 4);
  SetTime(12, 59, 30);
  UpdateClock();
  EXPECT_EQ(pixel(552, 459), 4);
  // ...and is wiped, with the stale eighth glyph, when 12:59 PM becomes 1:00 PM.
  SetTime(13, 0, 0);
  UpdateClock();
  EXPECT_EQ(pixel(552, 459), 7);
  EXPECT_FALSE(AnyBlack(611, 633));
  EXPECT_EQ(LastClockText, "1:00 PM");
}

TEST_F(TaskbarClockTest, DateModeShowsTheDateAndBackAgain) {
  SetTime(9, 30, 0);
  UpdateClock();
  ClockMode = 1;
  UpdateClock();
  EXPECT_EQ(LastClockText, "12-22-2026");
  EXPECT_TRUE(AnyBlack(625, 630));  // a date's tenth glyph cell
  ClockMode = 0;
  UpdateClock();
  EXPECT_EQ(LastClockText, "9:30 AM");
  EXPECT_FALSE(AnyBlack(611, 633));  // nothing of the date is left right of "9:30 AM"
}

}  // namespace
