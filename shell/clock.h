#pragma once

// Brings the taskbar clock up to date: time of day or date, as ClockMode says.
void UpdateClock();
