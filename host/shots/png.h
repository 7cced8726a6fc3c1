// Screen shots as PNG files: indexed colour, bit depth 8, a palette of the 16 default colours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/frame/frame.h"

namespace host {

// Writes w x h colour indices (row-major, each 0..15) to `path`, whole or not at all, and only
// where a shot may go (host/files/shot_file.h). On failure returns false with the reason in `error`
// (the system's message for an unwritable file, why the name is refused, or libpng's).
// With `scale` N each index is an N x N block of the picture, which is then N times as wide and
// as high.
bool WriteIndexedPng(const std::filesystem::path& path, const std::uint8_t* indices, int w, int h,
                     std::string& error, int scale = 1);
// The same PNG file's bytes, in `bytes`: false with the reason in `error` for an index outside
// the palette or libpng's failure.
bool EncodeIndexedPng(const std::uint8_t* indices, int w, int h, int scale, std::string& bytes,
                      std::string& error);

// Reads a PNG of any colour type as a 640x480 screen of the desktop's colour indices, each pixel
// matched by its colour against the 16 of the default palette. A file that cannot be read, one
// of another size, or one with a pixel in some other colour gives false with the reason in
// `error` ("is 320x200, not 640x480", "holds the colour #123456 at (4, 7), not one of the
// desktop's 16").
// The file is read whole first, never waiting on a FIFO or a device.
bool ReadScreenPng(const std::filesystem::path& path, std::vector<std::uint8_t>& indices,
                   std::string& error);
// The same, from the bytes of a PNG file.
bool DecodeScreenPng(std::string_view bytes, std::vector<std::uint8_t>& indices,
                     std::string& error);
// The same for a picture of any size a shot can have, 640x480 times 1 to `largest_scale`; its
// size in `w` and `h`.
bool ReadShotPng(const std::filesystem::path& path, std::vector<std::uint8_t>& indices, int& w,
                 int& h, int largest_scale, std::string& error);
bool DecodeShotPng(std::string_view bytes, std::vector<std::uint8_t>& indices, int& w, int& h,
                   int largest_scale, std::string& error);

}  // namespace host
