// The pixel font: every glyph against its printed pattern, the shadow rule, blanks and spacing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "gfx/text.h"
#include "tests/support/screen_test.h"

namespace {

// Rows run from the top down and are six characters wide. PaintGlyph reads columns 0 to 5 without
// checking the length, so a shorter row would be read past its end.
struct Pattern {
  char character;
  std::vector<std::string> rows;  // '#' lit; the comma has a seventh row below the cell
};

// Letters are listed as capitals only, because PatternOf folds lower case before it searches. A
// new glyph also needs the count in EveryGlyphMatchesItsPatternPlainAndShadowed raised.
const Pattern kPatterns[] = {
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

// Gives null for a byte without a glyph, which PaintGlyph takes as a blank. The byte is unsigned
// so that those from 128 up compare alike whether or not plain char is signed.
const Pattern* PatternOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  for (const Pattern& pattern : kPatterns)
    if (static_cast<unsigned char>(pattern.character) == c) return &pattern;
  return nullptr;
}

// The coordinates are 64-bit so that adding a row or column to INT_MAX cannot overflow. The row
// count comes from the pattern, which is how the comma gets its seventh row.
void PaintGlyph(Screen& screen, const Pattern* pattern, long long x, long long y, int colour) {
  if (pattern == nullptr) return;
  for (int row = 0; row < static_cast<int>(pattern->rows.size()); ++row)
    for (int column = 0; column < 6; ++column) {
      long long px = x + column, py = y + row;
      // The bounds are tested on both axes before the index is formed; otherwise a column of 640
      // would land on column 0 of the next row.
      if (pattern->rows[row][column] != '#' || px < 0 || py < 0 || px >= 640 || py >= 480) continue;
      screen[py * 640 + px] = static_cast<std::uint8_t>(colour);
    }
}

// What the text should look like, built from the patterns above: the shadow one pixel right,
// the text over it one pixel higher.
void PaintText(Screen& screen, const std::string& text, long long x, long long y, int colour,
               int shadow) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const Pattern* pattern = PatternOf(static_cast<unsigned char>(text[k]));
    // A step is the six glyph columns plus one blank: the fourth character (k = 3) starts at x +
    // 21. Characters without a pattern still advance k, so they leave a gap.
    long long origin = x + 7 * static_cast<long long>(k);
    if (shadow == NoShadow) {
      PaintGlyph(screen, pattern, origin, y, colour);
    } else {
      // The shadow goes first, so that the text wins where the two overlap. With a shadow the
      // text's own top row is y - 1, not y.
      PaintGlyph(screen, pattern, origin + 1, y, shadow);
      PaintGlyph(screen, pattern, origin, y - 1, colour);
    }
  }
}

class TextTest : public ScreenTest {
 protected:
  // Draws on a fresh black screen and returns what it shows.
  Screen Drawn(const std::string& text, int x, int y, int colour, int shadow) {
    // Setting the mode again blacks the screen, so calls in a loop do not see each other's pixels.
    SetGraphicsMode();
    DrawText(text, x, y, colour, shadow);
    return Snapshot();
  }
  // Takes 64-bit coordinates so that a caller can pass an origin worked out from a string's length
  // without narrowing it.
  static Screen Expected(const std::string& text, long long x, long long y, int colour,
                         int shadow) {
    Screen screen = Blank(0);
    PaintText(screen, text, x, y, colour, shadow);
    return screen;
  }
};

TEST_F(TextTest, EveryGlyphMatchesItsPatternPlainAndShadowed) {
  // Pins the table's size: 26 letters, 10 digits and 8 signs. An entry lost from the table would
  // otherwise just not be tested.
  ASSERT_EQ(std::size(kPatterns), 44u);
  for (const Pattern& pattern : kPatterns) {
    std::string glyph(1, pattern.character);
    for (int shadow : {NoShadow, 4}) {
      Screen expected = Expected(glyph, 20, 30, 15, shadow);
      EXPECT_EQ(FirstDifference(Drawn(glyph, 20, 30, 15, shadow), expected), "")
          << "'" << glyph << "' shadow " << shadow;
    }
  }
}

// Lower-case letters draw as capitals; every other byte without a glyph draws nothing.
TEST_F(TextTest, EveryByteDrawsAsTheTableSays) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    // The count-and-character constructor keeps byte 0 as a one-character string; built from a C
    // string it would be empty.
    std::string text(1, static_cast<char>(byte));
    Screen expected = Expected(text, 20, 30, 15, NoShadow);
    EXPECT_EQ(FirstDifference(Drawn(text, 20, 30, 15, NoShadow), expected), "") << "byte " << byte;
  }
}

// The letter I spelled out pixel by pixel, plain and with a dark grey shadow.
TEST_F(TextTest, LetterIPixelExact) {
  // Written out by hand rather than through Expected, so that a mistake in PaintText's own shadow
  // rule cannot hide here.
  Screen plain = Blank(0);
  Paint(plain, 100, 50, {"FFFFF", "..F..", "..F..", "..F..", "..F..", "FFFFF"});
  EXPECT_EQ(FirstDifference(Drawn("I", 100, 50, 15, NoShadow), plain), "");

  // The picture starts at row 49, as the text moves up one. In its second row the shadow's top bar
  // covers columns 101 to 105, but the stem of the text, drawn later, takes 102: hence ".8F888".
  Screen shadowed = Blank(0);
  Paint(shadowed, 100, 49, {"FFFFF.", ".8F888", "..F8..", "..F8..", "..F8..", "FFFFF.", ".88888"});
  EXPECT_EQ(FirstDifference(Drawn("I", 100, 50, 15, 8), shadowed), "");
}

// The cell drawn at y = 10 covers rows 10 to 15, and the tail of the comma falls on row 16. The
// empty strings only move Paint down to the rows that hold pixels.
TEST_F(TextTest, CommaReachesOneRowBelowTheCell) {
  Screen plain = Blank(0);
  Paint(plain, 10, 10, {"", "", "", "", ".FF", "..F", ".F"});
  EXPECT_EQ(FirstDifference(Drawn(",", 10, 10, 15, NoShadow), plain), "");

  // With the text raised by one, its tail ends on row 15 and the shadow's on row 16, so the
  // picture has eight rows starting at row 9.
  Screen shadowed = Blank(0);
  Paint(shadowed, 10, 9, {"", "", "", "", ".FF", "..F4", ".F.4", "..4"});
  EXPECT_EQ(FirstDifference(Drawn(",", 10, 10, 15, 4), shadowed), "");
}

// Compares two drawings with each other, so it would also pass if both were blank; the tests
// against the patterns rule that out.
TEST_F(TextTest, LowerCaseDrawsAsCapitals) {
  EXPECT_EQ(FirstDifference(Drawn("run", 40, 40, 15, NoShadow), Drawn("Run", 40, 40, 15, NoShadow)),
            "");
  EXPECT_EQ(
      FirstDifference(Drawn("control panel", 40, 40, 1, 7), Drawn("CONTROL PANEL", 40, 40, 1, 7)),
      "");
}

// Bytes without a glyph draw nothing but still take their 7-pixel step.
TEST_F(TextTest, UnsupportedBytesAreBlankSteps) {
  // The string that starts with a zero byte needs its length given, or it would end at that byte
  // and be empty.
  const std::string blanks[] = {
      " ", "(", "&#+;", "\"", std::string("\0\x01\t", 3), "\x80\xe9\xff", "    "};
  for (const std::string& blank : blanks) {
    EXPECT_EQ(FirstDifference(Drawn(blank, 10, 10, 15, 4), Blank(0)), "") << blank;
    std::string text = blank + "A";
    // Four blank bytes such as "&#+;" put the A at 10 + 28 = 38. The shadow is on, so a blank that
    // drew only its shadow would show up too.
    Screen expected = Expected("A", 10 + 7 * static_cast<long long>(blank.size()), 10, 15, 4);
    EXPECT_EQ(FirstDifference(Drawn(text, 10, 10, 15, 4), expected), "") << text;
  }
  SetGraphicsMode();
  // "Control" and the space after it are eight steps, 56 pixels, so "Panel" on its own starts at
  // 202.
  DrawText("Control", 146, 300, 15, NoShadow);
  DrawText("Panel", 146 + 8 * 7, 300, 15, NoShadow);
  Screen pieces = Snapshot();
  // Makes sure that something was drawn; two black screens would satisfy the comparison below.
  EXPECT_NE(FirstDifference(pieces, Blank(0)), "");
  EXPECT_EQ(FirstDifference(Drawn("Control Panel", 146, 300, 15, NoShadow), pieces), "");
}

TEST_F(TextTest, EmptyTextLeavesTheCurrentColour) {
  // Any colour other than the 99 passed below would do, so long as SetColour accepts it.
  SetColour(3);
  // Colours that SetColour would refuse: an empty text must not reach it.
  DrawText("", 10, 10, 99, 99);
  EXPECT_EQ(video().colour(), 3);
  EXPECT_EQ(FirstDifference(Snapshot(), Blank(0)), "");
}

TEST_F(TextTest, TheTextColourIsSetLast) {
  const struct {
    std::string text;
    int shadow;
  } cases[] = {{"A", NoShadow}, {"A", 4}, {"((", 4}, {" ", NoShadow}};
  for (const auto& c : cases) {
    // Starts from a colour that no case uses, so that the 12 left by the case before cannot pass
    // for this one's.
    SetColour(2);
    DrawText(c.text, 10, 10, 12, c.shadow);
    EXPECT_EQ(video().colour(), 12) << "'" << c.text << "' shadow " << c.shadow;
  }
}

// Only 300 turns the shadow off: 0 draws a black shadow, and 301 is handed to SetColour.
TEST_F(TextTest, OnlyThreeHundredMeansNoShadow) {
  // The background is grey because a black shadow could not be told from none on a black screen.
  FillBox(0, 0, 639, 479, 7);
  DrawText("I", 100, 50, 15, 0);
  // With the shadow, its top row is at y = 50 starting at x = 101, its bottom right pixel is (105,
  // 55), and the text's top row has moved up to 49.
  EXPECT_EQ(pixel(101, 50), 0);
  EXPECT_EQ(pixel(105, 55), 0);
  EXPECT_EQ(pixel(100, 49), 15);

  FillBox(0, 0, 639, 479, 7);
  DrawText("I", 100, 50, 15, NoShadow);
  // The same three places without a shadow: row 49 and the pixel at (105, 55) keep the background,
  // and the text starts at row 50 itself.
  EXPECT_EQ(pixel(100, 49), 7);
  EXPECT_EQ(pixel(105, 55), 7);
  EXPECT_EQ(pixel(100, 50), 15);

  EXPECT_NE(ErrorReport([] { DrawText("I", 100, 50, 15, 301); }).find("Illegal function call"),
            std::string::npos);
}

TEST_F(TextTest, AnInvalidTextColourFails) {
  // 16 is the first value past the sixteen colours that SetColour accepts.
  EXPECT_NE(ErrorReport([] { DrawText("I", 100, 50, 16, NoShadow); }).find("Illegal function call"),
            std::string::npos);
}

// Two 6-column glyphs leave one blank column; with a shadow, the first glyph's shadow ends just
// left of the second glyph, so no pixel is lit by both.
TEST_F(TextTest, ConsecutiveWideGlyphsNeverTouch) {
  // The first M covers columns 10 to 15 and the second starts at 17. A shadow shifts the first
  // one's reach to column 16, still one short of the second.
  for (int shadow : {NoShadow, 8}) {
    Screen first = Drawn("M", 10, 10, 15, shadow);
    Screen second = Drawn("M", 17, 10, 15, shadow);
    Screen both = Drawn("MM", 10, 10, 15, shadow);
    for (int i = 0; i < 640 * 480; ++i) {
      ASSERT_FALSE(first[i] != 0 && second[i] != 0) << "pixel " << i % 640 << "," << i / 640;
      // The OR is a plain union here, as the line above has shown that at most one side is not
      // zero.
      ASSERT_EQ(both[i], first[i] | second[i]) << "pixel " << i % 640 << "," << i / 640;
    }
    // Column 16 is checked only without a shadow, since with one the first glyph's shadow falls
    // there.
    if (shadow == NoShadow) {
      for (int y = 0; y < 480; ++y) EXPECT_EQ(both[y * 640 + 16], 0) << y;
    }
  }
}

// Pixels off the screen are dropped; huge strings and coordinates neither overflow nor crash.
TEST_F(TextTest, OffScreenPartsAreDropped) {
  // The coordinates at the int limits make x + 1, y - 1 and the seven-pixel step leave the int
  // range. The long string runs from -700000 to about 700000, so character 100000 starts exactly
  // at x = 0 and only the few after it are visible.
  const struct {
    std::string text;
    int x, y;
  } cases[] = {
      {"HI", 636, 476},
      {"WORLD", -10, -3},
      {"A", INT_MAX, 0},
      {"A", INT_MIN, INT_MIN},
      {"A,", 0, INT_MAX},
      {"ABC", 5, INT_MIN + 1},
      {std::string(200000, 'M'), -700000, 10},
  };
  for (const auto& c : cases) {
    for (int shadow : {NoShadow, 9}) {
      Screen expected = Expected(c.text, c.x, c.y, 14, shadow);
      EXPECT_EQ(FirstDifference(Drawn(c.text, c.x, c.y, 14, shadow), expected), "")
          << c.text.substr(0, 8) << " at " << c.x << "," << c.y;
    }
  }
}

}  // namespace
