// What text stands on the screen now, as the desktop drew it: the pixel-font labels with their
// boxes, and the character cells. Kept up to date from the machine's video (platform/text_watch.h):
// a label or cell goes when something else is drawn over it, and comes back with a saved image
// that held it. Nothing of it reaches the pixels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_watch.h"

namespace host {

struct ScreenLabel {
  std::string text;
  platform::ScreenBox box;
  bool shadowed = false;
  std::uint64_t drawn = 0;  // when it was drawn, in drawing order
};

struct ScreenCell {
  char character = ' ';
  int colour = 0;
};

class ScreenText : public platform::TextWatcher {
 public:
  const std::vector<ScreenLabel>& labels() const { return labels_; }
  // Keyed by (row, column), both from 1.
  const std::map<std::pair<int, int>, ScreenCell>& cells() const { return cells_; }
  // The error report's message once it shows; empty before.
  const std::string& report() const { return report_; }

  void Label(std::string_view text, const platform::ScreenBox& box, bool shadowed) override;
  void Cell(int row, int column, char character, int colour) override;
  void Covered(const platform::ScreenBox& box) override;
  void Saved(const platform::ScreenBox& box, const platform::SaveBuffer* buffer) override;
  void Restored(int x, int y, const platform::ScreenBox& box,
                const platform::SaveBuffer* buffer) override;
  void Cleared() override;
  void Reported(std::string_view message) override;

 private:
  struct SavedText {
    platform::ScreenBox box;
    std::vector<ScreenLabel> labels;  // boxes relative to the saved box's top-left
    std::vector<std::pair<std::pair<int, int>, ScreenCell>> cells;  // (row, column) absolute
  };
  std::vector<ScreenLabel> labels_;
  std::map<std::pair<int, int>, ScreenCell> cells_;
  std::map<const platform::SaveBuffer*, SavedText> saved_;
  std::string report_;
  std::uint64_t drawn_ = 0;
};

// The pixels of the cell at (row, column).
platform::ScreenBox CellBox(int row, int column);

}  // namespace host
