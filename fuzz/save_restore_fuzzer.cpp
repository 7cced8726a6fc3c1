// SaveRect and RestoreRect with arbitrary rectangles. The input is a seed for the screen's
// pattern, the four corners of the saved rectangle, the point and mode of the restore (32-bit
// each), a byte saying how the point is placed, then optional bytes that overwrite the start of
// the buffer before the restore (so that its header can say any size). The point is as given,
// or (so that the edges of the screen are met often) its low bytes are small offsets from where
// the saved image just fits at the bottom right, or from the top left corner.
//
// SaveRect fails ("Illegal function call") exactly when a corner is off the screen or the image
// needs more than the buffer's 40,000 bytes, and changes no pixel. Putting the image back where
// it came from in mode 3 changes nothing. RestoreRect fails exactly for a mode other than 3 and
// 4, an image bigger than the buffer, or one that would not lie wholly on the screen; otherwise
// it changes only the pixels of its rectangle: mode 3 to the saved colours, mode 4 to their
// exclusive-or with what was there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gfx/screen.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::SaveBuffer;
using Pixels = std::vector<std::uint8_t>;

constexpr int kReportRows = 2 * platform::kCellHeight;

bool OnScreen(long long x, long long y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// Paints the pattern of `seed` over the part of the box that lies on the screen; the rest of the
// screen stays black. Only the saved rectangle and the place it goes back to need it.
void PaintPattern(std::uint32_t seed, long long left, long long top, long long right,
                  long long bottom) {
  for (long long y = std::max(top, 0LL); y <= std::min(bottom, kScreenHeight - 1LL); ++y)
    for (long long x = std::max(left, 0LL); x <= std::min(right, kScreenWidth - 1LL); ++x) {
      const auto hash = static_cast<std::uint32_t>(seed ^ (x * 2654435761u) ^ (y * 40503u));
      PlotPixel(static_cast<int>(x), static_cast<int>(y), static_cast<int>(hash * 1664525u >> 28));
    }
}

// The image the buffer holds, as colours, from the screen it was saved from.
struct Image {
  long long left = 0, top = 0, w = 0, h = 0;
  int At(const Pixels& source, long long i, long long k) const {
    return source.data()[(top + k) * kScreenWidth + left + i];
  }
};

void CheckRestore(const SaveBuffer& buffer, const Pixels& before, long long x, long long y,
                  long long mode, const Image* image) {
  const long long w = buffer.bytes[0] | buffer.bytes[1] << 8,
                  h = buffer.bytes[2] | buffer.bytes[3] << 8;
  const int status = fuzz::EndStatus([&] {
    RestoreRect(static_cast<int>(x), static_cast<int>(y), buffer, static_cast<int>(mode));
  });
  const bool fails = (mode != 3 && mode != 4) ||
                     platform::SavedImageBytes(w, h) > SaveBuffer::kBytes ||
                     (w > 0 && h > 0 &&
                      (x < 0 || y < 0 || x + w - 1 >= kScreenWidth || y + h - 1 >= kScreenHeight));
  if (fails) {
    fuzz::RequireReport(status, {"Illegal function call"});
  } else {
    fuzz::Require(status == -1, "RestoreRect failed where the image fits");
  }
  const std::uint8_t* after = platform::TheMachine().video().pixels();
  for (int py = status == 1 ? kReportRows : 0; py < kScreenHeight; ++py) {
    const std::size_t row = static_cast<std::size_t>(py) * kScreenWidth;
    const bool row_inside = !fails && py >= y && py < y + h;
    if (!row_inside && std::memcmp(after + row, before.data() + row, kScreenWidth) == 0) continue;
    for (int px = 0; px < kScreenWidth; ++px) {
      const int now = after[row + px], was = before[row + px];
      const bool inside = row_inside && px >= x && px < x + w;
      int expected = was;
      if (inside && image != nullptr) {
        const int saved = image->At(before, px - x, py - y);
        expected = mode == 3 ? saved : was ^ saved;
      }
      if ((!inside || image != nullptr) && now != expected) {
        fuzz::Broken("RestoreRect left colour " + std::to_string(now) + " at " +
                     std::to_string(px) + "," + std::to_string(py) + ", not " +
                     std::to_string(expected));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const auto seed = static_cast<std::uint32_t>(input.Int32());
  const long long x1 = input.Int32(), y1 = input.Int32(), x2 = input.Int32(), y2 = input.Int32();
  const long long given_x = input.Int32(), given_y = input.Int32(), mode = input.Int32();
  const int placement = input.Byte() % 3;
  const std::string header = input.Rest();

  const Image image{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) - std::min(x1, x2) + 1,
                    std::max(y1, y2) - std::min(y1, y2) + 1};
  long long x = given_x, y = given_y;
  if (placement == 1) {
    x = kScreenWidth - image.w + static_cast<std::int8_t>(given_x);
    y = kScreenHeight - image.h + static_cast<std::int8_t>(given_y);
  } else if (placement == 2) {
    x = static_cast<std::int8_t>(given_x);
    y = static_cast<std::int8_t>(given_y);
  }
  const bool fits = OnScreen(x1, y1) && OnScreen(x2, y2) &&
                    platform::SavedImageBytes(image.w, image.h) <= SaveBuffer::kBytes;
  fuzz::PowerOn();
  SetGraphicsMode();
  if (fits) {
    PaintPattern(seed, image.left, image.top, image.left + image.w - 1, image.top + image.h - 1);
    PaintPattern(~seed, x, y, x + image.w - 1, y + image.h - 1);
  }
  const Pixels before = fuzz::Screen();
  auto buffer = std::make_unique<SaveBuffer>();
  const int saved = fuzz::EndStatus([&] {
    SaveRect(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2),
             *buffer);
  });
  if (!fits) {
    fuzz::RequireReport(saved, {"Illegal function call"});
    return 0;
  }
  fuzz::Require(saved == -1, "SaveRect failed on a rectangle that fits");
  fuzz::Require(fuzz::Screen() == before, "SaveRect changed the screen");

  fuzz::Require(fuzz::EndStatus([&] {
                  RestoreRect(static_cast<int>(image.left), static_cast<int>(image.top), *buffer,
                              3);
                }) == -1,
                "RestoreRect failed where the image was saved");
  fuzz::Require(fuzz::Screen() == before, "restoring in place changed the screen");

  std::copy_n(header.begin(), std::min<std::size_t>(header.size(), SaveBuffer::kBytes),
              buffer->bytes.begin());
  CheckRestore(*buffer, before, x, y, mode, header.empty() ? &image : nullptr);
  return 0;
}
