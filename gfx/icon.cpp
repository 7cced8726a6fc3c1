#include "gfx/icon.h"

#include <string>

#include "gfx/coords.h"
#include "gfx/keys_clock_files.h"
#include "gfx/screen.h"

namespace {

constexpr int kSizeChannel = 1;
constexpr int kPixelChannel = 2;
constexpr int kTransparent = 99;

}  // namespace

// The file is read twice: once on channel 1 for the size, then from its start on channel 2 for
// the pixels, column by column. W and H come round again at the head of the second reading and
// are skipped just before the first pixel, so a negative W or H reads nothing on channel 2.
void DrawIcon(std::string_view name, int x, int y) {
  const std::string file = std::string(name) + ".ico";
  OpenNumberFile(file, kSizeChannel);
  const int last_column = ReadNumber(kSizeChannel);
  const int last_row = ReadNumber(kSizeChannel);
  CloseFile(kSizeChannel);

  OpenNumberFile(file, kPixelChannel);
  const long long left = x;
  const long long top = y;
  bool size_skipped = false;
  for (int i = 0; i <= last_column; ++i) {
    for (int k = 0; k <= last_row; ++k) {
      if (!size_skipped) {
        ReadNumber(kPixelChannel);
        ReadNumber(kPixelChannel);
        size_skipped = true;
      }
      const int value = ReadNumber(kPixelChannel);
      if (value != kTransparent) PlotPixel(ScreenCoord(left + i), ScreenCoord(top + k), value);
    }
  }
  CloseFile(kPixelChannel);
}
