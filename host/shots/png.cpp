#include "host/shots/png.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>

#include "host/files/kept_file.h"
#include "host/files/shot_file.h"
#include "platform/video.h"

namespace host {
namespace {

// libpng reports a failure by calling this and never returning: the message is kept for the
// caller and control jumps back to the setjmp of the function that started the work. Those
// functions keep only plain data in their own frames, so that the jump skips no destructor.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

constexpr png_uint_32 kLargestSide = 16384;
// An expected screen is a few hundred kilobytes at most, even stored without compression.
constexpr std::size_t kLargestFile = std::size_t{64} << 20;
constexpr int kPaletteSize = 16;

// N when w x h is the screen's size times N; a number past every scale otherwise.
int ShotScale(std::uint32_t w, std::uint32_t h) {
  const std::uint32_t n = w / platform::kScreenWidth;
  const bool shot = n >= 1 && n <= kLargestShotScale && w == n * platform::kScreenWidth &&
                    h == n * platform::kScreenHeight;
  return shot ? static_cast<int>(n) : kLargestShotScale + 1;
}

std::string NotAShotsSize(std::uint32_t w, std::uint32_t h, int largest_scale) {
  std::string error = "is " + std::to_string(w) + "x" + std::to_string(h) + ", not 640x480";
  if (largest_scale > 1) {
    error += " times 1 to " + std::to_string(largest_scale) + " (the sizes of shots)";
  }
  return error;
}

// The encoded file is gathered in memory, so that it reaches the disk in one piece or not at all.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");  // outside the handler: it jumps away
}

void NoFlush(png_structp) {}

// Each index becomes a scale x scale block: a row is widened once and written `scale` times.
bool WriteImage(std::string& bytes, const std::uint8_t* indices, int w, int h, int scale,
                std::string& error) {
  std::vector<png_byte> wide(static_cast<std::size_t>(w) * scale);
  std::array<png_color, kPaletteSize> palette{};
  for (int i = 0; i < kPaletteSize; ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    palette[i] = png_color{c.r, c.g, c.b};
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
  png_set_IHDR(png, info, w * scale, h * scale, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), kPaletteSize);
  // A block's repeated rows are all zeros filtered by the row above.
  if (scale > 1) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = indices + static_cast<std::size_t>(y) * w;
    if (scale == 1) {
      png_write_row(png, const_cast<png_bytep>(row));
      continue;
    }
    for (int x = 0; x < w; ++x) std::fill_n(wide.begin() + x * scale, scale, row[x]);
    for (int k = 0; k < scale; ++k) png_write_row(png, wide.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads the image whose signature has already been consumed as 8-bit RGB, whatever its colour
// type: palettes expanded, grey made RGB, alpha dropped, 16-bit samples cut to 8.
struct PngBytes {
  std::string_view bytes;
  std::size_t at = 0;
};

void TakeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* from = static_cast<PngBytes*>(png_get_io_ptr(png));
  if (from->bytes.size() - from->at < length) png_error(png, "the file ends early");
  std::memcpy(data, from->bytes.data() + from->at, length);
  from->at += length;
}

// The width and height an IHDR chunk right after the signature gives, read before libpng so
// that any size but the screen's is named as such, not as libpng's complaint about its limits.
bool HeaderSize(std::string_view bytes, std::uint32_t& w, std::uint32_t& h) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return false;
  auto big_endian = [&bytes](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  w = big_endian(16);
  h = big_endian(20);
  return true;
}

bool ReadRgbImage(PngBytes& file, std::vector<std::uint8_t>& rgb, std::vector<png_bytep>& rows,
                  int& w, int& h, int largest_scale, std::string& error) {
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
  png_set_read_fn(png, &file, TakeBytes);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_read_info(png, info);
  w = static_cast<int>(png_get_image_width(png, info));
  h = static_cast<int>(png_get_image_height(png, info));
  if (ShotScale(w, h) > largest_scale) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;  // the caller names the size
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
  rows.resize(h);
  for (int y = 0; y < h; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * w * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool EncodeIndexedPng(const std::uint8_t* indices, int w, int h, int scale, std::string& bytes,
                      std::string& error) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    if (indices[i] >= kPaletteSize) {
      error = "colour index " + std::to_string(indices[i]) + " is outside the palette";
      return false;
    }
  }
  bytes.clear();
  return WriteImage(bytes, indices, w, h, scale, error);
}

bool WriteIndexedPng(const std::filesystem::path& path, const std::uint8_t* indices, int w, int h,
                     std::string& error, int scale) {
  std::string bytes;
  return EncodeIndexedPng(indices, w, h, scale, bytes, error) && WriteShotFile(path, bytes, error);
}

bool ReadScreenPng(const std::filesystem::path& path, std::vector<std::uint8_t>& indices,
                   std::string& error) {
  int w = 0, h = 0;
  return ReadShotPng(path, indices, w, h, 1, error);
}

bool DecodeScreenPng(std::string_view bytes, std::vector<std::uint8_t>& indices,
                     std::string& error) {
  int w = 0, h = 0;
  return DecodeShotPng(bytes, indices, w, h, 1, error);
}

bool ReadShotPng(const std::filesystem::path& path, std::vector<std::uint8_t>& indices, int& w,
                 int& h, int largest_scale, std::string& error) {
  std::string bytes;
  if (!ReadFileStart(path, kLargestFile + 1, bytes, error)) return false;
  if (bytes.size() > kLargestFile) {
    error = "it is larger than " + std::to_string(kLargestFile >> 20) + " MiB, not a screen";
    return false;
  }
  return DecodeShotPng(bytes, indices, w, h, largest_scale, error);
}

bool DecodeShotPng(std::string_view bytes, std::vector<std::uint8_t>& indices, int& w, int& h,
                   int largest_scale, std::string& error) {
  constexpr std::size_t kSignature = 8;
  if (bytes.size() < kSignature ||
      png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, kSignature) != 0) {
    error = "not a PNG file";
    return false;
  }
  std::uint32_t header_w = 0, header_h = 0;
  if (HeaderSize(bytes, header_w, header_h) && ShotScale(header_w, header_h) > largest_scale) {
    error = NotAShotsSize(header_w, header_h, largest_scale);
    return false;
  }
  PngBytes file{bytes, kSignature};
  std::vector<std::uint8_t> rgb;
  std::vector<png_bytep> rows;
  if (!ReadRgbImage(file, rgb, rows, w, h, largest_scale, error)) return false;
  if (ShotScale(w, h) > largest_scale) {
    error = NotAShotsSize(w, h, largest_scale);
    return false;
  }
  indices.assign(static_cast<std::size_t>(w) * h, 0);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::uint8_t* p = rgb.data() + i * 3;
    int found = -1;
    for (int c = 0; c < kPaletteSize && found < 0; ++c) {
      const platform::Rgb& colour = platform::kDefaultPalette[c];
      if (colour.r == p[0] && colour.g == p[1] && colour.b == p[2]) found = c;
    }
    if (found < 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", p[0], p[1], p[2]);
      error = std::string("holds the colour ") + hex + " at (" + std::to_string(i % w) + ", " +
              std::to_string(i / w) + "), not one of the desktop's 16";
      return false;
    }
    indices[i] = static_cast<std::uint8_t>(found);
  }
  return true;
}

}  // namespace host
