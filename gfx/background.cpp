#include "gfx/background.h"

#include "gfx/icon.h"
#include "gfx/keys_clock_files.h"
#include "gfx/screen.h"
#include "gfx/text.h"

platform::SaveBuffer TileBuffer{};

namespace {

constexpr int kChannel = 1;
constexpr int kMaxSteps = 9999;
constexpr int kLastCopyX = 630;
constexpr int kLastRowY = 470;

}  // namespace

// The tile is read and plotted once at (0, 0), with its transparent pixels over the black of the
// fresh screen, then saved and stamped row by row. Copies step by W, not W + 1: each one covers
// the last column of the copy to its left. Rows step by H + 1 and do not overlap. A copy may
// start at x = 630 or y = 470; whatever lies beyond the last copy stays black.
void DrawBackground() {
  OpenNumberFile("bg8.ico", kChannel);
  const int w = ReadNumber(kChannel);
  const int h = ReadNumber(kChannel);
  CloseFile(kChannel);

  DrawText("Loading Back Ground, Please Wait...", 200, 200, 8, 7);
  DrawIcon("bg8", 0, 0);
  SaveRect(0, 0, w, h, TileBuffer);

  int x = 0;
  int y = 0;
  for (int step = 1; step <= kMaxSteps; ++step) {
    x += w;
    if (x > kLastCopyX) {
      x = 0;
      y += h + 1;
    }
    if (y > kLastRowY) break;
    RestoreRect(x, y, TileBuffer, platform::kRestoreReplace);
  }
}
