// Films of headless runs, decoded with giflib: every picture at its moment of the script's
// virtual time, only the changed box in each frame, and the film kept whole when it cannot be
// written to its end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/shots/film.h"
#include "platform/video.h"
#include "tests/support/film_reader.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A line, the virtual milliseconds it takes (its own waits), then a wait and a shot after it.
struct Beat {
  std::string line;
  int takes_ms;
  int then_wait_ms;
};

// The desktop's tour, a shot after each beat; `shots` gets each shot's name and virtual time.
std::string TourScript(std::vector<std::pair<std::string, long long>>& shots, long long& end_ms) {
  const Beat beats[] = {
      {"move 320 240", 0, 120},      {"move 20 467", 0, 60},   {"click 20 467", 40, 200},
      {"type notepad", 35, 100},    {"key backspace", 0, 60}, {"key enter", 0, 150},
      {"move 200 467", 0, 30},      {"press left", 0, 250},   {"release left", 0, 90},
      {"click 580 467", 40, 300},
  };
  std::string script = "clock 13:07:00.00 12-22-2026\n";
  long long t = 0;
  shots.clear();
  for (const Beat& beat : beats) {
    t += beat.takes_ms + beat.then_wait_ms;
    const std::string name = "beat" + std::to_string(shots.size()) + ".png";
    script += beat.line + "\nwait " + std::to_string(beat.then_wait_ms) + "\nshot " + name +
              " pointer\n";
    shots.emplace_back(name, t);
  }
  end_ms = t;
  return script;
}

// The smallest box around the pixels in which two pictures differ, as {left, top, w, h}.
using Box = std::array<int, 4>;
Box ChangedBox(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int left = 640, top = 480, right = -1, bottom = -1;
  for (int i = 0; i < 640 * 480; ++i) {
    if (a[i] == b[i]) continue;
    left = std::min(left, i % 640), right = std::max(right, i % 640);
    top = std::min(top, i / 640), bottom = std::max(bottom, i / 640);
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

TEST_F(HeadlessRunTest, AFilmOfEveryPictureHoldsEachAtItsMomentAndOnlyWhatChanged) {
  std::vector<std::pair<std::string, long long>> shots;
  long long end_ms = 0;
  host::HeadlessOptions options;
  options.film = "tour.gif";
  options.film_options.every_picture = true;
  ASSERT_EQ(Run(TourScript(shots, end_ms), options), 0) << errors_;
  EXPECT_EQ(errors_, "");

  const DecodedFilm film = DecodeFilm(dir_.path() / "tour.gif");
  ASSERT_EQ(film.error, "");
  EXPECT_EQ(film.width, 640);
  EXPECT_EQ(film.height, 480);
  EXPECT_TRUE(film.palette_is_the_desktops);
  ASSERT_GT(film.frames.size(), shots.size());

  // The first frame is the whole screen; each later one is exactly the box that changed.
  const FilmFrame& first = film.frames.front();
  EXPECT_EQ((Box{first.left, first.top, first.width, first.height}), (Box{0, 0, 640, 480}));
  long long total_cs = 0;
  std::vector<long long> starts_cs;
  for (std::size_t i = 0; i < film.frames.size(); ++i) {
    const FilmFrame& f = film.frames[i];
    starts_cs.push_back(total_cs);
    total_cs += f.delay_cs;
    if (i == 0) continue;
    const FilmFrame& before = film.frames[i - 1];
    ASSERT_NE(f.picture, before.picture) << "frame " << i << " changes nothing";
    EXPECT_EQ(ChangedBox(f.picture, before.picture), (Box{f.left, f.top, f.width, f.height}))
        << "frame " << i;
  }
  // The delays add up to the run's virtual time, in hundredths.
  EXPECT_EQ(total_cs, (end_ms + 5) / 10);

  // Just before each shot's moment (the next beat's line runs at the same poll, after the shot)
  // the film shows the shot's picture, pointer included. Every picture shot has stood for at
  // least 20 ms, and a frame's start is rounded by at most 5 ms.
  for (const auto& [name, ms] : shots) {
    std::size_t showing = 0;
    while (showing + 1 < film.frames.size() && starts_cs[showing + 1] * 10 <= ms - 15) ++showing;
    EXPECT_TRUE(film.frames[showing].picture == Shot(name)) << name << " at " << ms << " ms";
  }
  EXPECT_TRUE(film.frames.back().picture == Shot(shots.back().first));
}

// The frames' start in hundredths from the film's start, and the end of the last.
std::vector<long long> FrameStarts(const DecodedFilm& film) {
  std::vector<long long> starts{0};
  for (const FilmFrame& f : film.frames) starts.push_back(starts.back() + f.delay_cs);
  return starts;
}

// By default a picture that stood under 2 hundredths (which a browser holds for about a tenth)
// gives way to the one after it: the film keeps the same length, every frame but the last stands
// at least 2 hundredths, each begins where one of the every-picture film's frames begins, and it
// shows the picture that film shows at its end.
TEST_F(HeadlessRunTest, APictureShownUnderTwoHundredthsGivesWayToTheNext) {
  std::vector<std::pair<std::string, long long>> shots;
  long long end_ms = 0;
  const std::string script = TourScript(shots, end_ms) + "type abcdefgh\nwait 100\n";
  host::HeadlessOptions options;
  options.film = "every.gif";
  options.film_options.every_picture = true;
  ASSERT_EQ(Run(script, options), 0) << errors_;
  options.film = "merged.gif";
  options.film_options.every_picture = false;
  ASSERT_EQ(Run(script, options), 0) << errors_;
  const DecodedFilm every = DecodeFilm(dir_.path() / "every.gif");
  const DecodedFilm merged = DecodeFilm(dir_.path() / "merged.gif");
  ASSERT_EQ(every.error, "");
  ASSERT_EQ(merged.error, "");
  const std::vector<long long> every_starts = FrameStarts(every);
  const std::vector<long long> merged_starts = FrameStarts(merged);
  EXPECT_EQ(merged_starts.back(), every_starts.back());
  ASSERT_LT(merged.frames.size(), every.frames.size()) << "the tour types: its caret is brief";
  for (std::size_t i = 0; i < merged.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    if (i + 1 < merged.frames.size()) {
      EXPECT_GE(merged.frames[i].delay_cs, host::kShortestShownCs);
    }
    const auto begins = std::find(every_starts.begin(), every_starts.end(), merged_starts[i]);
    ASSERT_NE(begins, every_starts.end());
    const auto ends = std::find(every_starts.begin(), every_starts.end(), merged_starts[i + 1]);
    ASSERT_NE(ends, every_starts.begin());
    ASSERT_NE(ends, every_starts.end());
    EXPECT_TRUE(merged.frames[i].picture ==
                every.frames[static_cast<std::size_t>(ends - every_starts.begin()) - 1].picture);
  }
}

// The frames are encoded by threads of the film's own; the file holds the very bytes that one
// encoder on the desktop's thread writes, whether or not brief pictures are kept.
TEST_F(HeadlessRunTest, AFilmEncodedByThreadsIsTheFilmEncodedOnTheDesktopsThread) {
  std::vector<std::pair<std::string, long long>> shots;
  long long end_ms = 0;
  const std::string script = TourScript(shots, end_ms) + "click 20 467\ntype a long name\n";
  for (const bool every_picture : {true, false}) {
    std::string bytes[2];
    for (const int encoders : {0, 3}) {
      host::HeadlessOptions options;
      options.film = "film" + std::to_string(encoders) + ".gif";
      options.film_options = {every_picture, encoders};
      ASSERT_EQ(Run(script, options), 0) << errors_;
      std::ifstream in(dir_.path() / options.film, std::ios::binary);
      bytes[encoders > 0] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    EXPECT_GT(bytes[0].size(), 1000u);
    EXPECT_TRUE(bytes[0] == bytes[1]) << (every_picture ? "every picture" : "brief ones merged");
  }
}

// The README's film is what its script makes: docs/tour.script says the one command that makes
// it again, and this keeps the two from drifting apart.
TEST_F(HeadlessRunTest, TheReadmeFilmIsWhatItsScriptMakes) {
  const fs::path docs = fs::path(DESK16_SOURCE_DIR) / "docs";
  std::ifstream in(docs / "tour.script");
  const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(script.empty());
  host::HeadlessOptions options;
  options.film = "tour.gif";
  ASSERT_EQ(Run(script, options), 0) << errors_;
  const DecodedFilm made = DecodeFilm(dir_.path() / "tour.gif");
  const DecodedFilm kept = DecodeFilm(docs / "tour.gif");
  ASSERT_EQ(made.error, "");
  ASSERT_EQ(kept.error, "");
  ASSERT_EQ(made.frames.size(), kept.frames.size())
      << "docs/tour.gif is not what docs/tour.script makes; make it again with the command in "
         "docs/tour.script";
  for (std::size_t i = 0; i < made.frames.size(); ++i) {
    EXPECT_EQ(made.frames[i].delay_cs, kept.frames[i].delay_cs) << "frame " << i;
    EXPECT_TRUE(made.frames[i].picture == kept.frames[i].picture) << "frame " << i;
  }
}

TEST_F(HeadlessRunTest, AFilmThatCannotBeCreatedIsRefusedWith2BeforeTheScriptRuns) {
  dir_.Write("notes.txt", "keep me\n");
  const struct {
    std::string film, error;
  } cases[] = {
      {"nowhere/t.gif", "No such file or directory"},
      {".", "Is a directory"},
      {"notes.txt", "it is a file that is not a GIF picture; a film replaces only an earlier GIF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.film);
    host::HeadlessOptions options;
    options.film = c.film;
    EXPECT_EQ(Run("shot first.png\nwait 10\n", options), 2);
    EXPECT_EQ(errors_, "desk16: cannot write the film " + c.film + ": " + c.error + "\n");
    EXPECT_FALSE(HasShot("first.png"));
  }
  std::ifstream notes(dir_.path() / "notes.txt");
  std::string kept;
  std::getline(notes, kept);
  EXPECT_EQ(kept, "keep me");
}

// A full disk, made by a limit on the size of files (SIGXFSZ ignored, so the write fails as on
// a full disk): the run goes on to its end, says so once, and the film stays a whole GIF.
TEST_F(HeadlessRunTest, AFilmCutShortByAFullDiskStaysWholeAndTheRunGoesOn) {
  std::vector<std::pair<std::string, long long>> shots;
  long long end_ms = 0;
  dir_.Write("tour.script", TourScript(shots, end_ms));
  const std::string command = "cd '" + dir_.path().string() + "' && trap '' XFSZ && ulimit -f 24 && '" +
                              DESK16_BINARY + "' --headless --film tour.gif tour.script 2>err.txt";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  std::ifstream err(dir_.path() / "err.txt");
  const std::string said{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};

  const DecodedFilm film = DecodeFilm(dir_.path() / "tour.gif");
  ASSERT_EQ(film.error, "");
  ASSERT_GT(film.frames.size(), 0u);
  EXPECT_LE(fs::file_size(dir_.path() / "tour.gif"), 24u * 512);
  EXPECT_EQ(said, "desk16: cannot write the film tour.gif: File too large; it ends after " +
                      std::to_string(film.frames.size()) +
                      (film.frames.size() == 1 ? " frame\n" : " frames\n"));
  EXPECT_TRUE(HasShot(shots.back().first)) << "the run stopped with the film";
}

}  // namespace

namespace {

// A run at full speed hands the film's threads many frames at a time; a frame that comes at a
// person's pace (a film of the window) is written at once, so that the file keeps up with the
// screen. The sleeps are the person's pace itself.
TEST(FilmThreadsTest, AFrameAtAPersonsPaceIsWrittenAtOnce) {
  ScratchDir dir;
  host::Film film({false, 1});
  std::string error;
  ASSERT_TRUE(film.Open("paced.gif", error)) << error;
  std::vector<std::uint8_t> picture(640 * 480, 0);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(60));
    picture[static_cast<std::size_t>(i) * 641] = 9;
    ASSERT_TRUE(film.Picture(picture.data(), i * 1000LL)) << film.error();
  }
  // The third picture ended the second frame, a small one: both are written before the film
  // is ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (film.frames() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(film.frames(), 2);
  EXPECT_TRUE(film.Finish(3000)) << film.error();
  EXPECT_EQ(film.frames(), 3);
}

}  // namespace
