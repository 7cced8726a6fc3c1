/*
 * Compares two screens pixel by pixel in row order, either describing the mismatch in words or
 * just counting it.
 */
#include "tests/support/first_difference.h"

#include "platform/video.h"

std::string FirstDifference(const Screen& actual, const Screen& expected, std::optional<Box> skip,
                            const std::filesystem::path& expected_picture) {
  constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kScreenHeight;
  // The loop below indexes both screens with no bounds check, so equal sizes must also mean full
  // screens.
  if (actual.size() != expected.size())
    return "the screens hold " + std::to_string(actual.size()) + " and " +
           std::to_string(expected.size()) + " pixels";
  long differing = 0;
  std::string first;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (skip && skip->Contains(x, y)) continue;
      const int a = actual[y * kWidth + x], e = expected[y * kWidth + x];
      // The post-increment yields 0 only at the first mismatch, so the topmost, then leftmost, one
      // is described while the count goes on.
      if (a != e && differing++ == 0)
        first = std::to_string(x) + "," + std::to_string(y) + ": got " + std::to_string(a) +
                ", want " + std::to_string(e);
    }
  if (differing == 0) return "";
  std::string said = first + " (" + std::to_string(differing) + " pixels differ)";
  if (!expected_picture.empty()) {
    std::filesystem::path written = expected_picture;
    // The old extension is dropped first: menu.png gives menu.actual.png.
    written.replace_extension(".actual.png");
    WritePicture(written, actual);
    said += "; see " + written.string();
  }
  return said;
}

long DifferingPixels(const Screen& actual, const Screen& expected, std::optional<Box> skip) {
  long differing = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * platform::kScreenWidth + x;
      // Pixels past the end of either screen are not counted, so a difference in size alone gives
      // 0.
      if (!(skip && skip->Contains(x, y)) && i < actual.size() && i < expected.size() &&
          actual[i] != expected[i])
        ++differing;
    }
  return differing;
}
