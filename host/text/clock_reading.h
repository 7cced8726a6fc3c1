// A clock reading as people write it: "HH:MM:SS.hh MM-DD-YYYY", the form of a script's `clock`
// line, the window's --clock and the page's clock parameter. The one reader of that form.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace host {

// The DOS clock keeps dates from 1980 to 2099.
constexpr int kFirstClockYear = 1980, kLastClockYear = 2099;

// The reading named by a time "HH:MM:SS.hh" and a date "MM-DD-YYYY": a real time of day and a
// real date in the clock's years; nothing for anything else.
std::optional<platform::ClockReading> ClockReadingNamed(std::string_view time,
                                                        std::string_view date);

// The same, written as one text: the time, one blank, the date.
std::optional<platform::ClockReading> ClockReadingNamed(std::string_view text);

// What is expected, for the one line that refuses anything else.
constexpr std::string_view kClockReadingForm =
    "a real time and date as HH:MM:SS.hh MM-DD-YYYY, years 1980 to 2099";

}  // namespace host
