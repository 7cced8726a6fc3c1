// The message window: a raised panel with a blue title bar, a shadowed title and up to six lines
// of body text cut from one string at n characters per line.
#pragma once

#include <string_view>

void DrawWindow(int x, int y, int w, int h, std::string_view title, std::string_view text, int n);
