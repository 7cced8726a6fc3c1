// Keys on their way from the window or the page to the keyboard buffer, a paste among them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string_view>

#include "platform/keyboard.h"

namespace host {

// A typed key goes into the keyboard buffer at the next hand-over, and a full buffer drops it,
// as a PC's does. A paste waits here and goes in as the desktop takes keys: at most what the
// buffer holds at once, the rest as it drains; keys typed meanwhile follow the paste.
class KeyQueue {
 public:
  // More than any field of the desktop takes (the Run field holds 36); the rest of a longer
  // paste is dropped as it comes.
  static constexpr std::size_t kPasteLimit = 256;

  void Type(platform::Key key) { typed_.push_back(key); }
  // Adds a pasted character: printable ones only (codes 32 to 126; any other is dropped, every
  // byte of a UTF-8 sequence among them). False once the paste is full.
  bool PasteCharacter(unsigned code);
  // Every character of `text` in turn, as PasteCharacter.
  void Paste(std::string_view text);

  // Puts into `keyboard` what may go in now. True when a key went in.
  // `pushed`, when given, hears of every key pushed (a recording of the session keeps them).
  bool HandOver(platform::Keyboard& keyboard,
                const std::function<void(platform::Key)>& pushed = {});
  bool empty() const { return typed_.empty() && pasted_.empty(); }
  void Clear();

 private:
  std::deque<platform::Key> typed_, pasted_;
};

}  // namespace host
