#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/clock.h"

namespace {

using platform::AdvanceClock;
using platform::Clock;
using platform::ClockReading;

ClockReading At(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  return {year, month, day, hour, minute, second, hundredths};
}

std::string Text(const ClockReading& reading) {
  Clock clock;
  clock.Set(reading);
  return clock.DateText() + " " + clock.TimeText() + "." + std::to_string(reading.hundredths);
}

struct TimeCase {
  ClockReading reading;
  const char* time;
};

TEST(ClockTest, TimeTextRoundsTheHundredthsIntoTheSeconds) {
  const TimeCase cases[] = {
      {At(2026, 3, 1, 0, 0, 0, 0), "00:00:00"},
      {At(2026, 3, 1, 9, 5, 7, 49), "09:05:07"},
      {At(2026, 3, 1, 9, 5, 7, 50), "09:05:08"},
      {At(2026, 3, 1, 13, 59, 59, 99), "14:00:00"},
      {At(2026, 3, 1, 10, 14, 59, 50), "10:15:00"},
      {At(2026, 3, 1, 23, 59, 59, 49), "23:59:59"},
      // The last half second of the day reads hour 24; the date stays as it is.
      {At(2026, 3, 1, 23, 59, 59, 50), "24:00:00"},
      {At(2026, 3, 1, 23, 59, 59, 99), "24:00:00"},
  };
  for (const TimeCase& c : cases) {
    Clock clock;
    clock.Set(c.reading);
    EXPECT_EQ(clock.TimeText(), c.time) << Text(c.reading);
    EXPECT_EQ(clock.DateText(), "03-01-2026");
  }
}

TEST(ClockTest, DateTextIsMonthDayYear) {
  Clock clock;
  clock.Set(At(1999, 12, 31, 12, 0, 0, 0));
  EXPECT_EQ(clock.DateText(), "12-31-1999");
  clock.Set(At(2026, 2, 9, 12, 0, 0, 0));
  EXPECT_EQ(clock.DateText(), "02-09-2026");
  EXPECT_EQ(clock.TimeText(), "12:00:00");
}

// Fields are zero-padded as printf's %02d and %04d pad them, also outside the widths a
// calendar date fills: a year past 9999 or before 1000, or a reading the host set out of range.
TEST(ClockTest, TextsPadTheirFieldsAsPrintfDoes) {
  const ClockReading readings[] = {
      At(999, 1, 1, 0, 0, 0, 0),          At(5, 7, 9, 1, 2, 3, 0),
      At(10000, 12, 31, 99, 0, 0, 0),     At(-5, 0, -1, 0, -1, 0, 0),
      At(123456, 100, 100, 100, 0, 0, 0), At(2026, 3, 1, 27, 61, 61, 0),
  };
  for (const ClockReading& reading : readings) {
    Clock clock;
    clock.Set(reading);
    char date[64], time[64];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", reading.month, reading.day, reading.year);
    const int seconds = (reading.hour * 60 + reading.minute) * 60 + reading.second;
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    EXPECT_EQ(clock.DateText(), date);
    EXPECT_EQ(clock.TimeText(), time);
  }
}

struct AdvanceCase {
  ClockReading start;
  long long milliseconds;
  ClockReading later;
};

TEST(ClockTest, AdvanceCarriesThroughMidnightAndTheCalendar) {
  const AdvanceCase cases[] = {
      {At(2026, 5, 4, 10, 0, 0, 0), 0, At(2026, 5, 4, 10, 0, 0, 0)},
      {At(2026, 5, 4, 10, 0, 0, 0), 9, At(2026, 5, 4, 10, 0, 0, 0)},
      {At(2026, 5, 4, 10, 0, 0, 0), 10, At(2026, 5, 4, 10, 0, 0, 1)},
      {At(2026, 5, 4, 10, 0, 0, 37), 1999, At(2026, 5, 4, 10, 0, 2, 36)},
      {At(2026, 5, 4, 10, 59, 59, 90), 100, At(2026, 5, 4, 11, 0, 0, 0)},
      {At(2026, 5, 4, 23, 59, 59, 99), 10, At(2026, 5, 5, 0, 0, 0, 0)},
      {At(2026, 5, 4, 23, 0, 0, 0), 3'600'000LL * 25, At(2026, 5, 6, 0, 0, 0, 0)},
      {At(2026, 4, 30, 23, 59, 59, 0), 1000, At(2026, 5, 1, 0, 0, 0, 0)},
      {At(2026, 1, 31, 23, 59, 59, 0), 1000, At(2026, 2, 1, 0, 0, 0, 0)},
      {At(2026, 12, 31, 23, 59, 59, 0), 1000, At(2027, 1, 1, 0, 0, 0, 0)},
      // February has 29 days in leap years: every fourth year, not centuries, but every 400th.
      {At(2024, 2, 28, 23, 59, 59, 0), 1000, At(2024, 2, 29, 0, 0, 0, 0)},
      {At(2024, 2, 29, 23, 59, 59, 0), 1000, At(2024, 3, 1, 0, 0, 0, 0)},
      {At(2026, 2, 28, 23, 59, 59, 0), 1000, At(2026, 3, 1, 0, 0, 0, 0)},
      {At(1900, 2, 28, 23, 59, 59, 0), 1000, At(1900, 3, 1, 0, 0, 0, 0)},
      {At(2000, 2, 28, 23, 59, 59, 0), 1000, At(2000, 2, 29, 0, 0, 0, 0)},
      {At(2100, 2, 28, 12, 0, 0, 0), 86'400'000, At(2100, 3, 1, 12, 0, 0, 0)},
      // A year and more at once: 2024 has 366 days.
      {At(2024, 1, 1, 6, 0, 0, 0), 366LL * 86'400'000, At(2025, 1, 1, 6, 0, 0, 0)},
      {At(2023, 3, 1, 6, 0, 0, 0), 366LL * 86'400'000, At(2024, 3, 1, 6, 0, 0, 0)},
  };
  for (const AdvanceCase& c : cases) {
    EXPECT_EQ(Text(AdvanceClock(c.start, c.milliseconds)), Text(c.later))
        << Text(c.start) << " + " << c.milliseconds << " ms";
  }
}

TEST(ClockTest, AdvanceInSmallStepsMatchesOneLargeStep) {
  // Over a year end and a leap day, the date carried day by day agrees with the date computed
  // at once. The step is a whole number of hundredths, which the reading holds exactly.
  ClockReading stepped = At(2023, 12, 31, 0, 0, 0, 0);
  for (long long elapsed = 0; elapsed < 70LL * 86'400'000; elapsed += 3'600'010) {
    EXPECT_EQ(Text(stepped), Text(AdvanceClock(At(2023, 12, 31, 0, 0, 0, 0), elapsed)));
    stepped = AdvanceClock(stepped, 3'600'010);
  }
}

}  // namespace
