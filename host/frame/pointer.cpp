#include "host/frame/pointer.h"

#include <array>
#include <string_view>

#include "platform/video.h"

namespace host {
namespace {

// 'B' black outline, 'W' white body, '.' clear.
constexpr std::array<std::string_view, kPointerHeight> kArrow = {
    "B..........",  //
    "BB.........",  //
    "BWB........",  //
    "BWWB.......",  //
    "BWWWB......",  //
    "BWWWWB.....",  //
    "BWWWWWB....",  //
    "BWWWWWWB...",  //
    "BWWWWWWWB..",  //
    "BWWWWWWWWB.",  //
    "BWWWWWBBBBB",  //
    "BWWBWWB....",  //
    "BWB.BWWB...",  //
    "BB..BWWB...",  //
    "B....BWWB..",  //
    "......BB...",  //
};

constexpr int kBlack = 0, kWhite = 15;

}  // namespace

int PointerPixel(int dx, int dy) {
  if (dx < 0 || dy < 0 || dx >= kPointerWidth || dy >= kPointerHeight) return -1;
  switch (kArrow[dy][dx]) {
    case 'B':
      return kBlack;
    case 'W':
      return kWhite;
    default:
      return -1;
  }
}

void DrawPointer(std::uint8_t* pixels, int x, int y) {
  using platform::kScreenHeight;
  using platform::kScreenWidth;
  if (x >= kScreenWidth || y >= kScreenHeight || x + kPointerWidth <= 0 ||
      y + kPointerHeight <= 0) {
    return;
  }
  for (int dy = 0; dy < kPointerHeight; ++dy) {
    int py = y + dy;
    if (py < 0 || py >= kScreenHeight) continue;
    for (int dx = 0; dx < kPointerWidth; ++dx) {
      int px = x + dx;
      int colour = PointerPixel(dx, dy);
      if (px < 0 || px >= kScreenWidth || colour < 0) continue;
      pixels[py * kScreenWidth + px] = static_cast<std::uint8_t>(colour);
    }
  }
}

}  // namespace host
