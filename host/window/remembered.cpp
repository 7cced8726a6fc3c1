/*
 * Turns a remembered window into a short text file and back, and judges how much of it still suits
 * the displays at hand. The file is a fixed first line, then one keyword with its numbers a line.
 * The reader refuses the whole file at a line it does not know, so a line added to the writer
 * needs its branch in the reader too. Reading checks only form and ranges; whether the place and
 * size can be used is settled separately, from the displays' areas.
 */
#include "host/window/remembered.h"

#include "host/files/kept_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace host {
namespace {

constexpr std::string_view kMark = "# desk16 window";
const FileKind kWindowKind = {kMark, "a remembered window",
                              "desk16 replaces only its own remembered window", true};
// No window is smaller than the picture at scale 1.
using platform::kScreenHeight;
using platform::kScreenWidth;
// No window is larger, or placed farther from the origin, than this many units.
constexpr int kLargest = 1 << 15;
// No window manager's frame is wider than this on any side.
constexpr int kWidestFrame = 1024;
// Anything longer is not this file.
constexpr std::size_t kLongest = 4096;

// The whole word must be the number: "12x" stops from_chars before the end and fails, as does an
// empty word. A number outside low to high has already been stored in `value` when false is
// returned, so a caller must not use it then.
bool Number(std::string_view text, int low, int high, int& value) {
  const char* end = text.data() + text.size();
  auto [at, code] = std::from_chars(text.data(), end, value);
  return code == std::errc() && at == end && value >= low && value <= high;
}

// Splits at runs of spaces, so a blank line gives no words. The words are views into the caller's
// line and die when that line is read over or changed.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

bool MayRememberIn(const std::filesystem::path& file, std::string& refusal) {
  return MayWrite(file, kWindowKind, refusal);
}

std::optional<RememberedWindow> ReadRememberedWindow(const std::filesystem::path& file,
                                                     std::string& problem) {
  problem.clear();
  std::error_code code;
  // The link itself is looked at, not its target, so a dangling link does not pass for a missing
  // file.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, code))) return std::nullopt;
  std::string text, error;
  if (!ReadFileStart(file, kLongest + 1, text, error)) {
    problem = "cannot read it: " + error;
    return std::nullopt;
  }
  std::istringstream lines(text);
  std::string line;
  // A file edited on another system may end its lines with CR LF.
  auto next_line = [&lines, &line] {
    if (!std::getline(lines, line)) return false;
    if (line.ends_with('\r')) line.pop_back();
    return true;
  };
  if (!next_line() || line != kMark) {
    problem = "it is not a remembered window (no \"# desk16 window\" line first)";
    return std::nullopt;
  }
  RememberedWindow window;
  // Each flag is set once its line has been read well. A second line with the same keyword then
  // matches no branch, leaves `good` false and has the file refused.
  bool scale = false, place = false, size = false, fullscreen = false, frame = false,
       maximised = false;
  while (next_line()) {
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    bool good = false;
    if (w[0] == "scale" && w.size() == 2 && !scale) {
      good = scale = Number(w[1], 1, 8, window.scale);
    } else if (w[0] == "place" && w.size() == 3 && !place) {
      good = place = Number(w[1], -kLargest, kLargest, window.x) &&
                     Number(w[2], -kLargest, kLargest, window.y);
    } else if (w[0] == "size" && w.size() == 3 && !size) {
      good = size = Number(w[1], 1, kLargest, window.width) &&
                    Number(w[2], 1, kLargest, window.height);
    } else if (w[0] == "fullscreen" && w.size() == 2 && !fullscreen) {
      int value = 0;
      good = fullscreen = Number(w[1], 0, 1, value);
      window.fullscreen = value == 1;
    } else if (w[0] == "fill" && w.size() == 2) {  // files of earlier versions have none
      int value = 0;
      good = Number(w[1], 0, 1, value);
      window.fill = value == 1;
    } else if (w[0] == "display" && w.size() == 2) {
      good = Number(w[1], 0, 63, window.display);
    } else if (w[0] == "frame" && w.size() == 5 && !frame) {
      FrameExtents& e = window.frame;
      good = frame = Number(w[1], 0, kWidestFrame, e.left) &&
                     Number(w[2], 0, kWidestFrame, e.right) &&
                     Number(w[3], 0, kWidestFrame, e.top) &&
                     Number(w[4], 0, kWidestFrame, e.bottom);
    } else if (w[0] == "maximised" && w.size() == 2 && !maximised) {
      int value = 0;
      good = maximised = Number(w[1], 0, 1, value);
      window.maximised = value == 1;
    }
    if (!good) {
      problem = "it makes no sense at \"" + line.substr(0, 40) + "\"";
      return std::nullopt;
    }
  }
  // The fill, display, frame and maximised lines may be missing and keep their defaults; without
  // these four there is no window to restore.
  if (!scale || !place || !size || !fullscreen) {
    problem = "it makes no sense: it lacks a scale, place, size or fullscreen line";
    return std::nullopt;
  }
  return window;
}

bool WriteRememberedWindow(const std::filesystem::path& file, const RememberedWindow& window,
                           std::string& error) {
  std::error_code code;
  // A directory that is already there is no error, and a bare file name has none to make; `code`
  // stays clear in both cases.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
  if (code) {
    error = code.message();
    return false;
  }
  std::ostringstream text;
  // The frame's order, left, right, top, bottom, is the one the reader expects. Ranges are not
  // checked here: a scale outside 1 to 8, say, would be written and then refused when read.
  text << kMark << "\nscale " << window.scale << "\nplace " << window.x << " " << window.y
       << "\nsize " << window.width << " " << window.height << "\nfullscreen "
       << (window.fullscreen ? 1 : 0) << "\nfill " << (window.fill ? 1 : 0) << "\ndisplay "
       << window.display << "\nframe " << window.frame.left << " "
       << window.frame.right << " " << window.frame.top << " " << window.frame.bottom
       << "\nmaximised " << (window.maximised ? 1 : 0) << "\n";
  return WriteWholeFile(file, kWindowKind, text.str(), error);
}

// Counts down from `wanted` until both sides fit. With 3 wanted on 1920x1040, 1440 rows are too
// many, so 2 (1280x960) is the answer. The result is 1 even where the picture does not fit at all,
// or when `wanted` is below 1.
int ScaleThatFits(int wanted, const ScreenArea& usable) {
  int scale = wanted;
  while (scale > 1 && (kScreenWidth * scale > usable.width || kScreenHeight * scale > usable.height)) {
    --scale;
  }
  return std::max(scale, 1);
}

// Works on the outer size, frame included, with the inside taken as at least 640x480. A 640x480
// window with borders of 1 and a title bar of 30 is 642x511: at x = 1300 on a 1920x1080 display
// its right edge is 1942, so only the size is kept. With no displays the answer is kTooLarge.
RememberedFit FitRemembered(const RememberedWindow& window,
                            const std::vector<ScreenArea>& displays) {
  const int width = std::max(window.width, kScreenWidth) + window.frame.left + window.frame.right;
  const int height =
      std::max(window.height, kScreenHeight) + window.frame.top + window.frame.bottom;
  RememberedFit fit = RememberedFit::kTooLarge;
  for (const ScreenArea& d : displays) {
    if (width > d.width || height > d.height) continue;
    // Not returned yet, as a later display may still hold the window whole where it was.
    fit = RememberedFit::kSize;
    // In 64 bits: a place far off and a size near the largest do not overflow.
    const long long right = static_cast<long long>(window.x) + width;
    const long long bottom = static_cast<long long>(window.y) + height;
    if (window.x >= d.x && window.y >= d.y && right <= static_cast<long long>(d.x) + d.width &&
        bottom <= static_cast<long long>(d.y) + d.height) {
      return RememberedFit::kWhole;
    }
  }
  return fit;
}

}  // namespace host
