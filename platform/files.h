// The two file channels and the number reader behind OpenNumberFile, ReadNumber and CloseFile.
// Files are read whole when opened; a Ctrl-Z byte counts as the end of the file.
#pragma once

#include <array>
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

class Files {
 public:
  static constexpr int kChannels = 2;
  void Reset();
  // Failures: "File not found", "Path not found", "File already open", "Bad file number",
  // "Path/File access error" (a directory, device or pipe), "Permission denied", "Out of memory"
  // (a file too big to hold).
  void Open(std::string_view name, int channel);
  std::int16_t Read(int channel);  // "Bad file number" when the channel is not open
  void Close(int channel);         // a channel that is not open is ignored
  bool is_open(int channel) const;

 private:
  struct Channel {
    bool open = false;
    NumberReader reader;
  };
  Channel& channel(int number);
  std::array<Channel, kChannels> channels_;
};

}  // namespace platform
