// What an `expect` line does with the screen: compares it, box by box, with an expected shot, and
// on a mismatch makes the message and the picture of the differences.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "platform/video.h"

namespace host {

// Where two screens of colour indices differ inside a box: how many pixels, and the first few in
// reading order with their colours.
struct ScreenDifference {
  struct Pixel {
    int x, y;
    std::uint8_t actual, expected;
  };
  long count = 0;
  std::vector<Pixel> first;
};

constexpr std::size_t kDifferencesNamed = 5;

// Pictures `width` pixels wide (the screen's, or a shot's at a size), the box inside them.
ScreenDifference Compare(const std::vector<std::uint8_t>& actual,
                         const std::vector<std::uint8_t>& expected, const ScreenBox& box,
                         int width = platform::kScreenWidth);

// "37 pixels differ: (20, 467) is 15, expected 7; ..." naming the first few.
std::string Describe(const ScreenDifference& difference);

// The picture of a mismatch: pixels that differ inside the box in light magenta, everything else
// dimmed (light colours to dark grey, dark ones to black), so the differences stand out.
std::vector<std::uint8_t> DifferencePicture(const std::vector<std::uint8_t>& actual,
                                            const std::vector<std::uint8_t>& expected,
                                            const ScreenBox& box,
                                            int width = platform::kScreenWidth);

// FILE.actual.png and FILE.diff.png beside FILE (its extension replaced).
std::filesystem::path ActualFile(const std::filesystem::path& expected);
std::filesystem::path DiffFile(const std::filesystem::path& expected);

}  // namespace host
