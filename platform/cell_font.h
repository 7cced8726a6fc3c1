// The display's 8x16 character font, used by the text cells: for each byte 0..255 the glyph of its
// code page 437 character, one byte per pixel row from the top, bit 7 the leftmost pixel. The data
// is generated at build time from a console font (tools/psf_to_cpp.cpp).
#pragma once

#include <cstdint>

namespace platform {

extern const std::uint8_t kCellFont[256][16];

}  // namespace platform
