// The page's `clock` parameter: a date and time for the clock to start from, which then runs.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace host::web {

// The reading named by `text`: the form of a script's `clock` line and the window's --clock,
// HH:MM:SS.hh MM-DD-YYYY, or the form of an HTML date and time, YYYY-MM-DDTHH:MM or
// YYYY-MM-DDTHH:MM:SS (a blank may stand for the T); a real date in the years the DOS clock
// keeps, 1980 to 2099. Nothing for anything else.
std::optional<platform::ClockReading> ClockParameter(std::string_view text);

// What a value that makes no sense gets: one line, and the browser's own clock.
constexpr std::string_view kClockParameterForm =
    "expected a date and time as HH:MM:SS.hh MM-DD-YYYY or YYYY-MM-DDTHH:MM[:SS], years 1980 to "
    "2099";

}  // namespace host::web
