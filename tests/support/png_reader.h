// The PNG reader of the tests and the fuzz targets (the program itself only writes indexed PNGs,
// and reads expected screens by their colours: host/shots/png.h). No test framework is needed here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Reads an indexed-colour PNG (any bit depth) as its palette indices, row-major. Any other kind
// of image, or a file that cannot be read, gives false with the reason in `error`.
bool ReadIndexedPng(const std::filesystem::path& path, std::vector<std::uint8_t>& indices, int& w,
                    int& h, std::string& error);
