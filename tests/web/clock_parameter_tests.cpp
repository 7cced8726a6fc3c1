// The page's clock parameter: the forms taken and what is refused.
#include "host/web/clock_parameter.h"

#include <gtest/gtest.h>

#include <string>

namespace host::web {
namespace {

// Feeds text to ClockParameter and checks either the fields of the reading it returns or that it
// returns none. Two layouts are taken: date first, with optional seconds and no hundredths, and
// time first, with hundredths. The refusals vary these layouts, mostly by one fault each, so
// loosening the parser shows up as a named text.
TEST(ClockParameter, TakesAnHtmlDateAndTimeWithOrWithoutSeconds) {
  auto minutes = ClockParameter("2026-12-22T13:07");
  // Stops the test here on a refusal, since the lines below dereference the result.
  ASSERT_TRUE(minutes);
  EXPECT_EQ(minutes->year, 2026);
  EXPECT_EQ(minutes->month, 12);
  EXPECT_EQ(minutes->day, 22);
  EXPECT_EQ(minutes->hour, 13);
  EXPECT_EQ(minutes->minute, 7);
  EXPECT_EQ(minutes->second, 0);
  EXPECT_EQ(minutes->hundredths, 0);

  // A space may stand in place of the T, and 1980 is the first year taken.
  auto seconds = ClockParameter("1980-01-01 00:00:59");
  ASSERT_TRUE(seconds);
  EXPECT_EQ(seconds->second, 59);
  EXPECT_TRUE(ClockParameter("2099-12-31T23:59:59"));
  EXPECT_TRUE(ClockParameter("2024-02-29T12:00"));  // a leap day
}

// The form of a script's clock line and the window's --clock, hundredths and all.
TEST(ClockParameter, TakesTheScriptsForm) {
  auto reading = ClockParameter("13:06:59.50 12-22-2026");
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->year, 2026);
  EXPECT_EQ(reading->month, 12);
  EXPECT_EQ(reading->day, 22);
  EXPECT_EQ(reading->hour, 13);
  EXPECT_EQ(reading->minute, 6);
  EXPECT_EQ(reading->second, 59);
  EXPECT_EQ(reading->hundredths, 50);
  // The last hundredth of the range; one year later is refused in the date-first form below.
  EXPECT_TRUE(ClockParameter("23:59:59.99 12-31-2099"));
}

TEST(ClockParameter, RefusesWhatMakesNoSense) {
  // Elements are std::string so that the entry with an embedded NUL keeps its 16 characters, the
  // length of a valid date and time without seconds; as a plain literal it would end at 15.
  for (const std::string& text : std::initializer_list<std::string>{
           "", "now", "13:07", "2026-12-22", "2026-12-22T13:07:00.00", "2026-12-22T13:07Z",
           "2026-12-22t13:07", "2026/12/22T13:07", "26-12-22T13:07", "2026-12-22T1:07",
           "1979-12-31T23:59", "2100-01-01T00:00",         // outside the DOS clock's years
           "2026-00-10T10:00", "2026-13-10T10:00", "2026-04-31T10:00", "2026-02-29T10:00",
           "2026-12-00T10:00", "2026-12-22T24:00", "2026-12-22T13:60", "2026-12-22T13:07:60",
           "2026-12-22T+3:07", "2026-12-22T13:07:0x", std::string("2026-12-22T13:0\0", 16),
           "13:07:00 12-22-2026", "13:07:00.00  12-22-2026", "13:07:00.00T12-22-2026",
           "13:07:00.00 12-22-1979", "13:07:00.00 02-30-2026", "24:00:00.00 12-22-2026",
           "13:07:00.00 2026-12-22"}) {
    EXPECT_FALSE(ClockParameter(text)) << text;
  }
}

}  // namespace
}  // namespace host::web
