// The picture in the window's own surface: colour indices mapped to the surface's pixels, each
// screen pixel written as a scale x scale block, the letterbox black. After the first showing
// only the box that changed is written and handed to the window system.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/frame/frame.h"
#include "host/window/filled_picture.h"
#include "host/window/layout.h"
#include "platform/video.h"

namespace host {

class WindowPicture {
 public:
  void Attach(SDL_Window* window);
  // The window is now width x height points; its drawable keeps the pixels per point it had
  // until the next Show finds the new surface.
  void Resized(int width, int height);
  // The window really is width x height (pixels, which on X are its points too), whatever the
  // surface SDL hands out: the picture is laid out for what shows, the window's top left part
  // of a larger surface. False when that changes nothing.
  bool ShownAt(int width, int height);
  const WindowLayout& layout() const { return layout_; }
  // --fill: the picture as large as the window allows, its shape kept (host/window/layout.h).
  void Fill(bool fill);
  // Shows `composed` (640x480 colour indices). False when nothing needed showing.
  bool Show(const std::uint8_t* composed, bool whole);
  // The window pixels the last Show handed to the window system, and whether it was the whole
  // window.
  long long last_sent() const { return last_sent_; }
  bool last_whole() const { return last_whole_; }

 private:
  // Frames of at least this many window pixels are written by up to kMostWriters threads.
  static constexpr long long kSharedFrom = 512 * 1024;
  static constexpr int kMostWriters = 4;
  int OnPicture(const ChangedBands& bands, std::array<Box, ChangedBands::kMostBands>& boxes) const;
  template <class Pixel>
  void Write(SDL_Surface* surface, const std::uint8_t* composed, const Box& box) const;
  void WriteBox(SDL_Surface* surface, const std::uint8_t* composed, const Box& box) const;
  void WriteShared(SDL_Surface* surface, const std::uint8_t* composed, const Box* boxes,
                   int count) const;
  bool UseSurface(SDL_Surface* surface);
  void Lay(int width, int height, int point_width, int point_height);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  WindowLayout layout_;
  bool fill_ = false;
  FilledPicture filled_;
  int shown_width_ = 0, shown_height_ = 0;  // 0: as large as the surface
  int drawable_width_ = 0, drawable_height_ = 0, point_width_ = 0, point_height_ = 0;
  std::array<std::uint32_t, 16> mapped_{};
  long long last_sent_ = 0;
  bool last_whole_ = false;
  std::vector<std::uint8_t> shown_ = std::vector<std::uint8_t>(kFramePixels);
};

}  // namespace host
