// The keys and the mouse's gestures the program answers, in one table, from which `--help` lists
// them and the manual page desk16(1) writes its KEYS section: a new key is one entry.
#pragma once

#include <span>
#include <string_view>

namespace host {

// Where a key is answered.
enum class KeyPlace {
  kDesktop,          // the desktop itself, with the left mouse button
  kRunField,         // the Run dialog's field, the only place the desktop reads keys
  kWindow,           // the window's own keys, which never reach the desktop
  kShow,             // a show: --play, --kiosk
  kKeyboardPointer,  // --keyboard-pointer
};

struct KeyGroup {
  KeyPlace place;
  std::string_view title;  // "In the Run field"
};

struct KeyEntry {
  KeyPlace place;
  std::string_view keys;  // "Ctrl+V, Shift+Insert", or a gesture: "click Run"
  std::string_view what;  // one paragraph, written on one line
};

std::span<const KeyGroup> KeyGroups();
std::span<const KeyEntry> KeyTable();

}  // namespace host
