// DrawText and DrawWindow with arbitrary strings and numbers. The input is one byte choosing the
// routine, its integer arguments (32-bit each), then its strings (a length byte, then the bytes;
// DrawText's text is the rest of the input).
//
// DrawText fails ("Illegal function call") exactly when it has a glyph cell to draw and its
// colour, or its shadow colour other than NoShadow, is not 0..15; otherwise it plots only those
// two colours and only inside its cells. DrawWindow fails only for a negative n, or an n below 3
// with a title longer than n; otherwise it draws only inside its frame, its body lines and its
// title.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gfx/message_window.h"
#include "gfx/screen.h"
#include "gfx/text.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr int kReportRows = 2 * platform::kCellHeight;
constexpr long long kAdvance = 7;

struct Box {
  long long left, top, right, bottom;  // inclusive
  bool Contains(long long x, long long y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
};

bool IsColour(long long colour) { return colour >= 0 && colour <= 15; }

// Every pixel that changed from black lies in one of the boxes and, when `colours` is not
// empty, holds one of them. The report's rows are skipped after a failure.
void RequireDrawnWithin(const std::vector<Box>& boxes, const std::vector<int>& colours, bool failed,
                        const char* what) {
  fuzz::ForEachLitPixel(
      platform::TheMachine().video().pixels(), failed ? kReportRows : 0,
      [&](int x, int y, int pixel) {
        const bool inside =
            std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.Contains(x, y); });
        const bool coloured =
            colours.empty() || std::find(colours.begin(), colours.end(), pixel) != colours.end();
        if (!inside || !coloured) {
          fuzz::Broken(std::string(what) + " drew colour " + std::to_string(pixel) + " at " +
                       std::to_string(x) + "," + std::to_string(y));
        }
      });
}

void CheckText(fuzz::ByteReader& input) {
  const long long x = input.Int32(), y = input.Int32();
  const int colour = input.Int32(), shadow = input.Int32();
  const std::string text = input.Rest();
  SetGraphicsMode();
  const int status = fuzz::EndStatus(
      [&] { DrawText(text, static_cast<int>(x), static_cast<int>(y), colour, shadow); });
  const bool bad_colour = !IsColour(colour) || (shadow != NoShadow && !IsColour(shadow));
  if (text.empty() || !bad_colour) {
    fuzz::Require(status == -1, "DrawText failed with good colours");
  } else {
    fuzz::RequireReport(status, {"Illegal function call"});
  }
  // Glyphs are 6 pixels wide and 6 high (the comma reaches a seventh row); the shadow is one
  // pixel right, the text over it one pixel higher.
  const long long length = static_cast<long long>(text.size());
  const Box cells{x, y - 1, x + kAdvance * length, y + 6};
  std::vector<int> colours{colour};
  if (shadow != NoShadow) colours.push_back(shadow);
  RequireDrawnWithin({cells}, colours, status == 1, "DrawText");
}

// The frame's steps are drawn between points at x, x + 1, x + 4 and r, r - 1, r - 2, r - 4
// (r = x + w) across, and y, y + 1, y + 4, y + 20 and b, b - 1, b - 2 (b = y + h) down; with a
// small or negative w or h they reach past the rectangle itself.
Box FrameHull(long long x, long long y, long long w, long long h) {
  const long long xs[] = {x, x + 1, x + 4, x + w, x + w - 1, x + w - 2, x + w - 4};
  const long long ys[] = {y, y + 1, y + 4, y + 20, y + h, y + h - 1, y + h - 2};
  return {*std::min_element(std::begin(xs), std::end(xs)),
          *std::min_element(std::begin(ys), std::end(ys)),
          *std::max_element(std::begin(xs), std::end(xs)),
          *std::max_element(std::begin(ys), std::end(ys))};
}

void CheckWindow(fuzz::ByteReader& input) {
  const long long x = input.Int32(), y = input.Int32(), w = input.Int32(), h = input.Int32();
  const long long n = input.Int32();
  const std::string title = input.Text();
  const std::string text = input.Text();
  SetGraphicsMode();
  const int status = fuzz::EndStatus([&] {
    DrawWindow(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h),
               title, text, static_cast<int>(n));
  });
  const bool bad_n = n < 0 || (static_cast<long long>(title.size()) > n && n < 3);
  if (bad_n) {
    fuzz::RequireReport(status, {"Illegal function call"});
  } else {
    fuzz::Require(status == -1, "DrawWindow failed with a good n");
  }
  const long long shown = std::min(n < 0 ? 0 : n, static_cast<long long>(text.size()));
  const Box frame = FrameHull(x, y, w, h);
  const Box body{x + 8, y + 34, x + 8 + kAdvance * shown, y + 35 + 50 + 6};
  const Box title_cells{x + 9, y + 9, x + 9 + kAdvance * std::max<long long>(title.size(), 3),
                        y + 16};
  RequireDrawnWithin({frame, body, title_cells}, {}, status == 1, "DrawWindow");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const bool window = input.Byte() & 1;
  fuzz::PowerOn();
  if (window) {
    CheckWindow(input);
  } else {
    CheckText(input);
  }
  return 0;
}
