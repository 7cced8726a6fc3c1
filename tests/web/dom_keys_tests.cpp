// The browser's keys as the desktop's keyboard receives them.
#include <gtest/gtest.h>

#include <string>

#include "host/web/dom_keys.h"

namespace {

using host::web::KeyFromDom;
using host::web::Modifiers;

struct KeyCase {
  const char* dom_key;
  Modifiers modifiers;
  bool taken;
  int code = 0, scan = 0;
};

constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{true, false, false};
constexpr Modifiers kAlt{false, true, false};
constexpr Modifiers kMeta{false, false, true};
constexpr Modifiers kAltGr{true, true, false};
constexpr Modifiers kShift{false, false, false, true};

const KeyCase kCases[] = {
    {"a", kNone, true, 'a'},
    {"A", kNone, true, 'A'},
    {" ", kNone, true, ' '},
    {"~", kNone, true, '~'},
    {"Enter", kNone, true, 13},
    {"Escape", kNone, true, 27},
    {"Backspace", kNone, true, 8},
    {"Tab", kNone, true, 9},
    {"ArrowUp", kNone, true, 0, 72},
    {"ArrowLeft", kNone, true, 0, 75},
    {"Home", kNone, true, 0, 71},
    {"Delete", kNone, true, 0, 83},
    {"F1", kNone, true, 0, 59},
    {"F9", kNone, true, 0, 67},
    {"F10", kNone, true, 0, 68},
    {"F11", kNone, true, 0, 133},
    {"F12", kNone, true, 0, 134},
    // Keys of the browser, not of the PC keyboard.
    {"Shift", kNone, false},
    {"Control", kNone, false},
    {"Dead", kNone, false},
    {"Unidentified", kNone, false},
    {"\xc3\xa9", kNone, false},  // "é" in UTF-8: two bytes
    {"\x7f", kNone, false},
    {"", kNone, false},
    {"F13", kNone, false},
    // Shortcuts stay the browser's; AltGr keeps the printable characters it makes.
    {"r", kCtrl, false},
    {"l", kMeta, false},
    {"f", kAlt, false},
    {"Enter", kAlt, false},
    {"Tab", kCtrl, false},
    {"@", kAltGr, true, '@'},
    {"ArrowLeft", kAltGr, false},
    // Shift makes its characters and keeps the named keys, but Shift+Insert is a paste; so is
    // Ctrl+V.
    {"A", kShift, true, 'A'},
    {"Tab", kShift, true, 9},
    {"Insert", kNone, true, 0, 82},
    {"Insert", kShift, false},
    {"v", kCtrl, false},
};

TEST(DomKeysTest, EachKeyReachesTheKeyboardAsThePcGivesIt) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(std::string("key \"") + c.dom_key + "\"");
    auto key = KeyFromDom(c.dom_key, c.modifiers);
    ASSERT_EQ(key.has_value(), c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(key->code, c.code);
    EXPECT_EQ(key->scan, c.scan);
  }
}

}  // namespace
