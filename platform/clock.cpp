#include "platform/clock.h"

#include <cstdio>

namespace platform {
namespace {

constexpr long long kMsPerDay = 24LL * 60 * 60 * 1000;

std::string ThreeFields(const char* format, int a, int b, int c) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Days since 1970-01-01 of a date on the proleptic Gregorian calendar, and back. The years are
// counted in 400-year eras from 1 March, so that the leap day ends its year.
long long DaysFromDate(int year, int month, int day) {
  const long long y = year - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long year_of_era = y - era * 400;
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void DateFromDays(long long days, ClockReading& date) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long day_of_era = days - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long shifted_month = (5 * day_of_year + 2) / 153;
  date.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  date.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
}

long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

std::string Clock::TimeText() const {
  int seconds = (reading_.hour * 60 + reading_.minute) * 60 + reading_.second;
  if (reading_.hundredths >= 50) ++seconds;
  return ThreeFields("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string Clock::DateText() const {
  return ThreeFields("%02d-%02d-%04d", reading_.month, reading_.day, reading_.year);
}

ClockReading AdvanceClock(const ClockReading& start, long long milliseconds) {
  const long long time_of_day =
      ((start.hour * 60LL + start.minute) * 60 + start.second) * 1000 + start.hundredths * 10LL;
  const long long total = time_of_day + milliseconds;
  const long long days = FloorDiv(total, kMsPerDay);
  long long rest = total - days * kMsPerDay;
  ClockReading later;
  DateFromDays(DaysFromDate(start.year, start.month, start.day) + days, later);
  later.hundredths = static_cast<int>(rest % 1000 / 10);
  rest /= 1000;
  later.second = static_cast<int>(rest % 60);
  later.minute = static_cast<int>(rest / 60 % 60);
  later.hour = static_cast<int>(rest / 3600);
  return later;
}

}  // namespace platform
