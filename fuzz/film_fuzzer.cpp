// The film writer (host/shots/film.h): a run of pictures, each the one before with a box painted
// in one colour, at times the input chooses, filmed with every picture kept or short ones merged,
// encoded on the filming thread.
//
// What must hold: the film is a whole GIF of the screen's size in the desktop's 16 colours; its
// last frame shows the last picture; with every picture kept, its frames show the pictures that
// differed from the one before, in order, and their delays add up to the film's length.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/shots/film.h"
#include "tests/support/film_reader.h"

namespace {

const fuzz::ScratchDirectory kScratch("desk16-fuzz-film");

long long Centiseconds(long long ms) { return (ms + 5) / 10; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const auto visit = kScratch.Enter();
  std::filesystem::remove("film.gif");
  host::FilmOptions options;
  options.every_picture = input.Byte() % 2 == 0;
  options.encoders = 0;
  host::Film film(options);
  std::string error;
  fuzz::Require(film.Open("film.gif", error), "the film could not be made: " + error);
  std::vector<std::uint8_t> picture(640 * 480, 0);
  std::vector<std::vector<std::uint8_t>> shown;  // the pictures that differed from the one before
  long long ms = 0;
  for (int step = 0; step < 24 && input.Byte() % 8 != 0; ++step) {
    const int x = input.Int16() & 1023, y = input.Int16() & 511;
    const int w = 1 + (input.Byte() * 3), h = 1 + (input.Byte() * 2);
    const std::uint8_t colour = input.Byte() % 16;
    for (int row = y; row < std::min(y + h, 480); ++row)
      for (int column = x; column < std::min(x + w, 640); ++column)
        picture[static_cast<std::size_t>(row) * 640 + column] = colour;
    if (shown.empty() || shown.back() != picture) shown.push_back(picture);
    fuzz::Require(film.Picture(picture.data(), ms), "a picture was refused: " + film.error());
    ms += input.Byte() * 7;
  }
  fuzz::Require(film.Finish(ms), "the film could not be finished: " + film.error());
  // A film takes its name with its first frame.
  fuzz::Require(std::filesystem::exists("film.gif") == !shown.empty(),
                "a film of no picture was kept, or one of pictures was not");
  if (shown.empty()) return 0;
  const DecodedFilm made = DecodeFilm("film.gif");
  fuzz::Require(made.error.empty(), "the film is not a whole GIF: " + made.error);
  fuzz::Require(made.width == 640 && made.height == 480 && made.palette_is_the_desktops,
                "the film is not of the screen in the desktop's colours");
  fuzz::Require(!made.frames.empty() && made.frames.back().picture == shown.back(),
                "the last frame is not the last picture");
  if (!options.every_picture) return 0;
  fuzz::Require(made.frames.size() == shown.size(), "a picture has no frame of its own");
  long long delays = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    fuzz::Require(made.frames[i].picture == shown[i], "a frame is not its picture");
    delays += made.frames[i].delay_cs;
  }
  fuzz::Require(delays == Centiseconds(ms), "the delays do not add up to the film's length");
  return 0;
}
