// The browser's keys as the PC keyboard gives them: a DOM KeyboardEvent's `key` value and its
// modifiers, turned into the character code (or 0 and the scan code) the keyboard buffer holds.
#pragma once

#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace host::web {

struct Modifiers {
  bool ctrl = false, alt = false, meta = false, shift = false;
};

// The key the desktop's keyboard would have produced, or nothing when the key belongs to the
// browser: a modifier alone, a dead key, a character outside printable ASCII, a combination
// with Ctrl, Alt or Meta (the browser's shortcuts), or Shift+Insert (a paste, as Ctrl+V is). Ctrl and Alt together are AltGr on some
// systems and keep the character they make.
std::optional<platform::Key> KeyFromDom(std::string_view key, Modifiers modifiers);

}  // namespace host::web
