// The number file: the text the desktop's icon files are written in. Items are separated by
// commas, blanks and line ends (CR, or CR LF); each item's value is its leading numeric part,
// decimal or "&H" hexadecimal, rounded half to even; a Ctrl-Z byte is the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Reads the items of a number file one by one. On failure it calls Fail with the platform's
// message ("Input past end of file", "Overflow") and `name` as the detail.
class NumberReader {
 public:
  NumberReader() = default;
  NumberReader(std::string name, std::string contents);
  std::int16_t Next();
  bool at_end() const;

 private:
  std::string name_;
  std::string data_;  // cut at the first Ctrl-Z
  std::size_t pos_ = 0;
};

// The value of one item's text (tabs and line feeds already removed): its leading numeric part,
// rounded half to even. Returns false when the value lies outside -32768..32767.
bool ItemValue(std::string_view item, std::int16_t& value);

}  // namespace platform
