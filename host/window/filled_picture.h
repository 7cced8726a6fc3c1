// The picture filled to a size that is not a whole factor (--fill): for each window column and
// row, the screen pixel it shows and the share of the next one it straddles, and the writer that
// mixes the two colours in that share. A screen pixel is then a crisp block with at most one
// mixed column and row of window pixels at each of its edges.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/frame/frame.h"
#include "host/window/layout.h"

namespace host {

class FilledPicture {
 public:
  // Makes the tables for the layout's picture size (when it changed).
  void Lay(const WindowLayout& layout);
  // Writes the window pixels that show the screen's `box`, with the mixed ones at its edges, and
  // returns them as a window rectangle.
  SDL_Rect Write(SDL_Surface* surface, const std::uint8_t* composed, const Box& box,
                 const std::array<std::uint32_t, 16>& mapped) const;

  struct Span {
    int first = 0;     // the screen pixel
    int share = 0;     // of the next one, in 256ths (0: none)
  };
  // The spans of `pixels` window pixels showing `screen` screen pixels.
  static std::vector<Span> Spans(int pixels, int screen);

 private:
  WindowLayout layout_;
  std::vector<Span> columns_, rows_;
};

}  // namespace host
