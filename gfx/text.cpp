#include "gfx/text.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "gfx/coords.h"
#include "gfx/screen.h"

namespace {

constexpr int kAdvance = 7;

// One glyph: rows 0..5 read left to right from column 0, '#' lit and '.' untouched. Only the
// comma has a seventh row, below the cell.
struct Glyph {
  char character;
  std::array<const char*, 7> rows;
};

// In the order the characters are looked up.
constexpr Glyph kGlyphs[] = {
    {'A', {".###..", "#...#.", "#...#.", "#####.", "#...#.", "#...#."}},
    {'B', {"####..", "#...#.", "####..", "#...#.", "#...#.", "####.."}},
    {'C', {".#####", "#.....", "#.....", "#.....", "#.....", ".#####"}},
    {'D', {"####..", "#...#.", "#....#", "#....#", "#...#.", "####.."}},
    {'E', {"######", "#.....", "####..", "#.....", "#.....", "######"}},
    {'F', {"######", "#.....", "####..", "#.....", "#.....", "#....."}},
    {'G', {".####.", "#....#", "#.....", "#.####", "#....#", ".####."}},
    {'H', {"#....#", "#....#", "######", "#....#", "#....#", "#....#"}},
    {'I', {"#####.", "..#...", "..#...", "..#...", "..#...", "#####."}},
    {'J', {".....#", ".....#", ".....#", "#....#", "#....#", ".####."}},
    {'K', {"#...#.", "#..#..", "###...", "#..#..", "#...#.", "#....#"}},
    {'L', {"#.....", "#.....", "#.....", "#.....", "#.....", ".#####"}},
    {'M', {"#....#", "##..##", "#.##.#", "#....#", "#....#", "#....#"}},
    {'N', {"#....#", "##...#", "#.#..#", "#..#.#", "#...##", "#....#"}},
    {'O', {".####.", "#....#", "#....#", "#....#", "#....#", ".####."}},
    {'P', {"#####.", "#....#", "#....#", "#####.", "#.....", "#....."}},
    {'Q', {".####.", "#....#", "#....#", "#..#.#", "#...#.", ".###.#"}},
    {'R', {"#####.", "#....#", "#####.", "#..#..", "#...#.", "#....#"}},
    {'S', {".#####", "#.....", ".####.", ".....#", "#....#", ".####."}},
    {'T', {"#####.", "..#...", "..#...", "..#...", "..#...", "..#..."}},
    {'U', {"#....#", "#....#", "#....#", "#....#", "#....#", ".####."}},
    {'V', {"#....#", "#....#", "#....#", ".#..#.", ".#..#.", "..##.."}},
    {'W', {"#...#.", "#...#.", "#.#.#.", "#.#.#.", "#.#.#.", ".#.#.."}},
    {'X', {"#....#", ".#..#.", "..##..", "..##..", ".#..#.", "#....#"}},
    {'Y', {"#...#.", "#...#.", ".#.#..", "..#...", "..#...", "..#..."}},
    {'Z', {"######", "....#.", "...#..", "..#...", ".#....", "######"}},
    {'.', {"......", "......", "......", "......", "##....", "##...."}},
    {'?', {".####.", "#....#", ".....#", "..###.", "......", "..#..."}},
    {'!', {"#.....", "#.....", "#.....", "#.....", "......", "#....."}},
    {',', {"......", "......", "......", "......", ".##...", "..#...", ".#...."}},
    {'\'', {"...##.", "....#.", "...#..", "......", "......", "......"}},
    {':', {"......", "#.....", "......", "......", "#.....", "......"}},
    {'-', {"......", "......", "......", "####..", "......", "......"}},
    {'1', {".#....", "##....", ".#....", ".#....", ".#....", ".#...."}},
    {'2', {".###..", "#...#.", "...#..", "..#...", ".#....", "#####."}},
    {'3', {"###...", "...#..", ".##...", "...#..", "...#..", "###..."}},
    {'4', {"..##..", ".#.#..", "#..#..", "####..", "...#..", "...#.."}},
    {'5', {"####..", "#.....", "###...", "...#..", "#..#..", ".##..."}},
    {'6', {".###..", "#.....", "###...", "#..#..", "#..#..", ".##..."}},
    {'7', {"####..", "...#..", "...#..", "..#...", ".#....", ".#...."}},
    {'8', {".##...", "#..#..", ".##...", "#..#..", "#..#..", ".##..."}},
    {'9', {".##...", "#..#..", ".###..", "...#..", "...#..", "...#.."}},
    {'0', {".##...", "#..#..", "#..#..", "#..#..", "#..#..", ".##..."}},
    {'/', {".....#", "....#.", "...#..", "..#...", ".#....", "#....."}},
};
static_assert(std::size(kGlyphs) == 44, "the pixel font has 44 glyphs");

// The glyph table turned, once, into what drawing needs: for each byte its glyph's lit pixels as
// one bit mask per row (bit c for column c), so a character costs a lookup, not a search of
// the table and a walk over its pattern strings.
struct GlyphBits {
  bool present = false;
  std::array<std::uint8_t, 7> rows{};
};

constexpr std::array<GlyphBits, 256> MakeGlyphBits() {
  std::array<GlyphBits, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const int upper = byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
    for (const Glyph& glyph : kGlyphs) {
      if (static_cast<unsigned char>(glyph.character) != upper) continue;
      table[byte].present = true;
      for (std::size_t row = 0; row < glyph.rows.size() && glyph.rows[row] != nullptr; ++row)
        for (int column = 0; glyph.rows[row][column] != '\0'; ++column)
          if (glyph.rows[row][column] == '#') table[byte].rows[row] |= 1 << column;
      break;
    }
  }
  return table;
}
constexpr auto kGlyphBits = MakeGlyphBits();

// Plots the glyph's lit pixels in the current colour, row by row, left to right; a missing glyph
// is a blank.
void DrawGlyph(const GlyphBits& glyph, long long x, long long y) {
  if (!glyph.present) return;
  // Well inside ScreenCoord's clamp, a column's coordinate is the plain sum.
  constexpr long long kPlain = (1LL << 20) - 8;
  const bool plain = x > -kPlain && x < kPlain;
  for (std::size_t row = 0; row < glyph.rows.size(); ++row) {
    const int pixel_y = ScreenCoord(y + static_cast<long long>(row));
    // From the lowest lit column up, one step per lit pixel.
    for (unsigned bits = glyph.rows[row]; bits != 0; bits &= bits - 1) {
      const int column = std::countr_zero(bits);
      PlotPixel(plain ? static_cast<int>(x) + column : ScreenCoord(x + column), pixel_y);
    }
  }
}

}  // namespace

// The shadow goes first, one pixel right; the text goes over it one pixel higher, so where they
// overlap the text colour shows and the current colour ends as the text colour.
// The line is first named to the screen services, with the box its glyphs can touch (the comma's
// tail one row below the cell, the shadow one column right, the raised text one row up), so a
// host that reads the screen aloud knows what is drawn where.
void DrawText(std::string_view text, int x, int y, int colour, int shadow_colour) {
  const bool shadowed = shadow_colour != NoShadow;
  const long long right = x + kAdvance * static_cast<long long>(text.size()) + (shadowed ? 1 : 0);
  NoteText(text, x, ScreenCoord(y - (shadowed ? 1LL : 0LL)), ScreenCoord(right),
           ScreenCoord(y + 6LL), shadowed);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const GlyphBits& glyph = kGlyphBits[static_cast<unsigned char>(text[k])];
    long long origin = x + kAdvance * static_cast<long long>(k);
    if (shadow_colour == NoShadow) {
      SetColour(colour);
      DrawGlyph(glyph, origin, y);
    } else {
      SetColour(shadow_colour);
      DrawGlyph(glyph, origin + 1, y);
      SetColour(colour);
      DrawGlyph(glyph, origin, y - 1LL);
    }
  }
}
