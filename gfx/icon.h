// Icon files: NAME.ico in the current directory, a list of numbers: W, H, then (W + 1) x (H + 1)
// colour values column by column; 99 is transparent.
#pragma once

#include <string_view>

void DrawIcon(std::string_view name, int x, int y);
