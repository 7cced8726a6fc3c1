// Screen shots as PNG files: what is written is an 8-bit indexed image with the default palette,
// and the reader gives back exactly the indices that were written.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/shots/png.h"
#include "platform/video.h"
#include "tests/sixteen_colours.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/picture.h"

namespace {

// Binary mode keeps the bytes as stored. A path that cannot be opened gives an empty string, so
// the caller checks the size before it indexes.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores integers high byte first: 00 00 01 02 gives 258. Without the unsigned cast, a signed
// char 0x80 would widen to 0xFFFFFF80 and overwrite the higher bytes. The caller must ensure that
// at + 3 is inside the string.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// All 16 colours in every position of a screen-sized image.
std::vector<std::uint8_t> Pattern(int w, int h) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
  // 7 shares no factor with 16, so 16 neighbouring pixels in a row hold all 16 indices. Row 0
  // starts 0, 7, 14, 5 and row 1 starts 3, 10, 1, 8.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[y * w + x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 16);
  return pixels;
}

TEST(Png, RoundTripGivesBackEveryIndex) {
  // Bare file names resolve inside this directory, so it must exist before the first write.
  ScratchDir dir;
  const int w = platform::kScreenWidth, h = platform::kScreenHeight;
  std::vector<std::uint8_t> written = Pattern(w, h);
  std::string error;
  ASSERT_TRUE(host::WriteIndexedPng("shot.png", written.data(), w, h, error)) << error;
  std::vector<std::uint8_t> read;
  int rw = 0, rh = 0;
  ASSERT_TRUE(ReadIndexedPng("shot.png", read, rw, rh, error)) << error;
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_TRUE(read == written);
}

TEST(Png, FileIsEightBitIndexedWithTheSixteenColours) {
  ScratchDir dir;
  std::vector<std::uint8_t> pixels = Pattern(3, 2);
  std::string error;
  ASSERT_TRUE(host::WriteIndexedPng("small.png", pixels.data(), 3, 2, error)) << error;
  std::string bytes = FileBytes(dir.path() / "small.png");
  // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13,
  // checksum 4. The fixed offsets read below, up to 25, all lie within them.
  ASSERT_GT(bytes.size(), 33u);
  ASSERT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian(bytes, 16), 3u);
  EXPECT_EQ(BigEndian(bytes, 20), 2u);
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 3);  // colour type: palette
  std::size_t plte = bytes.find("PLTE");
  ASSERT_NE(plte, std::string::npos);
  // A chunk's length stands just before its type; 48 is 16 entries of 3 bytes.
  ASSERT_EQ(BigEndian(bytes, plte - 4), 48u);
  for (int i = 0; i < 16; ++i) {
    // Skips the 4 type bytes, then 3 bytes per colour: entry 2 starts at plte + 10.
    const std::size_t at = plte + 4 + 3 * i;
    const std::uint32_t rgb = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 16 |
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8 |
                              static_cast<std::uint8_t>(bytes[at + 2]);
    EXPECT_EQ(rgb, sixteen_colours::kTable[i].rgb) << "colour " << i << ", "
                                                   << sixteen_colours::kTable[i].name;
  }
}

TEST(Png, WriteFailuresGiveTheReason) {
  ScratchDir dir;
  std::vector<std::uint8_t> pixels(4, 1);
  std::string error;
  EXPECT_FALSE(host::WriteIndexedPng("no/such/dir/a.png", pixels.data(), 2, 2, error));
  EXPECT_EQ(error, "No such file or directory");
  std::filesystem::create_directory(dir.path() / "taken");
  EXPECT_FALSE(host::WriteIndexedPng("taken", pixels.data(), 2, 2, error));
  EXPECT_EQ(error, "Is a directory");
  // 16 is the first index past the palette, and it sits in the last pixel, so a check that stopped
  // early would miss it.
  pixels[3] = 16;
  EXPECT_FALSE(host::WriteIndexedPng("a.png", pixels.data(), 2, 2, error));
  EXPECT_EQ(error, "colour index 16 is outside the palette");
}

// An RGB image, which the reader must refuse rather than guess indices for.
void WriteRgbPng(const std::filesystem::path& path) {
  // The braces zero the fields not set here, among them the opaque pointer, which libpng requires
  // to be null at the start.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGB;
  const std::uint8_t pixels[6] = {255, 0, 0, 0, 255, 0};
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr));
}

TEST(Png, ReaderRefusesWhatIsNotAnIndexedPng) {
  ScratchDir dir;
  dir.Write("text.png", "hello, this is not a picture");
  // The length is explicit because the literal holds zero bytes, where a plain C string would end.
  // These 16 bytes stop right after the IHDR type, before its data.
  dir.Write("cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  WriteRgbPng(dir.path() / "rgb.png");
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"missing.png", "No such file or directory"},
      {"text.png", "not a PNG file"},
      {"rgb.png", "not an indexed-colour image"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> indices;
    int w = 0, h = 0;
    std::string error;
    EXPECT_FALSE(ReadIndexedPng(c.file, indices, w, h, error)) << c.file;
    EXPECT_EQ(error, c.error) << c.file;
  }
  // Kept out of the table because the wording of this refusal is left open: it must merely give
  // some reason.
  std::vector<std::uint8_t> indices;
  int w = 0, h = 0;
  std::string error;
  EXPECT_FALSE(ReadIndexedPng("cut.png", indices, w, h, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
