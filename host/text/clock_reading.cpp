/*
 * Reads a clock reading in two stages: the fixed layout is matched digit by digit, then the
 * numbers are checked against the calendar and the clock's years. The one-text form only splits at
 * the first blank and hands both halves to the two-part form.
 */
#include "host/text/clock_reading.h"

#include <array>

namespace host {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, as it indexes the table.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads the fields of `text` laid out as `pattern`, where each run of 'd' is a field of decimal
// digits and every other character must appear as it is.
bool ReadFields(std::string_view text, std::string_view pattern, std::array<int, 4>& fields) {
  // Equal lengths let one index serve both texts and fix each field's width: "9:05:00.00" is
  // refused for want of its leading zero.
  if (text.size() != pattern.size()) return false;
  int field = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] != 'd') {
      if (text[i] != pattern[i]) return false;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return false;
    // A 'd' not preceded by another opens the next field; `fields` has room for four.
    if (i == 0 || pattern[i - 1] != 'd') fields[++field] = 0;
    fields[field] = fields[field] * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<platform::ClockReading> ClockReadingNamed(std::string_view time,
                                                        std::string_view date) {
  std::array<int, 4> t{}, d{};
  if (!ReadFields(time, "dd:dd:dd.dd", t) || !ReadFields(date, "dd-dd-dddd", d)) {
    return std::nullopt;
  }
  platform::ClockReading r;
  r.hour = t[0], r.minute = t[1], r.second = t[2], r.hundredths = t[3];
  r.month = d[0], r.day = d[1], r.year = d[2];
  // Hundredths need no check, since two digits cannot pass 99.
  if (r.hour > 23 || r.minute > 59 || r.second > 59) return std::nullopt;
  if (r.year < kFirstClockYear || r.year > kLastClockYear || r.month < 1 || r.month > 12) {
    return std::nullopt;
  }
  if (r.day < 1 || r.day > DaysInMonth(r.month, r.year)) return std::nullopt;
  return r;
}

std::optional<platform::ClockReading> ClockReadingNamed(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  // A second blank stays in the date part and fails its length check.
  return ClockReadingNamed(text.substr(0, blank), text.substr(blank + 1));
}

}  // namespace host
