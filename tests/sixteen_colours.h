// The desktop's 16 colours as every host must show them, written out here on their own (not taken
// from the palette the hosts use), so that a wrong entry there fails the tests that compare a
// host's output with this table: the PNG shots' palette, the window's pixels, the page's canvas
// (tests/web/harness.mjs holds the same table for the browser test).
#pragma once

#include <array>
#include <cstdint>

namespace sixteen_colours {

struct Colour {
  const char* name;
  std::uint32_t rgb;  // 0xRRGGBB
};

inline constexpr std::array<Colour, 16> kTable = {{
    {"black", 0x000000},
    {"blue", 0x0000AA},
    {"green", 0x00AA00},
    {"cyan", 0x00AAAA},
    {"red", 0xAA0000},
    {"magenta", 0xAA00AA},
    {"brown", 0xAA5500},
    {"light grey", 0xAAAAAA},
    {"dark grey", 0x555555},
    {"light blue", 0x5555FF},
    {"light green", 0x55FF55},
    {"light cyan", 0x55FFFF},
    {"light red", 0xFF5555},
    {"light magenta", 0xFF55FF},
    {"yellow", 0xFFFF55},
    {"white", 0xFFFFFF},
}};

// A background tile (the "bg8" icon file, 8x8, each column from top to bottom) whose rows are
// colours 0 to 7 and 8 to 15 by turns, so the desktop's background shows every colour. Copies of
// the tile overlap by a column, so colours 7 and 15 show only in the last copy of each row.
inline constexpr const char* kAllColoursTile =
    "7,7\r\n"
    "0,8,0,8,0,8,0,8\r\n"
    "1,9,1,9,1,9,1,9\r\n"
    "2,10,2,10,2,10,2,10\r\n"
    "3,11,3,11,3,11,3,11\r\n"
    "4,12,4,12,4,12,4,12\r\n"
    "5,13,5,13,5,13,5,13\r\n"
    "6,14,6,14,6,14,6,14\r\n"
    "7,15,7,15,7,15,7,15\r\n";

}  // namespace sixteen_colours
