// The real-time clock as the system reads it: a date and a time of day with hundredths, set by the
// host (the real local time in a window, a virtual clock headless).
#pragma once

#include <string>

namespace platform {

struct ClockReading {
  int year = 2000, month = 1, day = 1;
  int hour = 12, minute = 0, second = 0, hundredths = 0;
};

class Clock {
 public:
  void Set(const ClockReading& reading) { reading_ = reading; }
  const ClockReading& reading() const { return reading_; }

  // "hh:mm:ss" on the 24-hour clock. The seconds come from the hundredths by rounding: 50
  // hundredths and more add a second, carrying into minutes and hours, so in the last half second
  // of the day the hour reads 24 ("24:00:00").
  std::string TimeText() const;
  // "mm-dd-yyyy".
  std::string DateText() const;

 private:
  ClockReading reading_;
};

// The reading `milliseconds` after `start`, across midnight into the next dates (Gregorian).
ClockReading AdvanceClock(const ClockReading& start, long long milliseconds);

}  // namespace platform
