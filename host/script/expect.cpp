/*
 * Compares two pictures of colour indices, stored row by row, and reports the differences as text
 * or as a third picture. Compare's result feeds Describe, while DifferencePicture tests the pixels
 * again for itself. Both pictures must be `width` wide and cover the box, as no index is checked.
 */
#include "host/script/expect.h"

#include "platform/video.h"

namespace host {
namespace {

constexpr std::uint8_t kMarked = 13, kDimLight = 8, kDimDark = 0;

// Index 8, dark grey, counts as dark. Unmarked pixels become only 8 or 0, so 13 always means a
// difference.
bool IsLight(std::uint8_t colour) { return colour == 7 || colour >= 9; }

}  // namespace

ScreenDifference Compare(const std::vector<std::uint8_t>& actual,
                         const std::vector<std::uint8_t>& expected, const ScreenBox& box,
                         int width) {
  ScreenDifference difference;
  for (int y = box.y1; y <= box.y2; ++y) {
    for (int x = box.x1; x <= box.x2; ++x) {
      // At width 640 the pixel (20, 467) is at 467 * 640 + 20 = 298900.
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (actual[i] == expected[i]) continue;
      if (difference.first.size() < kDifferencesNamed) {
        difference.first.push_back({x, y, actual[i], expected[i]});
      }
      // Counts on after the list is full, so the total is exact and Describe can tell that some
      // pixels went unnamed.
      ++difference.count;
    }
  }
  return difference;
}

std::string Describe(const ScreenDifference& difference) {
  std::string text = std::to_string(difference.count) +
                     (difference.count == 1 ? " pixel differs" : " pixels differ");
  for (std::size_t i = 0; i < difference.first.size(); ++i) {
    const ScreenDifference::Pixel& p = difference.first[i];
    text += (i == 0 ? ": (" : "; (") + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is " +
            std::to_string(p.actual) + ", expected " + std::to_string(p.expected);
  }
  if (difference.count > static_cast<long>(difference.first.size())) text += "; ...";
  return text;
}

std::vector<std::uint8_t> DifferencePicture(const std::vector<std::uint8_t>& actual,
                                            const std::vector<std::uint8_t>& expected,
                                            const ScreenBox& box, int width) {
  std::vector<std::uint8_t> picture(actual.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const int x = static_cast<int>(i % static_cast<std::size_t>(width));
    const int y = static_cast<int>(i / static_cast<std::size_t>(width));
    const bool inside = x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
    if (inside && actual[i] != expected[i]) {
      picture[i] = kMarked;
    } else {
      picture[i] = IsLight(actual[i]) ? kDimLight : kDimDark;
    }
  }
  return picture;
}

std::filesystem::path ActualFile(const std::filesystem::path& expected) {
  // Works on a copy, as replace_extension changes its path in place: a.png gives a.actual.png.
  return std::filesystem::path(expected).replace_extension(".actual.png");
}

std::filesystem::path DiffFile(const std::filesystem::path& expected) {
  return std::filesystem::path(expected).replace_extension(".diff.png");
}

}  // namespace host
