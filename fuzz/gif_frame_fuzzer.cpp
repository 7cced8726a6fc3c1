// Desk16's own GIF frame encoder (host/shots/gif_frame.h) against giflib's, on up to eight frames
// the input describes, one after another through the one encoder: each a box anywhere on the
// screen, a delay, and pixels of one kind: a piece of the input over and over, noise of 1 to 16
// colours (or of any byte, which is taken modulo 16), or runs of drawn lengths.
//
// What must hold: every frame's block is the one giflib writes, byte for byte.
#include <cstdint>
#include <random>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/shots/gif_frame.h"
#include "tests/support/giflib_frame.h"

namespace {

int Within(int value, int size) { return static_cast<int>(static_cast<unsigned>(value) % size); }

void Paint(fuzz::ByteReader& input, host::FilmFrame& frame) {
  const int kind = input.Byte() % 3, colours = 1 + input.Byte() % 17;
  std::minstd_rand random(static_cast<std::uint32_t>(input.Int32()));
  const std::string piece = kind == 0 ? input.Text() : std::string();
  const int longest_run = 1 << (input.Byte() % 12);
  auto noise = [&] {
    const unsigned value = random() >> 7;
    return static_cast<std::uint8_t>(colours == 17 ? value : value % colours);
  };
  std::uint8_t colour = 0;
  for (std::size_t i = 0, run = 0; i < frame.pixels.size(); ++i) {
    if (kind == 0) {
      frame.pixels[i] = piece.empty() ? 0 : static_cast<std::uint8_t>(piece[i % piece.size()]);
    } else if (kind == 1) {
      frame.pixels[i] = noise();
    } else {
      if (run == 0) {
        run = 1 + Within(static_cast<int>(random()), longest_run);
        colour = noise();
      }
      frame.pixels[i] = colour;
      --run;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  host::GifFrameEncoder encoder;
  for (int count = 0; count < 8 && (count == 0 || input.Byte() % 4 != 0); ++count) {
    host::FilmFrame frame;
    frame.box.left = Within(input.Int16(), 640);
    frame.box.top = Within(input.Int16(), 480);
    frame.box.right = frame.box.left + 1 + Within(input.Int16(), 640 - frame.box.left);
    frame.box.bottom = frame.box.top + 1 + Within(input.Int16(), 480 - frame.box.top);
    frame.delay_cs = static_cast<std::uint16_t>(input.Int16());
    frame.pixels.resize(static_cast<std::size_t>(frame.box.right - frame.box.left) *
                        (frame.box.bottom - frame.box.top));
    Paint(input, frame);
    std::string error, ours;
    const std::string theirs = giflib_reference::FrameBlock(frame, error);
    fuzz::Require(!theirs.empty(), "giflib refused a frame: " + error);
    encoder.Frame(frame, ours);
    fuzz::Require(ours == theirs, "frame " + std::to_string(count) + " (" +
                                      std::to_string(frame.pixels.size()) +
                                      " pixels) is not giflib's bytes");
  }
  return 0;
}
