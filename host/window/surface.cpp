#include "host/window/surface.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "host/window/sdl.h"

namespace host {
namespace {

using platform::kScreenWidth;

}  // namespace

// The layout for a drawable of width x height pixels in a window of point_width x point_height
// points, of which only the part the window really shows is used.
void WindowPicture::Lay(int width, int height, int point_width, int point_height) {
  drawable_width_ = width;
  drawable_height_ = height;
  point_width_ = point_width;
  point_height_ = point_height;
  if (shown_width_ > 0 && shown_height_ > 0) {
    width = point_width = std::min(width, shown_width_);
    height = point_height = std::min(height, shown_height_);
  }
  layout_ = WindowLayout::For(width, height, point_width, point_height, fill_);
  if (layout_.filled()) filled_.Lay(layout_);
}

void WindowPicture::Fill(bool fill) {
  fill_ = fill;
  Lay(drawable_width_, drawable_height_, point_width_, point_height_);
}

void WindowPicture::Attach(SDL_Window* window) {
  window_ = window;
  int width = 0, height = 0;
  sdl.SDL_GetWindowSize(window, &width, &height);
  Lay(width, height, width, height);
}

void WindowPicture::Resized(int width, int height) {
  const int pixel_width = point_width_ > 0 ? width * drawable_width_ / point_width_ : width;
  const int pixel_height = point_height_ > 0 ? height * drawable_height_ / point_height_ : height;
  Lay(pixel_width, pixel_height, width, height);
}

bool WindowPicture::ShownAt(int width, int height) {
  if (width == shown_width_ && height == shown_height_) return false;
  shown_width_ = width;
  shown_height_ = height;
  Lay(drawable_width_, drawable_height_, point_width_, point_height_);
  return true;
}

// A new or resized surface is painted whole. The surface is the high-DPI drawable, in pixels; the
// window's own size, in points, is what the pointer's positions are given in.
bool WindowPicture::UseSurface(SDL_Surface* surface) {
  int points_w = 0, points_h = 0;
  sdl.SDL_GetWindowSize(window_, &points_w, &points_h);
  if (surface == surface_ && surface->w == drawable_width_ && surface->h == drawable_height_ &&
      points_w == point_width_ && points_h == point_height_) {
    return false;
  }
  surface_ = surface;
  Lay(surface->w, surface->h, points_w, points_h);
  for (std::size_t i = 0; i < mapped_.size(); ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    mapped_[i] = sdl.SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  return true;
}

namespace {

// Each screen pixel of `box` as a scale x scale block: one window row written pixel by pixel,
// the rest of its block's rows copied from it. With the scale known when compiled (kScale > 0)
// the block's pixels are written in one go rather than counted out; 0 takes `scale`.
template <class Pixel, int kScale>
void WriteBlocks(SDL_Surface* surface, const WindowLayout& layout,
                 const std::array<std::uint32_t, 16>& mapped, const std::uint8_t* composed,
                 const Box& box) {
  const int scale = kScale > 0 ? kScale : layout.scale;
  const std::size_t row_bytes = sizeof(Pixel) * static_cast<std::size_t>(box.right - box.left) *
                                static_cast<std::size_t>(scale);
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = box.top; y < box.bottom; ++y) {
    std::uint8_t* first_row =
        pixels + static_cast<std::ptrdiff_t>(layout.top + y * scale) * surface->pitch +
        static_cast<std::ptrdiff_t>(layout.left + box.left * scale) * sizeof(Pixel);
    auto* out = reinterpret_cast<Pixel*>(first_row);
    const std::uint8_t* in = composed + y * kScreenWidth;
    for (int x = box.left; x < box.right; ++x) {
      const auto value = static_cast<Pixel>(mapped[in[x] & 15]);
      for (int k = 0; k < scale; ++k) out[k] = value;
      out += scale;
    }
    for (int k = 1; k < scale; ++k)
      std::memcpy(first_row + k * surface->pitch, first_row, row_bytes);
  }
}

}  // namespace

template <class Pixel>
void WindowPicture::Write(SDL_Surface* surface, const std::uint8_t* composed,
                          const Box& box) const {
  switch (layout_.scale) {
    case 1:
      WriteBlocks<Pixel, 1>(surface, layout_, mapped_, composed, box);
      break;
    case 2:
      WriteBlocks<Pixel, 2>(surface, layout_, mapped_, composed, box);
      break;
    case 3:
      WriteBlocks<Pixel, 3>(surface, layout_, mapped_, composed, box);
      break;
    default:
      WriteBlocks<Pixel, 0>(surface, layout_, mapped_, composed, box);
      break;
  }
}

void WindowPicture::WriteBox(SDL_Surface* surface, const std::uint8_t* composed,
                             const Box& box) const {
  switch (surface->format->BytesPerPixel) {
    case 4:
      Write<std::uint32_t>(surface, composed, box);
      break;
    case 2:
      Write<std::uint16_t>(surface, composed, box);
      break;
    default:
      Write<std::uint8_t>(surface, composed, box);
      break;
  }
}

// A large frame (the Control Panel window at scale 3 is 5.7 MB of window pixels, a millisecond
// of writing for one core, bound by the memory) is written by a few threads at once, each its
// own rows of every box; they are done before the window system is told. Where no thread can
// be started, this one writes the rest.
void WindowPicture::WriteShared(SDL_Surface* surface, const std::uint8_t* composed,
                                const Box* boxes, int count) const {
  long long pixels = 0;
  for (int i = 0; i < count; ++i) {
    pixels += static_cast<long long>(boxes[i].right - boxes[i].left) *
              (boxes[i].bottom - boxes[i].top) * layout_.scale * layout_.scale;
  }
  const int parts = pixels < kSharedFrom ? 1
                    : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u,
                                                  static_cast<unsigned>(kMostWriters)));
  auto write_part = [&](int part) {
    for (int i = 0; i < count; ++i) {
      const Box& box = boxes[i];
      const int rows = box.bottom - box.top;
      const Box strip{box.left, box.top + rows * part / parts, box.right,
                      box.top + rows * (part + 1) / parts};
      if (!strip.empty()) WriteBox(surface, composed, strip);
    }
  };
  std::array<std::thread, kMostWriters> writers;
  int started = 1;
  for (; started < parts; ++started) {
    try {
      writers[started] = std::thread(write_part, started);
    } catch (const std::system_error&) {
      break;
    }
  }
  write_part(0);
  for (int part = started; part < parts; ++part) write_part(part);
  for (int part = 1; part < started; ++part) writers[part].join();
}

// The parts of the bands that the window shows (a window smaller than the picture shows only
// some of it), into `boxes`; how many.
int WindowPicture::OnPicture(const ChangedBands& bands,
                             std::array<Box, ChangedBands::kMostBands>& boxes) const {
  int count = 0;
  for (const Box& band : bands) {
    const Box box{std::max(band.left, layout_.first_x()), std::max(band.top, layout_.first_y()),
                  std::min(band.right, layout_.end_x()), std::min(band.bottom, layout_.end_y())};
    if (!box.empty()) boxes[count++] = box;
  }
  return count;
}

bool WindowPicture::Show(const std::uint8_t* composed, bool whole) {
  SDL_Surface* surface = sdl.SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  whole = UseSurface(surface) || whole;
  // Only the changed bands of the picture are written and handed over: at scale 3 a dialog is
  // 1.5 MB of window pixels, and the box around it and its taskbar button together over 5 MB.
  ChangedBands bands;
  if (whole) {
    bands.boxes[0] = kWholeFrame;
    bands.count = 1;
  } else {
    bands = ChangedBandsOf(composed, shown_.data());
  }
  std::array<Box, ChangedBands::kMostBands> boxes{};
  const int count = OnPicture(bands, boxes);
  if (count == 0 && !whole) return false;
  if (SDL_MUSTLOCK(surface) && sdl.SDL_LockSurface(surface) != 0) return false;
  if (whole) sdl.SDL_FillRect(surface, nullptr, sdl.SDL_MapRGB(surface->format, 0, 0, 0));
  std::array<SDL_Rect, ChangedBands::kMostBands> changed{};
  if (layout_.filled()) {
    for (int i = 0; i < count; ++i) changed[i] = filled_.Write(surface, composed, boxes[i], mapped_);
  } else {
    WriteShared(surface, composed, boxes.data(), count);
  }
  if (SDL_MUSTLOCK(surface)) sdl.SDL_UnlockSurface(surface);
  const int scale = layout_.scale;
  for (int i = 0; i < count; ++i) {
    const Box& box = boxes[i];
    CopyBox(composed, shown_.data(), box);
    if (layout_.filled()) continue;
    changed[i] = {layout_.left + box.left * scale, layout_.top + box.top * scale,
                  (box.right - box.left) * scale, (box.bottom - box.top) * scale};
  }
  last_whole_ = whole;
  if (whole) {
    last_sent_ = static_cast<long long>(surface->w) * surface->h;
    return sdl.SDL_UpdateWindowSurface(window_) == 0;
  }
  last_sent_ = 0;
  for (int i = 0; i < count; ++i) last_sent_ += static_cast<long long>(changed[i].w) * changed[i].h;
  return sdl.SDL_UpdateWindowSurfaceRects(window_, changed.data(), count) == 0;
}

}  // namespace host
