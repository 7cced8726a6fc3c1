/*
 * Turns SDL key symbols and mouse buttons into the machine's values. ExtendedKey searches a fixed
 * table and hands out a pointer into it, while ButtonBit is a plain switch; neither keeps any
 * state.
 */
#include "host/window/keys.h"

#include <array>

namespace host {
namespace {

struct KeyEntry {
  SDL_Keycode sym;
  platform::Key key;
};
// Each row fills one half of the key and leaves the other 0. The size must match the rows: raised
// without a new row, it leaves a zeroed entry that would match SDLK_UNKNOWN (0).
constexpr std::array<KeyEntry, 27> kKeyTable = {{
    {SDLK_RETURN, {platform::kEnter, 0}},
    {SDLK_KP_ENTER, {platform::kEnter, 0}},
    {SDLK_ESCAPE, {platform::kEscape, 0}},
    {SDLK_BACKSPACE, {platform::kBackspace, 0}},
    {SDLK_TAB, {platform::kTab, 0}},
    {SDLK_UP, {0, platform::scan::kUp}},
    {SDLK_DOWN, {0, platform::scan::kDown}},
    {SDLK_LEFT, {0, platform::scan::kLeft}},
    {SDLK_RIGHT, {0, platform::scan::kRight}},
    {SDLK_HOME, {0, platform::scan::kHome}},
    {SDLK_END, {0, platform::scan::kEnd}},
    {SDLK_PAGEUP, {0, platform::scan::kPageUp}},
    {SDLK_PAGEDOWN, {0, platform::scan::kPageDown}},
    {SDLK_INSERT, {0, platform::scan::kInsert}},
    {SDLK_DELETE, {0, platform::scan::kDelete}},
    {SDLK_F1, {0, platform::scan::kF1}},
    {SDLK_F2, {0, platform::scan::kF2}},
    {SDLK_F3, {0, platform::scan::kF3}},
    {SDLK_F4, {0, platform::scan::kF4}},
    {SDLK_F5, {0, platform::scan::kF5}},
    {SDLK_F6, {0, platform::scan::kF6}},
    {SDLK_F7, {0, platform::scan::kF7}},
    {SDLK_F8, {0, platform::scan::kF8}},
    {SDLK_F9, {0, platform::scan::kF9}},
    {SDLK_F10, {0, platform::scan::kF10}},
    {SDLK_F11, {0, platform::scan::kF11}},
    {SDLK_F12, {0, platform::scan::kF12}},
}};

}  // namespace

const platform::Key* ExtendedKey(SDL_Keycode sym) {
  // The loop variable must stay a reference: the returned pointer then leads into the static table
  // and outlives the call.
  for (const KeyEntry& entry : kKeyTable) {
    if (entry.sym == sym) return &entry.key;
  }
  return nullptr;
}

int ButtonBit(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

}  // namespace host
