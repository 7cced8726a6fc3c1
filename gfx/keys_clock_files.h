// The desktop's services beside the screen: the key poll, the clock's texts and the number files
// on channels 1 and 2. Like the screen services (gfx/screen.h) they are the only way the desktop
// reaches the keyboard, the clock and the files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Never waits: "" when no key is waiting, else one character, or two (code 0, scan code) for an
// extended key.
std::string PollKey();
// "hh:mm:ss" (24-hour clock, seconds rounded from the hundredths) and "mm-dd-yyyy".
std::string TimeText();
std::string DateText();
// Number files on channels 1 and 2, in the current directory.
void OpenNumberFile(std::string_view name, int channel);
std::int16_t ReadNumber(int channel);
void CloseFile(int channel);
