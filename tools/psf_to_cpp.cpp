// Build-time tool: turns an 8x16 PSF console font (PSF1 or PSF2, gzipped or not) into the C++
// definition of platform::kCellFont, the text cells' font in code page 437.
//
//   psf_to_cpp FONT.psfu.gz OUT.cpp
//
// Each byte 0..255 takes the font's glyph for that byte's code page 437 character, looked up in
// the font's Unicode table; a character the font lacks gets a blank glyph. A font without a
// Unicode table is taken to be in code page 437 order already.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 16;

// Code page 437: the Unicode character of each byte. Byte 0 is no character and stays blank.
constexpr std::array<char32_t, 128> kCp437Low = [] {
  std::array<char32_t, 128> low{};
  constexpr char32_t kControls[32] = {
      0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  for (int i = 0; i < 32; ++i) low[i] = kControls[i];
  for (int i = 32; i < 127; ++i) low[i] = static_cast<char32_t>(i);
  low[127] = 0x2302;
  return low;
}();

constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

char32_t Cp437(int byte) { return byte < 128 ? kCp437Low[byte] : kCp437High[byte - 128]; }

struct Font {
  int glyphs = 0;
  int height = 0;
  int bytes_per_glyph = 0;
  std::vector<std::uint8_t> bitmaps;
  std::optional<std::map<char32_t, int>> unicode;  // first glyph showing each character
};

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> ReadFile(const char* path) {
  gzFile file = gzopen(path, "rb");  // reads plain files as they are
  if (file == nullptr) return std::nullopt;
  Bytes data;
  std::array<std::uint8_t, 8192> chunk;
  int got;
  while ((got = gzread(file, chunk.data(), chunk.size())) > 0) {
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  }
  gzclose(file);
  if (got < 0) return std::nullopt;
  return data;
}

std::uint32_t Le32(const Bytes& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

void Remember(Font& font, char32_t character, int glyph) {
  font.unicode->emplace(character, glyph);
}

// PSF1 table: per glyph, 16-bit characters up to 0xFFFF; 0xFFFE starts sequences, not used here.
void ReadPsf1Table(const Bytes& d, std::size_t at, Font& font) {
  font.unicode.emplace();
  for (int glyph = 0; glyph < font.glyphs && at + 1 < d.size(); ++glyph) {
    bool in_sequence = false;
    for (; at + 1 < d.size(); at += 2) {
      const char32_t value = d[at] | d[at + 1] << 8;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) in_sequence = true;
      if (!in_sequence) Remember(font, value, glyph);
    }
    at += 2;
  }
}

// Decodes one UTF-8 character at `at` and moves past it; false on a malformed byte.
bool NextUtf8(const Bytes& d, std::size_t& at, char32_t& out) {
  const std::uint8_t lead = d[at];
  const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || at + extra >= d.size()) return false;
  out = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) out = out << 6 | (d[at + i] & 0x3F);
  at += extra + 1;
  return true;
}

// PSF2 table: per glyph, UTF-8 characters up to 0xFF; 0xFE starts sequences, not used here.
void ReadPsf2Table(const Bytes& d, std::size_t at, Font& font) {
  font.unicode.emplace();
  for (int glyph = 0; glyph < font.glyphs && at < d.size(); ++glyph) {
    bool in_sequence = false;
    while (at < d.size() && d[at] != 0xFF) {
      char32_t character;
      if (d[at] == 0xFE) {
        in_sequence = true;
        ++at;
      } else if (!NextUtf8(d, at, character)) {
        ++at;
      } else if (!in_sequence) {
        Remember(font, character, glyph);
      }
    }
    ++at;
  }
}

std::optional<Font> ParsePsf1(const Bytes& d) {
  if (d.size() < 4) return std::nullopt;
  Font font;
  const int mode = d[2];
  font.glyphs = mode & 1 ? 512 : 256;
  font.height = d[3];
  font.bytes_per_glyph = d[3];
  const std::size_t end = 4 + static_cast<std::size_t>(font.glyphs) * font.bytes_per_glyph;
  if (end > d.size()) return std::nullopt;
  font.bitmaps.assign(d.begin() + 4, d.begin() + end);
  if (mode & 2) ReadPsf1Table(d, end, font);
  return font;
}

std::optional<Font> ParsePsf2(const Bytes& d) {
  if (d.size() < 32) return std::nullopt;
  const std::uint32_t header = Le32(d, 8), flags = Le32(d, 12), glyphs = Le32(d, 16),
                      bytes = Le32(d, 20), height = Le32(d, 24), width = Le32(d, 28);
  if (width > 8 || height > 64 || bytes != height || glyphs > 65536) return std::nullopt;
  Font font;
  font.glyphs = static_cast<int>(glyphs);
  font.height = static_cast<int>(height);
  font.bytes_per_glyph = static_cast<int>(bytes);
  const std::size_t end = header + static_cast<std::size_t>(glyphs) * bytes;
  if (header < 32 || end > d.size()) return std::nullopt;
  font.bitmaps.assign(d.begin() + header, d.begin() + end);
  if (flags & 1) ReadPsf2Table(d, end, font);
  return font;
}

std::optional<Font> ParsePsf(const Bytes& d) {
  if (d.size() >= 2 && d[0] == 0x36 && d[1] == 0x04) return ParsePsf1(d);
  if (d.size() >= 4 && Le32(d, 0) == 0x864AB572) return ParsePsf2(d);
  return std::nullopt;
}

// The glyph index that shows `byte`, or -1 for a blank cell.
int GlyphOf(const Font& font, int byte) {
  if (byte == 0) return -1;
  if (!font.unicode) return byte < font.glyphs ? byte : -1;
  const auto found = font.unicode->find(Cp437(byte));
  return found == font.unicode->end() ? -1 : found->second;
}

std::string CellFontSource(const Font& font, int& missing) {
  std::string out =
      "// Generated by tools/psf_to_cpp from a console font; do not edit.\n"
      "#include \"platform/cell_font.h\"\n\n"
      "const std::uint8_t platform::kCellFont[256][16] = {\n";
  missing = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const int glyph = GlyphOf(font, byte);
    if (glyph < 0 && byte != 0) ++missing;
    out += "    {";
    for (int row = 0; row < kRows; ++row) {
      const int bits = glyph < 0 ? 0 : font.bitmaps[glyph * font.bytes_per_glyph + row];
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", bits);
      out += hex;
      out += row + 1 < kRows ? ", " : "},\n";
    }
  }
  out += "};\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: psf_to_cpp FONT.psf[.gz] OUT.cpp\n");
    return 2;
  }
  const std::optional<Bytes> data = ReadFile(argv[1]);
  if (!data) {
    std::fprintf(stderr, "psf_to_cpp: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::optional<Font> font = ParsePsf(*data);
  if (!font || font->height != kRows) {
    std::fprintf(stderr, "psf_to_cpp: %s is not an 8x16 PSF1 or PSF2 font\n", argv[1]);
    return 1;
  }
  int missing = 0;
  const std::string source = CellFontSource(*font, missing);
  std::ofstream out(argv[2], std::ios::binary);
  out << source;
  out.close();
  if (!out) {
    std::fprintf(stderr, "psf_to_cpp: cannot write %s\n", argv[2]);
    return 1;
  }
  if (missing > 0) {
    std::fprintf(stderr, "psf_to_cpp: %d code page 437 characters not in the font, left blank\n",
                 missing);
  }
  return 0;
}
