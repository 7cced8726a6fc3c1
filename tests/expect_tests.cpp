// `expect` lines: the screen compared with an expected shot (whole, in a box, with or without the
// pointer), the message and the two pictures of a mismatch, rewriting with --update-expected, and
// expected files that cannot be used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/script/expect.h"
#include "host/shots/png.h"
#include "tests/support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

// The desktop at a fixed time, the pointer on Run.
const std::string kStart = "clock 13:07:00.00 12-22-2026\nmove 20 467\nwait 10\n";
const std::string kOpenRun = "click 20 467\nwait 50\n";

// Writes a w x h RGB PNG of one colour, for expected files the desktop could not have shot.
void WriteRgbPng(const fs::path& path, int w, int h, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  for (int x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  for (int y = 0; y < h; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST_F(HeadlessRunTest, ExpectPassesOnTheSameScreenWithOrWithoutThePointer) {
  ASSERT_EQ(Run(kStart + "shot plain.png\nshot arrow.png pointer\n"), 0) << errors_;
  EXPECT_EQ(Run(kStart + "expect plain.png\nexpect arrow.png pointer\n"), 0) << errors_;
  EXPECT_EQ(errors_, "");
  // The pointer is part of the picture compared only when asked for.
  EXPECT_EQ(Run(kStart + "expect arrow.png\n"), 3);
  EXPECT_EQ(Run(kStart + "expect plain.png pointer\n"), 3);
  // An RGB file in the desktop's colours is as good as an indexed one.
  Screen plain = Shot("plain.png");
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t c : plain) {
    const platform::Rgb& colour = platform::kDefaultPalette[c];
    rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
  }
  std::vector<std::uint8_t> read;
  std::string error;
  ASSERT_TRUE(host::ReadScreenPng(dir_.path() / "plain.png", read, error)) << error;
  EXPECT_TRUE(read == plain);
}

TEST_F(HeadlessRunTest, AMismatchEndsWith3NamingTheLineAndWritesActualAndDiff) {
  ASSERT_EQ(Run(kStart + "shot desktop.png\n"), 0) << errors_;
  const std::string script = kStart + kOpenRun + "expect desktop.png\nshot after.png\n";
  ASSERT_EQ(Run(script), 3);
  EXPECT_FALSE(HasShot("after.png")) << "lines after a failed expect ran";
  const std::string said = errors_;

  Run(kStart + kOpenRun + "shot now.png\n");
  const Screen expected = Shot("desktop.png"), now = Shot("now.png");
  const Screen actual = Shot("desktop.actual.png"), diff = Shot("desktop.diff.png");
  EXPECT_TRUE(actual == now);
  long differing = 0;
  std::string first;
  for (int i = 0; i < 640 * 480; ++i) {
    const bool differs = now[i] != expected[i];
    if (differs && ++differing == 1) {
      first = "(" + std::to_string(i % 640) + ", " + std::to_string(i / 640) + ") is " +
              std::to_string(now[i]) + ", expected " + std::to_string(expected[i]);
    }
    // Differences in light magenta, the rest dimmed to black or dark grey.
    ASSERT_EQ(diff[i], differs ? 13 : (now[i] == 7 || now[i] >= 9 ? 8 : 0)) << i;
  }
  ASSERT_GT(differing, 5);
  EXPECT_EQ(said.rfind("desk16: script line 6: the screen is not desktop.png: " +
                              std::to_string(differing) + " pixels differ: " + first + "; (",
                          0),
            0u)
      << said;
  EXPECT_NE(said.find("; ...; see desktop.actual.png and desktop.diff.png\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(HeadlessRunTest, ABoxComparesOnlyThePixelsInsideIt) {
  ASSERT_EQ(Run(kStart + "shot desktop.png\n" + kOpenRun + "shot run.png\n"), 0) << errors_;
  const Screen desktop = Shot("desktop.png"), run = Shot("run.png");
  // The taskbar's far right (the clock) is the same with the dialog open; the dialog's area is not.
  host::ScreenBox right{600, 455, 639, 479}, whole;
  ASSERT_EQ(host::Compare(run, desktop, right).count, 0);
  const long differing = host::Compare(run, desktop, whole).count;
  ASSERT_GT(differing, 0);
  EXPECT_EQ(Run(kStart + kOpenRun + "expect desktop.png 600 455 639 479\n"), 0) << errors_;
  EXPECT_EQ(Run(kStart + kOpenRun + "expect desktop.png\n"), 3);
  EXPECT_NE(errors_.find(" " + std::to_string(differing) + " pixels differ"), std::string::npos)
      << errors_;

  // One pixel that differs, at a box's corner: found, and marked alone in the diff.
  int at = -1;
  for (int i = 0; i < 640 * 480 && at < 0; ++i) at = run[i] != desktop[i] ? i : -1;
  const int x = at % 640, y = at / 640;
  const std::string corner = std::to_string(x) + " " + std::to_string(y);
  EXPECT_EQ(Run(kStart + kOpenRun + "expect desktop.png " + corner + " " + corner + "\n"), 3);
  EXPECT_NE(errors_.find("1 pixel differs: (" + std::to_string(x) + ", " + std::to_string(y) +
                         ") is "),
            std::string::npos)
      << errors_;
  const Screen diff = Shot("desktop.diff.png");
  EXPECT_EQ(std::count(diff.begin(), diff.end(), 13), 1);
  EXPECT_EQ(diff[at], 13);
}

TEST_F(HeadlessRunTest, UpdateExpectedWritesTheFilesInsteadOfComparing) {
  host::HeadlessOptions update;
  update.update_expected = true;
  ASSERT_EQ(Run(kStart + "shot desktop.png\n"), 0) << errors_;
  const std::string script = kStart + kOpenRun + "expect desktop.png\nexpect new.png pointer\n";
  ASSERT_EQ(Run(script), 2);  // new.png is missing
  EXPECT_EQ(Run(script, update), 0) << errors_;
  EXPECT_EQ(errors_,
            "desk16: script line 6: wrote desktop.png\ndesk16: script line 7: wrote new.png\n");
  EXPECT_EQ(Run(script), 0) << errors_;
  EXPECT_FALSE(HasShot("desktop.actual.png"));
  // Unchanged files are left alone and not named.
  const auto written = fs::last_write_time(dir_.path() / "new.png");
  EXPECT_EQ(Run(script, update), 0);
  EXPECT_EQ(errors_, "");
  EXPECT_EQ(fs::last_write_time(dir_.path() / "new.png"), written);
}

// An expect line after the desktop ended (Shutdown) compares nothing: with or without
// --update-expected one line names the first such line, and the status is 3, never 0; nothing is
// written for them.
TEST_F(HeadlessRunTest, AnExpectTheRunNeverReachesIsReportedWith3) {
  host::HeadlessOptions update;
  update.update_expected = true;
  const std::string script = kStart + "expect desktop.png\nclick 300 467\nwait 100\n" +
                             "expect later.png\nexpect last.png\n";
  EXPECT_EQ(Run(script, update), 3);
  EXPECT_EQ(errors_,
            "desk16: script line 4: wrote desktop.png\n"
            "desk16: script line 7: the run ended before this expect line and 1 more, so they "
            "checked nothing\n");
  EXPECT_FALSE(HasShot("later.png"));
  fs::copy_file(dir_.path() / "desktop.png", dir_.path() / "later.png");
  EXPECT_EQ(Run(kStart + "click 300 467\nwait 100\nexpect later.png\n"), 3);
  EXPECT_EQ(errors_, "desk16: script line 6: the run ended before this expect line, so it checked "
                     "nothing\n");
}

// A passing expect removes the FILE.actual.png and FILE.diff.png an earlier failure left, in
// either mode; a link in their place is not desk16's and stays.
TEST_F(HeadlessRunTest, APassingExpectRemovesTheStalePicturesOfAFailure) {
  host::HeadlessOptions update;
  update.update_expected = true;
  ASSERT_EQ(Run(kStart + "shot desktop.png\n"), 0) << errors_;
  for (const host::HeadlessOptions& options : {host::HeadlessOptions{}, update}) {
    ASSERT_EQ(Run(kStart + kOpenRun + "expect desktop.png\n"), 3);
    ASSERT_TRUE(HasShot("desktop.actual.png") && HasShot("desktop.diff.png"));
    EXPECT_EQ(Run(kStart + "expect desktop.png\n", options), 0) << errors_;
    EXPECT_FALSE(fs::exists(dir_.path() / "desktop.actual.png"));
    EXPECT_FALSE(fs::exists(dir_.path() / "desktop.diff.png"));
  }
  fs::create_symlink(dir_.path() / "desktop.png", dir_.path() / "desktop.actual.png");
  EXPECT_EQ(Run(kStart + "expect desktop.png\n"), 0) << errors_;
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "desktop.actual.png"));
}

// A FIFO in an expected file's place is neither read nor written, and nothing waits on it.
TEST_F(HeadlessRunTest, UpdateExpectedRefusesAFifoWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir_.path() / "fifo.png").c_str(), 0644), 0);
  host::HeadlessOptions update;
  update.update_expected = true;
  EXPECT_EQ(Run(kStart + "expect fifo.png\n", update), 2);
  EXPECT_EQ(errors_, "desk16: cannot write fifo.png: it is not a regular file; a shot replaces "
                     "only an earlier shot\n");
}

TEST_F(HeadlessRunTest, AnExpectedFileThatCannotBeUsedIsRefusedWith2BeforeAnythingRuns) {
  dir_.Write("text.png", "not a picture\n");
  WriteRgbPng(dir_.path() / "small.png", 320, 200, 0, 0, 0);
  WriteRgbPng(dir_.path() / "orange.png", 640, 480, 255, 128, 0);
  // A header that says 30000x30000, then nothing.
  dir_.Write("huge.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x75\x30\0\0\x75\x30"
                                     "\x08\x03\0\0\0", 29));
  ASSERT_EQ(mkfifo((dir_.path() / "fifo.png").c_str(), 0644), 0);
  const struct {
    std::string file, error;
  } cases[] = {
      {"missing.png", "No such file or directory"},
      {"text.png", "not a PNG file"},
      {"small.png", "is 320x200, not 640x480"},
      {"orange.png", "holds the colour #ff8000 at (0, 0), not one of the desktop's 16"},
      {"huge.png", "is 30000x30000, not 640x480"},
      {"fifo.png", "it is a FIFO, not a regular file"},  // and no wait for a writer
      {"/dev/null", "it is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Run("shot first.png\nwait 10\nexpect " + c.file + " 0 0 9 9\n"), 2);
    EXPECT_EQ(errors_, "desk16: script line 3: cannot use " + c.file +
                           " as the expected screen: " + c.error + "\n");
    EXPECT_FALSE(HasShot("first.png"));
  }
}

}  // namespace
