// The taskbar clock: the panel at the right of the taskbar that shows the time of day or the
// date. (The clock it reads is the machine's, platform/clock.h.)
#pragma once

#include <cstdint>
#include <string>

// The panel's reading: 0 time of day, 1 date; and the text it last drew.
extern std::int16_t ClockMode;
extern std::string LastClockText;

// Brings the taskbar clock up to date: time of day or date, as ClockMode says.
void UpdateClock();
