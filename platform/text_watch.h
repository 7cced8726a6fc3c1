// What a host may learn of the text on the screen as the desktop draws it, for screen readers
// and transcripts: the pixel-font labels (from the text services), the character cells, and the
// drawing that covers them. Watching changes nothing on the screen and nothing of a poll.
#pragma once

#include <string_view>

#include "platform/video.h"

namespace platform {

// A box of screen pixels, both corners included.
struct ScreenBox {
  int left, top, right, bottom;
  bool Meets(const ScreenBox& other) const {
    return left <= other.right && other.left <= right && top <= other.bottom &&
           other.top <= bottom;
  }
  bool Holds(const ScreenBox& other) const {
    return left <= other.left && other.right <= right && top <= other.top &&
           other.bottom <= bottom;
  }
};

class TextWatcher {
 public:
  virtual ~TextWatcher() = default;
  // A line of the pixel font is drawn over `box`; `shadowed` when it has a shadow (titles).
  virtual void Label(std::string_view text, const ScreenBox& box, bool shadowed) = 0;
  // One character cell (row and column from 1) is written in `colour`.
  virtual void Cell(int row, int column, char character, int colour) = 0;
  // Something other than a text (a fill, a line, a put-back image) is drawn over `box`.
  virtual void Covered(const ScreenBox& box) = 0;
  // The box is saved into `buffer`, and later put back from it with its top-left at (x, y).
  virtual void Saved(const ScreenBox& box, const SaveBuffer* buffer) = 0;
  virtual void Restored(int x, int y, const ScreenBox& box, const SaveBuffer* buffer) = 0;
  // The whole screen is cleared (a mode set, a reset, the cells scrolled).
  virtual void Cleared() = 0;
  // The error report shows `message`.
  virtual void Reported(std::string_view message) = 0;
};

}  // namespace platform
