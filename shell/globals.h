// The desktop's state: a handful of globals, all in one place. ResetGlobals() puts back the
// values they hold when the program starts (tests start every run from there).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gfx/screen.h"

// What the last mouse "get" reported: pointer column and row in pixels, and the button bits
// (1 left, 2 right, 4 middle).
extern std::int16_t MouseX;
extern std::int16_t MouseY;
extern std::int16_t MouseButtons;

// The clock panel's reading: 0 time of day, 1 date; and the text it last drew.
extern std::int16_t ClockMode;
extern std::string LastClockText;

// What the user typed into the Run field.
extern std::string TypedCommand;

// The mouse-driver caller, built at start-up from its hexadecimal text. Its first word being 0
// means it is not loaded yet.
extern std::array<std::uint8_t, 54> CodeBuffer;

// The background tile's image, kept for the whole run.
extern SaveBuffer TileBuffer;

void ResetGlobals();
