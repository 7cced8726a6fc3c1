// Text for the user. Text from outside the program (script words, file names, arguments) as it is
// shown in a message:
// printable ASCII as it is, every other byte as an escape such as \xE2, so that an invisible byte
// (a zero-width space, a byte order mark) shows where it is instead of making the message lie.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace host {

std::string Shown(std::string_view text);

// Writes `text` to `out` and flushes it: false when it did not all get there (a full disk, a
// closed pipe), so that output the user asked for (the usage, --stats) never fails in silence.
bool WriteAll(std::ostream& out, std::string_view text);

}  // namespace host
