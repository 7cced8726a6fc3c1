/*
 * Mirrors the screen's text as pixel-font labels and fixed-grid cells, which the announcer reads
 * when it settles. Covering an area drops the text it touches; labels that are drawn or restored
 * take a rising draw number. Saved images carry their text along, keyed by the buffer's address,
 * so a restore brings both back.
 */
#include "host/access/screen_text.h"

#include <algorithm>

namespace host {

// Both corners are inclusive: with 8x16 cells, row 2, column 3 gives (16, 16)-(23, 31).
platform::ScreenBox CellBox(int row, int column) {
  const int left = (column - 1) * platform::kCellWidth, top = (row - 1) * platform::kCellHeight;
  return {left, top, left + platform::kCellWidth - 1, top + platform::kCellHeight - 1};
}

// A label drawn again where it stands, as an unchanged clock is, stays one label.
void ScreenText::Label(std::string_view text, const platform::ScreenBox& box, bool shadowed) {
  std::erase_if(labels_, [&](const ScreenLabel& label) {
    return label.box.left == box.left && label.box.top == box.top && label.text == text;
  });
  labels_.push_back({std::string(text), box, shadowed, ++drawn_});
}

void ScreenText::Cell(int row, int column, char character, int colour) {
  const platform::ScreenBox box = CellBox(row, column);
  std::erase_if(labels_, [&](const ScreenLabel& label) { return label.box.Meets(box); });
  cells_[{row, column}] = {character, colour};
}

void ScreenText::Covered(const platform::ScreenBox& box) {
  std::erase_if(labels_, [&](const ScreenLabel& label) { return label.box.Meets(box); });
  std::erase_if(cells_, [&](const auto& cell) {
    return CellBox(cell.first.first, cell.first.second).Meets(box);
  });
}

void ScreenText::Saved(const platform::ScreenBox& box, const platform::SaveBuffer* buffer) {
  SavedText& saved = saved_[buffer];
  // Saving into a buffer again drops the text of its earlier image.
  saved = {box, {}, {}};
  for (const ScreenLabel& label : labels_) {
    // A label only partly inside the box is not saved.
    if (!box.Holds(label.box)) continue;
    ScreenLabel relative = label;
    // Relative to the saved corner, so the image can land elsewhere: left 110 in a box at 100 is
    // held as 10 and, restored at x 300, becomes 310.
    relative.box = {label.box.left - box.left, label.box.top - box.top,
                    label.box.right - box.left, label.box.bottom - box.top};
    saved.labels.push_back(relative);
  }
  for (const auto& cell : cells_) {
    if (box.Holds(CellBox(cell.first.first, cell.first.second))) saved.cells.push_back(cell);
  }
}

// What comes back is what the saved image held; cells, which stand on the fixed grid, come back
// only to the place they were saved from.
void ScreenText::Restored(int x, int y, const platform::ScreenBox& box,
                          const platform::SaveBuffer* buffer) {
  // Must precede the insertions, or it would remove the text just brought back.
  Covered(box);
  auto found = saved_.find(buffer);
  if (found == saved_.end()) return;
  const SavedText& saved = found->second;
  for (ScreenLabel label : saved.labels) {
    label.box = {label.box.left + x, label.box.top + y, label.box.right + x,
                 label.box.bottom + y};
    label.drawn = ++drawn_;
    labels_.push_back(label);
  }
  if (x == saved.box.left && y == saved.box.top) {
    for (const auto& cell : saved.cells) cells_.insert(cell);
  }
}

void ScreenText::Cleared() {
  labels_.clear();
  cells_.clear();
  saved_.clear();
  // Settle announces nothing further while a report stands, so emptying it lets announcements
  // resume.
  report_.clear();
}

void ScreenText::Reported(std::string_view message) { report_ = std::string(message); }

}  // namespace host
