// Bytes set by the library's memset, however few. A compiler that knows the count is small (a
// row of at most 640 pixels, the routine's 512-byte segment) expands the fill into a string
// instruction, whose start-up on current processors costs more than the library's vector
// stores take for the whole: the count is read through a volatile, which hides it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

inline void SetBytes(void* to, std::uint8_t value, std::size_t count) {
  const volatile std::size_t hidden = count;
  std::memset(to, value, hidden);
}

}  // namespace platform
