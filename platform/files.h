// The two file channels behind OpenNumberFile, ReadNumber and CloseFile: opening (only regular
// files are read, whole, when opened), the channels, and the failures of both. What a file's
// text means is the number reader's (platform/number_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/number_file.h"

namespace platform {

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
