#include "host/web/clock_parameter.h"

#include <array>

namespace host::web {
namespace {

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

int DaysInMonth(int month, int year) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<platform::ClockReading> ClockParameter(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || (text.size() == 19 && text[16] != ':')) {
    return std::nullopt;
  }
  platform::ClockReading r;
  r.hundredths = 0;
  r.second = 0;
  if (!Digits(text, 0, 4, r.year) || !Digits(text, 5, 2, r.month) || !Digits(text, 8, 2, r.day) ||
      !Digits(text, 11, 2, r.hour) || !Digits(text, 14, 2, r.minute) ||
      (text.size() == 19 && !Digits(text, 17, 2, r.second))) {
    return std::nullopt;
  }
  if (r.year < 1980 || r.year > 2099 || r.month < 1 || r.month > 12 || r.day < 1 ||
      r.day > DaysInMonth(r.month, r.year) || r.hour > 23 || r.minute > 59 || r.second > 59) {
    return std::nullopt;
  }
  return r;
}

}  // namespace host::web
