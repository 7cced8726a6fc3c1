/*
 * Turns a browser key string into a keyboard-buffer key in two ways: a one-byte string is taken as
 * the character itself, and anything longer is looked up by exact name in a fixed table. Held
 * modifiers are checked on both paths before a key is returned.
 */
#include "host/web/dom_keys.h"

#include <array>

namespace host::web {
namespace {

struct NamedKey {
  std::string_view name;
  platform::Key key;
};

constexpr std::array<NamedKey, 26> kNamedKeys = {{
    {"Enter", {platform::kEnter, 0}},          {"Escape", {platform::kEscape, 0}},
    {"Backspace", {platform::kBackspace, 0}},  {"Tab", {platform::kTab, 0}},
    {"ArrowUp", {0, platform::scan::kUp}},     {"ArrowDown", {0, platform::scan::kDown}},
    {"ArrowLeft", {0, platform::scan::kLeft}}, {"ArrowRight", {0, platform::scan::kRight}},
    {"Home", {0, platform::scan::kHome}},      {"End", {0, platform::scan::kEnd}},
    {"PageUp", {0, platform::scan::kPageUp}},  {"PageDown", {0, platform::scan::kPageDown}},
    {"Insert", {0, platform::scan::kInsert}},  {"Delete", {0, platform::scan::kDelete}},
    {"F1", {0, platform::scan::kF1}},          {"F2", {0, platform::scan::kF2}},
    {"F3", {0, platform::scan::kF3}},          {"F4", {0, platform::scan::kF4}},
    {"F5", {0, platform::scan::kF5}},          {"F6", {0, platform::scan::kF6}},
    {"F7", {0, platform::scan::kF7}},          {"F8", {0, platform::scan::kF8}},
    {"F9", {0, platform::scan::kF9}},          {"F10", {0, platform::scan::kF10}},
    {"F11", {0, platform::scan::kF11}},        {"F12", {0, platform::scan::kF12}},
}};

bool AnyHeld(Modifiers m) { return m.ctrl || m.alt || m.meta; }
bool AltGr(Modifiers m) { return m.ctrl && m.alt && !m.meta; }

}  // namespace

std::optional<platform::Key> KeyFromDom(std::string_view key, Modifiers modifiers) {
  // A character that takes several bytes in UTF-8, such as é, skips this branch and matches no
  // name below.
  if (key.size() == 1) {
    auto code = static_cast<unsigned char>(key[0]);
    bool printable = code >= 32 && code <= 126;
    // Ctrl with c is refused, but Ctrl and Alt with @ gives code 64. Shift is not tested, since
    // the string already holds the shifted character.
    if (printable && (!AnyHeld(modifiers) || AltGr(modifiers))) return platform::Key{code, 0};
    return std::nullopt;
  }
  if (AnyHeld(modifiers)) return std::nullopt;
  // Shift matters for this name alone; Shift+Tab gives the same key as Tab.
  if (modifiers.shift && key == "Insert") return std::nullopt;
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == key) return named.key;
  }
  return std::nullopt;
}

}  // namespace host::web
