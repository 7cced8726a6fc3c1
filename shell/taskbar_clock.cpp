#include "shell/taskbar_clock.h"

#include <string>

#include "gfx/keys_clock_files.h"
#include "gfx/screen.h"
#include "gfx/text.h"

std::int16_t ClockMode = 0;
std::string LastClockText;

namespace {

// "13:07:00" -> "1:07 PM". The clock reads hour 24 in the last half second of the day; that is
// midnight, so it shows as 12 AM like hour 0.
std::string TwelveHourText(const std::string& time) {
  int hour = (time[0] - '0') * 10 + (time[1] - '0');
  if (hour == 24) hour = 0;
  const char* suffix = hour >= 12 ? "PM" : "AM";
  int shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
  return std::to_string(shown) + ":" + time.substr(3, 2) + " " + suffix;
}

}  // namespace

void UpdateClock() {
  std::string text = ClockMode == 0 ? TwelveHourText(TimeText()) : DateText();
  // Clear only when the text changed: an unchanged text is plotted over itself.
  if (text != LastClockText) FillBox(552, 459, 633, 474, 7);
  DrawText(text, 562, 465, 0, NoShadow);
  LastClockText = text;
}
