// Pictures for the tests: a screen of 640x480 colour indices, read from and written to PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"

// 640x480 colour indices, row by row. Window captures use 255 for a pixel in no palette colour.
using Screen = std::vector<std::uint8_t>;

// A shot's 640x480 palette indices (a failed read is a test failure and gives black).
Screen ReadShot(const std::filesystem::path& file);

// Writes a screen as a shot; an index outside the palette shows as light magenta (13).
void WritePicture(const std::filesystem::path& file, const Screen& screen);
