// DrawIcon and DrawBackground on arbitrary icon files. The input is one byte choosing the
// routine, the icon's x and y (16-bit, for DrawIcon), then the whole file.
//
// DrawIcon draws nowhere outside its W + 1 by H + 1 rectangle, and either returns with both
// channels closed or ends with "Input past end of file" or "Overflow". DrawBackground ends as the
// tiling rules say: once the tile is drawn, it fails with "Illegal function call" exactly when
// the saved tile is too big or a copy would leave the screen before the 9999 steps run out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gfx/background.h"
#include "gfx/icon.h"
#include "gfx/screen.h"
#include "platform/files.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// The error report's two rows of text cells.
constexpr int kReportRows = 2 * platform::kCellHeight;

// W and H as DrawIcon reads them, or false when the file does not hold two numbers.
bool FileSize(const std::string& contents, int& w, int& h) {
  platform::NumberReader reader("size", contents);
  return fuzz::EndStatus([&] {
           w = reader.Next();
           h = reader.Next();
         }) == -1;
}

// The size is read first: a file that fails there puts up its own report, which SetGraphicsMode
// then clears.
void CheckIcon(long long x, long long y, const std::string& contents) {
  int w = -1, h = -1;
  const bool sized = FileSize(contents, w, h);
  SetGraphicsMode();
  const int status =
      fuzz::EndStatus([&] { DrawIcon("fuzz", static_cast<int>(x), static_cast<int>(y)); });
  if (status == -1) {
    fuzz::Require(
        !platform::TheMachine().files().is_open(1) && !platform::TheMachine().files().is_open(2),
        "DrawIcon left a channel open");
  } else {
    fuzz::RequireReport(status, {"Input past end of file", "Overflow"});
  }
  fuzz::Require(sized || status == 1, "DrawIcon drew a file without a size");
  fuzz::ForEachLitPixel(
      platform::TheMachine().video().pixels(), status == 1 ? kReportRows : 0,
      [&](int px, int py, int) {
        const bool inside = sized && px >= x && px <= x + w && py >= y && py <= y + h;
        if (!inside) {
          fuzz::Broken("DrawIcon drew at " + std::to_string(px) + "," + std::to_string(py) +
                       " outside its " + std::to_string(w + 1) + "x" + std::to_string(h + 1) +
                       " rectangle at " + std::to_string(x) + "," + std::to_string(y));
        }
      });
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
  int w = 0, h = 0;
  const bool sized = FileSize(contents, w, h);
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
