// Text from outside the program (script words, file names, arguments) as it is shown in a message:
// printable ASCII as it is, every other byte as an escape such as \xE2, so that an invisible byte
// (a zero-width space, a byte order mark) shows where it is instead of making the message lie.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::string Shown(std::string_view text);

}  // namespace host
