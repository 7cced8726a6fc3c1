/*
 * Makes outside text visible in messages and writes output with its success reported.
 */
#include "host/text/message_text.h"

namespace host {

std::string Shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Unsigned, so that byte 0xE2 indexes the digits 14 and 2 rather than going negative.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  return shown;
}

bool WriteAll(std::ostream& out, std::string_view text) {
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace host
