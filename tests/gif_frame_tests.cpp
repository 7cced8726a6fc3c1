// Desk16's own GIF frame encoder against giflib's, byte for byte: the frames that reach every
// rule of the LZW (the widths, the clears, the end, the sub-blocks), one encoder for them all so
// that a table left dirty by one frame shows in the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/shots/gif_frame.h"
#include "tests/support/giflib_frame.h"

namespace {

using host::Box;
using host::FilmFrame;

using Pattern = std::function<std::uint8_t(int x, int y, int i)>;

FilmFrame Painted(Box box, int delay_cs, const Pattern& pattern) {
  FilmFrame frame{box, delay_cs, {}};
  for (int y = box.top, i = 0; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x, ++i) frame.pixels.push_back(pattern(x, y, i));
  return frame;
}

Pattern Noise(unsigned seed) {
  auto random = std::make_shared<std::minstd_rand>(seed);
  return [random](int, int, int) { return static_cast<std::uint8_t>((*random)() >> 7); };
}

// Where the blocks first differ, or "" when they are the same.
std::string Difference(const std::string& ours, const std::string& theirs) {
  std::size_t at = 0;
  while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
  if (at == ours.size() && at == theirs.size()) return {};
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(ours.size()) +
         " (ours) and " + std::to_string(theirs.size()) + " (giflib's)";
}

void ExpectGiflibsBytes(host::GifFrameEncoder& encoder, const FilmFrame& frame,
                        const std::string& what) {
  std::string error;
  const std::string theirs = giflib_reference::FrameBlock(frame, error);
  ASSERT_FALSE(theirs.empty()) << what << ": giflib refused it: " << error;
  std::string ours = "kept";  // a block is appended to what is there
  encoder.Frame(frame, ours);
  EXPECT_EQ(ours.substr(0, 4), "kept") << what;
  EXPECT_EQ(Difference(ours.substr(4), theirs), "") << what;
}

TEST(GifFrameTest, EveryTellingFrameIsGiflibsBytes) {
  const struct {
    const char* what;
    Box box;
    int delay_cs;
    Pattern pattern;
  } kFrames[] = {
      {"the whole screen of noise, cleared many times", {0, 0, 640, 480}, 3, Noise(1)},
      {"one pixel", {5, 7, 6, 8}, 0, [](int, int, int) { return 9; }},
      {"the last pixel, the longest delay",
       {639, 479, 640, 480},
       65535,
       [](int, int, int) { return 15; }},
      {"the whole screen in one colour: one run through widths 5 to 10",
       {0, 0, 640, 480},
       2,
       [](int, int, int) { return 0; }},
      {"runs of every length in turn",
       {0, 0, 640, 200},
       1,
       [](int, int, int i) {
         int length = 1, at = i;
         while (at >= length) at -= length++;
         return static_cast<std::uint8_t>(length % 16);
       }},
      {"colours 0 to 15 over and over: long strings, clears at other places",
       {0, 0, 640, 480},
       4,
       [](int, int, int i) { return static_cast<std::uint8_t>(i % 16); }},
      {"a box of an odd width, ruled in stripes",
       {3, 11, 40, 120},
       7,
       [](int x, int y, int) { return static_cast<std::uint8_t>((x / 3 + y / 5) % 5); }},
      {"a tall box one pixel wide, of noise", {600, 0, 601, 480}, 5, Noise(2)},
      {"a dialog's box over noise of a few colours",
       {117, 93, 522, 388},
       12,
       [](int x, int y, int) {
         return static_cast<std::uint8_t>(x < 130 || y < 110 ? 7 : (x * 7 + y * 13) % 3 + 8);
       }},
      {"bytes over 15, taken modulo 16",
       {0, 0, 256, 3},
       9,
       [](int, int, int i) { return static_cast<std::uint8_t>(i * 37 + 5); }},
  };
  host::GifFrameEncoder encoder;
  for (const auto& frame : kFrames)
    ExpectGiflibsBytes(encoder, Painted(frame.box, frame.delay_cs, frame.pattern), frame.what);
}

// Every length of noise in one row (wider than the screen where need be: the encoder takes any
// box), from one pixel past the first sub-block's end and the widths' first steps; then every
// length across the table's first clear (at pixel 9,258 of this noise), so that the image ends
// just before it, at it and just after it.
TEST(GifFrameTest, NoiseOfEveryLengthIsGiflibsBytes) {
  std::vector<std::uint8_t> noise;
  const Pattern next = Noise(3);
  while (noise.size() < 9400) noise.push_back(next(0, 0, 0));
  host::GifFrameEncoder encoder;
  auto lengths = [&](int from, int to) {
    for (int length = from; length <= to && !HasFailure(); ++length) {
      FilmFrame frame{{0, 0, length, 1}, 1, {}};
      frame.pixels.assign(noise.begin(), noise.begin() + length);
      ExpectGiflibsBytes(encoder, frame, std::to_string(length) + " pixels");
    }
  };
  lengths(1, 1200);
  lengths(9200, 9320);
}

}  // namespace
