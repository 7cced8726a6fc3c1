// What the fuzz targets share: a powered-on machine for each input, the end status of a call into
// the system, the error report's message read back from the text cells, and a way to stop with
// a reason when a property does not hold.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/video.h"
#include "tests/support/power_on.h"

namespace fuzz {

// libFuzzer's -close_fd_mask=2 silences standard error (the error report writes a line there for
// every failing input); the reasons for a stop go to a copy of it taken at load time, before that.
inline const int kReasonFd = dup(2);

[[noreturn]] inline void Broken(const std::string& reason) {
  const std::string line = "desk16 fuzz: " + reason + "\n";
  if (write(kReasonFd, line.data(), line.size()) < 0) std::fputs(line.c_str(), stderr);
  std::abort();
}

inline void Require(bool holds, const std::string& reason) {
  if (!holds) Broken(reason);
}

// Power-on state, no host attached: a mouse "get" is answered at once and the error report ends
// without waiting for a key (the tests' power-on, tests/support/power_on.h).
inline void PowerOn() { ::PowerOn(nullptr); }

// Runs `body` and returns the status with which the program ended, or -1 when it returned.
template <class Body>
int EndStatus(Body body) {
  try {
    body();
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

// True when the text cells show the error report for `message`: the message from row 1,
// column 1, and the prompt on row 2, each cell painted whole in colour 15 on black.
inline bool ReportShows(std::string_view message) {
  static platform::Video expected;
  expected.Reset();
  expected.SetColour(15);
  expected.MoveCursor(1, 1);
  expected.Print(message, platform::LineEnd::kNextRow);
  constexpr std::string_view kPrompt = "Hit any key to return to system";
  expected.Print(kPrompt, platform::LineEnd::kNextRow);
  const platform::Video& actual = platform::TheMachine().video();
  const std::string_view rows[] = {message, kPrompt};
  for (int row = 0; row < 2; ++row) {
    const int width = static_cast<int>(rows[row].size()) * platform::kCellWidth;
    for (int y = row * platform::kCellHeight; y < (row + 1) * platform::kCellHeight; ++y)
      for (int x = 0; x < width && x < platform::kScreenWidth; ++x)
        if (actual.pixel(x, y) != expected.pixel(x, y)) return false;
  }
  return true;
}

// Stops unless the program ended with the error report showing one of `messages`.
inline void RequireReport(int status, std::initializer_list<std::string_view> messages) {
  Require(status == 1, "expected the error report, got end status " + std::to_string(status));
  for (std::string_view message : messages)
    if (ReportShows(message)) return;
  std::string names;
  for (std::string_view message : messages) names += " '" + std::string(message) + "'";
  Broken("the error report shows none of" + names);
}

// Reads an input from its front: little-endian integers, then the rest as bytes. Past the end
// every integer is 0.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int16_t Int16() {
    const unsigned low = Byte();
    return static_cast<std::int16_t>(low | Byte() << 8);
  }
  std::int32_t Int32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return static_cast<std::int32_t>(value);
  }
  // A length-prefixed string (one byte of length).
  std::string Text() {
    const std::size_t length = Byte();
    std::string text;
    while (text.size() < length && pos_ < size_) text += static_cast<char>(data_[pos_++]);
    return text;
  }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    pos_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A private directory that is the current one while an input runs (the desktop reads its icon
// files from the current directory); libFuzzer's own paths stay relative to the starting one.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const char* name)
      : path_(std::filesystem::temp_directory_path() /
              (std::string(name) + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  class Visit {
   public:
    explicit Visit(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
      std::filesystem::current_path(path);
    }
    ~Visit() { std::filesystem::current_path(previous_); }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

   private:
    std::filesystem::path previous_;
  };
  Visit Enter() const { return Visit(path_); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& name, std::string_view contents) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  Require(out.good(), "cannot write the scratch file " + name);
}

// Calls visit(x, y, colour) for every pixel from `first_row` on whose colour is not 0. Rows that
// are all black are passed over whole.
template <class Visit>
void ForEachLitPixel(const std::uint8_t* pixels, int first_row, Visit visit) {
  static const std::uint8_t kBlackRow[platform::kScreenWidth] = {};
  for (int y = first_row; y < platform::kScreenHeight; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * platform::kScreenWidth;
    if (std::memcmp(row, kBlackRow, sizeof kBlackRow) == 0) continue;
    for (int x = 0; x < platform::kScreenWidth; ++x)
      if (row[x] != 0) visit(x, y, row[x]);
  }
}

// The whole screen as colour indices.
inline std::vector<std::uint8_t> Screen() {
  const std::uint8_t* pixels = platform::TheMachine().video().pixels();
  return {pixels, pixels + platform::kScreenWidth * platform::kScreenHeight};
}

}  // namespace fuzz
