/*
 * Keeps the help text for keys and mouse gestures in two constant arrays, one of headings and one
 * of entries, joined only by their shared place value. PrintHelp in options.cpp walks the headings
 * and, under each, picks the entries with the same place. This is text alone: no key is handled
 * here, so a change in how a key behaves needs its wording changed here by hand.
 */
#include "host/program/key_table.h"

#include <array>

namespace host {
namespace {

// The order here is the order of the headings in the help. A place used in kKeys needs a heading
// here, because PrintHelp reaches entries only through their group and would silently leave the
// others out.
constexpr std::array kGroups = {
    KeyGroup{KeyPlace::kDesktop, "On the desktop (the left mouse button)"},
    KeyGroup{KeyPlace::kRunField, "In the Run field"},
    KeyGroup{KeyPlace::kWindow, "In the window"},
    KeyGroup{KeyPlace::kShow, "In a show"},
    KeyGroup{KeyPlace::kKeyboardPointer, "With --keyboard-pointer"},
};

// Entries of one place are listed in the order they stand here, and need not be adjacent. A text
// split over several literals needs its blank kept at each join, since the help breaks lines only
// at blanks. Limits such as the 36 characters are plain words, tied to no constant.
constexpr std::array kKeys = {
    KeyEntry{KeyPlace::kDesktop, "click Run", "opens the Run dialog, with its field for a name"},
    KeyEntry{KeyPlace::kDesktop, "hold Control Panel",
             "its window appears as the button is pressed, and is drawn again while it is held; "
             "nothing closes it"},
    KeyEntry{KeyPlace::kDesktop, "click the clock", "switches it between the time and the date"},
    KeyEntry{KeyPlace::kDesktop, "click Shutdown",
             "ends desk16 (status 0); a kiosk starts the desktop afresh instead"},
    KeyEntry{KeyPlace::kDesktop, "Programs", "does nothing"},
    KeyEntry{KeyPlace::kRunField, "a printable key",
             "is typed, up to 36 characters; the keys after the 36th are ignored"},
    KeyEntry{KeyPlace::kRunField, "Backspace", "erases the last character"},
    KeyEntry{KeyPlace::kRunField, "Enter", "closes the dialog, keeping the name"},
    KeyEntry{KeyPlace::kRunField, "Escape", "closes the dialog, dropping the name"},
    KeyEntry{KeyPlace::kRunField, "a mouse press",
             "closes the dialog, keeping the name, once a key has been handled after it: hold "
             "the left button and press a key (which is typed too)"},
    KeyEntry{KeyPlace::kWindow, "Alt+Enter", "switches between the window and full screen"},
    KeyEntry{KeyPlace::kWindow, "PrintScreen, F12",
             "writes a screenshot, desk16-YYYYMMDD-HHMMSS.png, into the pictures directory (see "
             "--shot-dir), and says where on standard error and, for a few seconds, in the "
             "window's title; F12 is for the desktops that take PrintScreen for themselves"},
    KeyEntry{KeyPlace::kWindow, "Ctrl+F5",
             "starts a film, desk16-YYYYMMDD-HHMMSS.gif, in the same directory, and ends it"},
    KeyEntry{KeyPlace::kWindow, "Ctrl+V, Shift+Insert",
             "types the clipboard's printable characters into the Run field as the desktop "
             "takes them, up to 256; other characters are dropped"},
    KeyEntry{KeyPlace::kWindow, "closing the window", "ends desk16 as Shutdown does"},
    KeyEntry{KeyPlace::kShow, "Escape", "ends a --play showing early; the desktop goes on live"},
    KeyEntry{KeyPlace::kShow, "Ctrl+Alt+End, held for 3 seconds",
             "ends a kiosk (status 0); nothing else a visitor can press does"},
    KeyEntry{KeyPlace::kKeyboardPointer, "F2, Shift+F2",
             "moves the pointer to the next taskbar button, then the clock, then back (Shift: "
             "the other way), and says what it reached"},
    KeyEntry{KeyPlace::kKeyboardPointer, "F3", "clicks there"},
    KeyEntry{KeyPlace::kKeyboardPointer, "F4", "holds the left button down until F4 again"},
    KeyEntry{KeyPlace::kKeyboardPointer, "F8", "reads the clock"},
};

}  // namespace

// Both views point at constants with static storage, so a caller may keep them for the whole run.
std::span<const KeyGroup> KeyGroups() { return kGroups; }
std::span<const KeyEntry> KeyTable() { return kKeys; }

}  // namespace host
