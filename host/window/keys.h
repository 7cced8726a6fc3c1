// The window's keys and mouse buttons in the machine's terms. Printable characters come as text
// input, not through this table.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/keyboard.h"

namespace host {

// The machine's key for a key that types no character (Enter, the arrows, F1 to F12, ...);
// nullptr for a key the desktop does not take.
const platform::Key* ExtendedKey(SDL_Keycode sym);

// The mouse driver's button bit for an SDL button: 1 left, 2 right, 4 middle; 0 for any other.
int ButtonBit(std::uint8_t sdl_button);

}  // namespace host
