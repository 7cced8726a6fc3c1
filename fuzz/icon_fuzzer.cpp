// DrawIcon and DrawBackground on arbitrary icon files. The input is one byte choosing the
// routine, the icon's x and y (16-bit, for DrawIcon), then the whole file.
//
// DrawIcon draws each pixel of its W + 1 by H + 1 rectangle in its item's colour, column by
// column, and nothing else; it returns with both channels closed when the file holds all the
// pixels, and ends with "Input past end of file" or "Overflow" where it does not. DrawBackground
// ends as the tiling rules say: once the tile is drawn, it fails with "Illegal function call"
// exactly when the saved tile is too big or a copy would leave the screen before the 9999 steps
// run out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gfx/background.h"
#include "gfx/icon.h"
#include "gfx/screen.h"
#include "platform/number_file.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// The error report's two rows of text cells.
constexpr int kReportRows = 2 * platform::kCellHeight;

// Every item of the file up to its end or the first that is out of range, read as DrawIcon
// reads them.
std::vector<int> Items(const std::string& contents) {
  platform::NumberReader reader("items", contents);
  std::vector<int> items;
  fuzz::EndStatus([&] {
    for (;;) items.push_back(reader.Next());
  });
  return items;
}

// The colour PlotPixel draws for a value, or -1 for the transparent 99.
int Drawn(int value) {
  if (value == 99) return -1;
  const int low = value & 0xFF;
  return low > 15 ? 15 : low;
}

// The items are read first: reading past their end puts up a report, which SetGraphicsMode then
// clears. The icon must fail exactly when the file runs out (or overflows) before its last pixel,
// and every pixel it leaves lit must be its own item's colour: column by column, 99 untouched.
void CheckIcon(long long x, long long y, const std::string& contents) {
  const std::vector<int> items = Items(contents);
  SetGraphicsMode();
  const int status =
      fuzz::EndStatus([&] { DrawIcon("fuzz", static_cast<int>(x), static_cast<int>(y)); });
  const bool sized = items.size() >= 2;
  const long long w = sized ? items[0] : -1, h = sized ? items[1] : -1;
  const long long needed = 2 + (w < 0 || h < 0 ? 0 : (w + 1) * (h + 1));
  if (sized && static_cast<long long>(items.size()) >= needed) {
    fuzz::Require(status == -1, "DrawIcon failed on a file that holds all its pixels");
    fuzz::Require(
        !platform::TheMachine().files().is_open(1) && !platform::TheMachine().files().is_open(2),
        "DrawIcon left a channel open");
  } else {
    fuzz::RequireReport(status, {"Input past end of file", "Overflow"});
  }
  const int first_row = status == 1 ? kReportRows : 0;
  const platform::Video& video = platform::TheMachine().video();
  fuzz::ForEachLitPixel(video.pixels(), first_row, [&](int px, int py, int colour) {
    const bool inside = sized && px >= x && px <= x + w && py >= y && py <= y + h;
    const long long item = inside ? 2 + (px - x) * (h + 1) + (py - y) : 0;
    if (!inside || item >= static_cast<long long>(items.size()) || Drawn(items[item]) != colour) {
      fuzz::Broken("DrawIcon drew colour " + std::to_string(colour) + " at " + std::to_string(px) +
                   "," + std::to_string(py) + " for a " + std::to_string(w + 1) + "x" +
                   std::to_string(h + 1) + " icon at " + std::to_string(x) + "," +
                   std::to_string(y));
    }
  });
  if (!sized || w < 0 || h < 0) return;
  for (std::size_t item = 2; item < items.size() && static_cast<long long>(item) < needed; ++item) {
    const long long px = x + static_cast<long long>(item - 2) / (h + 1);
    const long long py = y + static_cast<long long>(item - 2) % (h + 1);
    const bool visible = px >= 0 && px < kScreenWidth && py >= first_row && py < kScreenHeight;
    if (visible && Drawn(items[item]) > 0 && video.pixel(px, py) != Drawn(items[item])) {
      fuzz::Broken("DrawIcon left " + std::to_string(px) + "," + std::to_string(py) +
                   " without its colour " + std::to_string(Drawn(items[item])));
    }
  }
}

// Whether the tiling of a W x H tile (sizes as in the file) ends in "Illegal function call":
// the saved tile must lie on the screen and fit the 40,000-byte buffer, and every copy up to
// the 9999th step must lie wholly on the screen.
bool TilingFails(long long w, long long h) {
  if (w < 0 || h < 0 || w >= kScreenWidth || h >= kScreenHeight) return true;
  if (platform::SavedImageBytes(w + 1, h + 1) > platform::SaveBuffer::kBytes) return true;
  long long x = 0, y = 0;
  for (int step = 1; step <= 9999; ++step) {
    x += w;
    if (x > 630) {
      x = 0;
      y += h + 1;
    }
    if (y > 470) return false;
    if (x + w > kScreenWidth - 1 || y + h > kScreenHeight - 1) return true;
  }
  return false;
}

void CheckBackground(const std::string& contents) {
  const std::vector<int> items = Items(contents);
  const bool sized = items.size() >= 2;
  const int w = sized ? items[0] : 0, h = sized ? items[1] : 0;
  SetGraphicsMode();
  const int status = fuzz::EndStatus([] { DrawBackground(); });
  if (!sized) {
    fuzz::RequireReport(status, {"Input past end of file", "Overflow"});
    return;
  }
  if (status == -1) {
    fuzz::Require(!TilingFails(w, h), "a tile that cannot fit was tiled without a failure");
    return;
  }
  fuzz::RequireReport(status, {"Input past end of file", "Overflow", "Illegal function call"});
  if (fuzz::ReportShows("Illegal function call")) {
    fuzz::Require(TilingFails(w, h), "a tile that fits failed with Illegal function call");
  }
}

const fuzz::ScratchDirectory kScratch("desk16-fuzz-icon");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const bool background = input.Byte() & 1;
  const std::int16_t x = input.Int16();
  const std::int16_t y = input.Int16();
  const std::string contents = input.Rest();
  const auto visit = kScratch.Enter();
  fuzz::PowerOn();
  if (background) {
    fuzz::WriteFile("bg8.ico", contents);
    CheckBackground(contents);
  } else {
    fuzz::WriteFile("fuzz.ico", contents);
    CheckIcon(x, y, contents);
  }
  return 0;
}
