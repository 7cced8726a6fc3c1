// The window's pointer input on its way to the mouse driver: moves and button changes in the
// order they happened, handed over so that every button change is seen by at least one "get".
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/mouse_driver.h"

namespace host {

// Moves pass at once. A button change waits until the driver has been called twice since the
// last one: whether the change reached a keyboard poll or the poll inside a "get", and whether
// the driver counts that "get" before or after polling, a "get" has then answered with it. So a
// click that comes and goes between two "get"s is still seen, pressed and then released.
class PointerQueue {
 public:
  void Move(int x, int y);
  // The new state of all the buttons (1 left, 2 right, 4 middle) after one change.
  void Buttons(int bits);
  // Hands the driver the moves up to and including at most one button change. True when
  // anything was handed over.
  bool Apply(platform::MouseDriver& mouse);
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    bool is_button = false;
    int x = 0, y = 0, bits = 0;
  };
  // Beyond this many waiting entries, a new button change replaces the last one waiting: the
  // buttons and the pointer still end in the right state.
  static constexpr std::size_t kLongest = 64;
  std::deque<Entry> entries_;
  bool button_applied_ = false;
  std::uint64_t calls_at_button_ = 0;
};

}  // namespace host
