#include "platform/clock.h"

#include <cstddef>
#include <cstdio>

namespace platform {
namespace {

constexpr long long kMsPerDay = 24LL * 60 * 60 * 1000;

// "aa:bb:cc" or "aa-bb-cccc": three numbers zero-padded to 2, 2 and `last_width` digits, the
// way printf's %0Nd pads them. The desktop reads the clock at every pass, so fields that fit
// their width are written digit by digit; anything else goes through snprintf.
void PutDigits(std::string& text, int value, int width) {
  const std::size_t end = text.size() + static_cast<std::size_t>(width);
  text.resize(end);
  for (std::size_t i = end; i-- > end - static_cast<std::size_t>(width); value /= 10)
    text[i] = static_cast<char>('0' + value % 10);
}

std::string ThreeFields(char separator, int a, int b, int c, int last_width) {
  const int last_limit = last_width == 4 ? 10000 : 100;
  if (a < 0 || a > 99 || b < 0 || b > 99 || c < 0 || c >= last_limit) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%0*d", a, separator, b, separator, last_width,
                  c);
    return text;
  }
  std::string text;
  text.reserve(6 + static_cast<std::size_t>(last_width));
  PutDigits(text, a, 2);
  text += separator;
  PutDigits(text, b, 2);
  text += separator;
  PutDigits(text, c, last_width);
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
  return ThreeFields(':', seconds / 3600, seconds / 60 % 60, seconds % 60, 2);
}

std::string Clock::DateText() const {
  return ThreeFields('-', reading_.month, reading_.day, reading_.year, 4);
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
