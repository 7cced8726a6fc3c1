#include "host/window/filled_picture.h"

#include <algorithm>

#include "platform/video.h"

namespace host {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// Window pixel p covers screen pixels [p * screen / pixels, (p + 1) * screen / pixels): less
// than one, since the picture is at least the screen's size, so it meets two at most.
FilledPicture::Span SpanOf(int p, int pixels, int screen) {
  const long long from = static_cast<long long>(p) * screen, to = from + screen;
  const int first = static_cast<int>(from / pixels);
  const long long boundary = static_cast<long long>(first + 1) * pixels;
  // A straddling pixel keeps a share of at least 1, however little of the next it covers.
  const int share =
      boundary < to ? std::max(1, static_cast<int>((to - boundary) * 256 / screen)) : 0;
  return {first, first + 1 < screen ? share : 0};
}

std::uint32_t Mix(const platform::Rgb& a, const platform::Rgb& b, const platform::Rgb& c,
                  const platform::Rgb& d, int sx, int sy, const SDL_PixelFormat& f) {
  auto channel = [&](std::uint8_t platform::Rgb::*part) {
    const int top = (a.*part) * (256 - sx) + (b.*part) * sx;
    const int bottom = (c.*part) * (256 - sx) + (d.*part) * sx;
    return static_cast<std::uint32_t>((top * (256 - sy) + bottom * sy + (1 << 15)) >> 16);
  };
  return channel(&platform::Rgb::r) << f.Rshift | channel(&platform::Rgb::g) << f.Gshift |
         channel(&platform::Rgb::b) << f.Bshift | f.Amask;
}

}  // namespace

std::vector<FilledPicture::Span> FilledPicture::Spans(int pixels, int screen) {
  std::vector<Span> spans(static_cast<std::size_t>(std::max(pixels, 0)));
  for (int p = 0; p < pixels; ++p) spans[p] = SpanOf(p, pixels, screen);
  return spans;
}

void FilledPicture::Lay(const WindowLayout& layout) {
  if (layout.picture_width != layout_.picture_width ||
      layout.picture_height != layout_.picture_height || columns_.empty()) {
    columns_ = Spans(layout.picture_width, kScreenWidth);
    rows_ = Spans(layout.picture_height, kScreenHeight);
  }
  layout_ = layout;
}

// The window pixels straddling the box's edges are written too: they mix its pixels with the
// ones beside it. A surface of other than four bytes a pixel gets the nearer colour unmixed.
SDL_Rect FilledPicture::Write(SDL_Surface* surface, const std::uint8_t* composed, const Box& box,
                              const std::array<std::uint32_t, 16>& mapped) const {
  const int pw = layout_.picture_width, ph = layout_.picture_height;
  const int c0 = box.left * pw / kScreenWidth, c1 = (box.right * pw + kScreenWidth - 1) / kScreenWidth;
  const int r0 = box.top * ph / kScreenHeight, r1 = (box.bottom * ph + kScreenHeight - 1) / kScreenHeight;
  const bool mixes = surface->format->BytesPerPixel == 4;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int r = r0; r < r1; ++r) {
    const Span& row = rows_[r];
    const std::uint8_t* a = composed + row.first * kScreenWidth;
    const std::uint8_t* b = row.share > 0 ? a + kScreenWidth : a;
    std::uint8_t* line = pixels + static_cast<std::ptrdiff_t>(layout_.top + r) * surface->pitch;
    for (int c = c0; c < c1; ++c) {
      const Span& column = columns_[c];
      const int x = column.first, next = column.share > 0 ? x + 1 : x;
      std::uint32_t value;
      if (column.share == 0 && row.share == 0) {
        value = mapped[a[x] & 15];
      } else if (!mixes) {
        value = mapped[(row.share < 128 ? a : b)[column.share < 128 ? x : next] & 15];
      } else {
        const auto& p = platform::kDefaultPalette;
        value = Mix(p[a[x] & 15], p[a[next] & 15], p[b[x] & 15], p[b[next] & 15], column.share,
                    row.share, *surface->format);
      }
      const int at = layout_.left + c;
      switch (surface->format->BytesPerPixel) {
        case 4: reinterpret_cast<std::uint32_t*>(line)[at] = value; break;
        case 2: reinterpret_cast<std::uint16_t*>(line)[at] = static_cast<std::uint16_t>(value); break;
        default: line[at] = static_cast<std::uint8_t>(value); break;
      }
    }
  }
  return {layout_.left + c0, layout_.top + r0, c1 - c0, r1 - r0};
}

}  // namespace host
