// Screen shots as PNG files: indexed colour, bit depth 8, a palette of the 16 default colours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

// Writes w x h colour indices (row-major, each 0..15) to `path`. On failure returns false with
// the reason in `error` (the system's message for an unwritable file, or libpng's).
bool WriteIndexedPng(const std::filesystem::path& path, const std::uint8_t* indices, int w, int h,
                     std::string& error);

// Reads an indexed-colour PNG (any bit depth) as its palette indices, row-major. Any other kind
// of image, or a file that cannot be read, gives false with the reason in `error`.
bool ReadIndexedPng(const std::filesystem::path& path, std::vector<std::uint8_t>& indices, int& w,
                    int& h, std::string& error);

}  // namespace host
