#include "tests/support/png_reader.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr png_uint_32 kLargestSide = 16384;

// libpng reports a failure by calling this and never returning: the message is kept for the
// caller and control jumps back to the setjmp of ReadImage.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Reads the image whose signature has already been consumed. The vectors belong to the caller,
// so nothing in this frame needs destroying when libpng jumps back.
bool ReadImage(std::FILE* file, std::vector<std::uint8_t>& indices, std::vector<png_bytep>& rows,
               int& w, int& h, std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "not an indexed-colour image";
    return false;
  }
  png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  w = static_cast<int>(png_get_image_width(png, info));
  h = static_cast<int>(png_get_image_height(png, info));
  indices.assign(static_cast<std::size_t>(w) * h, 0);
  rows.resize(h);
  for (int y = 0; y < h; ++y) rows[y] = indices.data() + static_cast<std::size_t>(y) * w;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool ReadIndexedPng(const std::filesystem::path& path, std::vector<std::uint8_t>& indices, int& w,
                    int& h, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  std::array<unsigned char, 8> signature{};
  bool read = false;
  if (std::fread(signature.data(), 1, signature.size(), file) != signature.size() ||
      png_sig_cmp(signature.data(), 0, signature.size()) != 0) {
    error = "not a PNG file";
  } else {
    std::vector<png_bytep> rows;
    read = ReadImage(file, indices, rows, w, h, error);
  }
  std::fclose(file);
  return read;
}

