// The two file channels behind OpenNumberFile, ReadNumber and CloseFile: opening (only regular
// files are read, whole, when opened), the channels, and the failures of both. What was read is
// kept: a file opened again while it is unchanged on disk is read from memory. What a file's
// text means is the number reader's (platform/number_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/number_file.h"

namespace platform {

// What tells one version of a file on disk from another: where it lies, its size, when it was
// last written and when its entry last changed.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

class Files {
 public:
  static constexpr int kChannels = 2;
  void Reset();
  // Failures: "File not found", "Path not found", "File already open", "Bad file number",
  // "Path/File access error" (a directory, device, pipe or loop of links), "Permission denied",
  // "Out of memory" (a file too big to hold), "Too many files", "Device I/O error" (a read that
  // fails). Reading a number can fail with "Out of memory" too, besides the number reader's own.
  void Open(std::string_view name, int channel);
  std::int16_t Read(int channel);  // "Bad file number" when the channel is not open
  void Close(int channel);         // a channel that is not open is ignored
  bool is_open(int channel) const;

  // The file opened last, for the report of a failure that names none (a background whose size
  // does not fit fails in the drawing, after its file is closed); empty before any.
  const std::string& last_opened() const { return last_opened_; }

  // Openings that succeeded, and how many of them read the file from the disk.
  std::uint64_t opens() const { return opens_; }
  std::uint64_t disk_reads() const { return disk_reads_; }

 private:
  struct Channel {
    bool open = false;
    NumberReader reader;
    std::string name;
  };
  struct Kept {
    FileStamp stamp;
    std::shared_ptr<NumberText> text;  // with the items its openings have read
  };
  Channel& channel(int number);
  std::shared_ptr<NumberText> Contents(const std::string& name, const FileStamp& stamp);
  std::array<Channel, kChannels> channels_;
  std::unordered_map<std::string, Kept> kept_;  // by the name as opened
  std::uint64_t opens_ = 0, disk_reads_ = 0;
  std::string last_opened_;
};

}  // namespace platform
