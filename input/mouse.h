// The mouse interface: the 53-byte machine-code caller of the mouse driver, kept as hexadecimal
// text, and the command words that turn into driver calls.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// What the last mouse "get" reported: pointer column and row in pixels, and the button bits
// (1 left, 2 right, 4 middle).
extern std::int16_t MouseX;
extern std::int16_t MouseY;
extern std::int16_t MouseButtons;

// The mouse-driver caller, built at start-up from CodeText. Its first word being 0 means it is
// not loaded yet.
extern std::array<std::uint8_t, 54> CodeBuffer;

// The caller's bytes as hexadecimal text: three lines of 24, 24 and 5 items.
extern const std::array<std::string_view, 3> CodeText;

// Builds CodeText into CodeBuffer (start-up's first step).
void LoadCodeBuffer();

// One driver call with four register words, each read and written. Does nothing until
// CodeBuffer is loaded.
void CallMouseDriver(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx);

// "show", "hide", "get", "position", "area" or "coord"; any other word does nothing.
void MouseCommand(std::string_view command, std::int16_t& a, std::int16_t& b, std::int16_t& c,
                  std::int16_t& d);
// The same, for callers that pass 0 for every argument.
void MouseCommand(std::string_view command);
