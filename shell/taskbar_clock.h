// The taskbar clock: the panel at the right of the taskbar that shows the time of day or the
// date. (The clock it reads is the machine's, platform/clock.h.)
#pragma once

// Brings the taskbar clock up to date: time of day or date, as ClockMode says.
void UpdateClock();
