// The real-time clock of the window and web hosts: the machine's local date and time.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace host {

// The local date and time now, with hundredths.
platform::ClockReading LocalClock();

// Milliseconds until just past the next half second: the clock's text (rounded to the second
// from the hundredths) can change only then, so a resting host need not wake before.
std::uint64_t MsToNextClockStep();

}  // namespace host
