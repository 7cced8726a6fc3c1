// The number file: the text the desktop's icon files are written in. Items are separated by
// commas, blanks and line ends (CR, or CR LF); each item's value is its leading numeric part,
// decimal or "&H" hexadecimal, rounded half to even; a Ctrl-Z byte is the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A number file's text, cut at its first Ctrl-Z, with the items read from it so far. The kept
// text of a file opened again and again is shared by its openings, so that each item is taken
// apart once however often it is read; a text too large to keep its items read them each time.
class NumberText {
 public:
  explicit NumberText(std::string contents);
  std::string_view text() const { return data_; }

 private:
  friend class NumberReader;
  static constexpr std::size_t kLargestRecorded = std::size_t{1} << 16;
  std::string data_;
  std::vector<std::int16_t> values_;  // items 0, 1, ... as far as some reader got
  std::vector<std::uint32_t> ends_;   // where each of them ended
};

// Reads the items of a number file one by one. On failure it calls Fail with the platform's
// message ("Input past end of file", "Overflow") and `name` as the detail.
class NumberReader {
 public:
  NumberReader() = default;
  NumberReader(std::string name, std::string contents);
  NumberReader(std::string name, std::shared_ptr<NumberText> text);
  std::int16_t Next();
  bool at_end() const;

 private:
  std::int16_t Parse();  // the item at pos_, taken apart
  std::string name_;
  std::shared_ptr<NumberText> text_;
  std::size_t pos_ = 0;
  std::size_t index_ = 0;  // the items read before
};

// The value of one item's text (tabs and line feeds already removed): its leading numeric part,
// rounded half to even. Returns false when the value lies outside -32768..32767.
bool ItemValue(std::string_view item, std::int16_t& value);

}  // namespace platform
