// Shots at a size (`shot FILE scale N`) and `desk16 --compare`, the scripts' exact comparison as
// a command: alike, different (the count, the first pixels, the picture of the differences) and
// every kind of picture it cannot use.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/shots/png.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/png_reader.h"

namespace {

namespace fs = std::filesystem;

// The tests reach pixel (x, y) as indices[y * w + x]: one palette index a byte, with no padding
// between rows.
struct Picture {
  std::vector<std::uint8_t> indices;
  int w = 0, h = 0;
};

// EXPECT rather than ASSERT, because gtest's fatal checks work only in functions that return void.
// After a failed read the caller therefore goes on with whatever the picture holds, and checks the
// sizes it depends on itself.
Picture Read(const fs::path& file) {
  Picture p;
  std::string error;
  EXPECT_TRUE(ReadIndexedPng(file, p.indices, p.w, p.h, error)) << file << ": " << error;
  return p;
}

// What `shot FILE pointer scale 3` writes is the plain shot with each pixel a 3x3 block.
TEST_F(HeadlessRunTest, AShotAtAScaleIsThePlainShotEnlargedPixelByPixel) {
  ASSERT_EQ(Run("wait 1\nmove 100 100\nclick 20 467\nwait 50\nshot plain.png pointer\n"
                "shot big.png pointer scale 3\nshot one.png scale 1\n"),
            0)
      << errors_;
  const Picture plain = Read(dir_.path() / "plain.png");
  const Picture big = Read(dir_.path() / "big.png");
  // Fatal, since the loop below takes 640 as the plain picture's row length and runs to the big
  // one's width and height.
  ASSERT_EQ(plain.w, 640);
  ASSERT_EQ(big.w, 3 * 640);
  ASSERT_EQ(big.h, 3 * 480);
  long off = 0;
  for (int y = 0; y < big.h; ++y) {
    for (int x = 0; x < big.w; ++x) {
      // Integer division leads each enlarged pixel back to its source: (5, 7) comes from (1, 2),
      // index 2 * 640 + 1 = 1281. Mismatches are counted, so a broken scale gives one failure
      // instead of up to 2,764,800.
      off += big.indices[static_cast<std::size_t>(y) * big.w + x] !=
             plain.indices[static_cast<std::size_t>(y / 3) * 640 + x / 3];
    }
  }
  EXPECT_EQ(off, 0);
  // Comparing inside EXPECT_TRUE keeps gtest from printing both index vectors when the check
  // fails.
  EXPECT_TRUE(Read(dir_.path() / "one.png").indices != plain.indices) << "one.png has no pointer";
}

class CompareCommandTest : public HeadlessRunTest {
 protected:
  struct Outcome {
    int status;
    std::string out, err;
  };

  // The arguments go into the shell line unquoted, so the shell splits them into words. The cd
  // makes their file names relative to the test's directory. Each call overwrites out.txt and
  // err.txt, which is why the outcome holds copies of the text.
  Outcome Compare(const std::string& args) {
    const std::string command = "cd '" + dir_.path().string() + "' && '" + DESK16_BINARY +
                                "' --compare " + args + " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    // WEXITSTATUS means something only after a normal exit; anything else, including a failure of
    // system itself, becomes -1, which no test expects.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Text("out.txt"), Text("err.txt")};
  }

  // A file that cannot be opened reads as an empty string.
  std::string Text(const std::string& name) {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The desktop, the desktop with Run's dialog, and the desktop at scale 2.
  void SetUp() override {
    HeadlessRunTest::SetUp();
    // The desktop shots must come before the click that brings up the dialog. A fatal failure here
    // makes gtest skip the test body.
    ASSERT_EQ(Run("shot desktop.png\nshot desktop2.png scale 2\nclick 20 467\nwait 50\n"
                  "shot run.png\nshot run2.png scale 2\n"),
              0)
        << errors_;
  }
};

TEST_F(CompareCommandTest, AlikePicturesAre0AndSayNothing) {
  for (const std::string args : {"desktop.png desktop.png", "run2.png run2.png"}) {
    const Outcome outcome = Compare(args + " --diff d.png");
    EXPECT_EQ(outcome.status, 0) << args;
    EXPECT_EQ(outcome.out + outcome.err, "") << args;
    EXPECT_FALSE(HasShot("d.png"));
  }
}

// The same words and the same picture as an expect line that finds the screen different.
TEST_F(CompareCommandTest, DifferentPicturesAre3WithTheDifferencesAsExpectSaysThem) {
  // Brings the screen to the state of run.png, so that this expect and the comparison below judge
  // the same two pictures. It also leaves desktop.diff.png behind.
  ASSERT_EQ(Run("wait 1\nclick 20 467\nwait 50\nexpect desktop.png\n"), 3);
  const std::string expect_said = errors_.substr(errors_.find("the screen is not desktop.png: ") +
                                                 std::string("the screen is not desktop.png: ").size());
  // Keeps only the words between the prefix and "; see ", as the two commands name different
  // difference files.
  const std::string described = expect_said.substr(0, expect_said.find("; see "));

  const Outcome outcome = Compare("run.png desktop.png --diff d.png");
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, "run.png is not desktop.png: " + described + "; see d.png\n");
  EXPECT_TRUE(Read(dir_.path() / "d.png").indices == Read(dir_.path() / "desktop.diff.png").indices);

  const Outcome scaled = Compare("run2.png desktop2.png");
  EXPECT_EQ(scaled.status, 3);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // details after it are left open.
  EXPECT_EQ(scaled.out.rfind("run2.png is not desktop2.png: ", 0), 0u) << scaled.out;
  // Both sizes are usable by themselves, so a mismatch counts as a difference (3), not as an
  // unusable picture (2).
  const Outcome sizes = Compare("run2.png desktop.png");
  EXPECT_EQ(sizes.status, 3);
  EXPECT_EQ(sizes.out, "run2.png is not desktop.png: it is 1280x960, not 640x480\n");
}

// An RGB picture with one pixel that is none of the desktop's colours.
void WriteOddColour(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, 640, 480, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(640 * 3, 0);
  for (int y = 0; y < 480; ++y) {
    // The row buffer is reused, so the byte has to return to 0 after row 7. Only (0, 7) becomes
    // #120000, the colour and place the error message must name.
    row[0] = y == 7 ? 0x12 : 0;
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST_F(CompareCommandTest, APictureThatCannotBeUsedIsOneLineAnd2) {
  dir_.Write("notes.txt", "not a picture\n");
  std::vector<std::uint8_t> small(320 * 200, 1);
  std::string error;
  ASSERT_TRUE(host::WriteIndexedPng(dir_.path() / "small.png", small.data(), 320, 200, error));
  WriteOddColour(dir_.path() / "odd.png");
  const std::string sizes = "not 640x480 times 1 to 8 (the sizes of shots)";
  // The first five cases fail on files, the last four on the arguments. No a.png or b.png is ever
  // made, so those messages also show that arguments are checked before pictures are opened.
  const struct {
    std::string args, err;
  } cases[] = {
      {"missing.png desktop.png", "cannot compare missing.png: No such file or directory"},
      {"desktop.png notes.txt", "cannot compare notes.txt: not a PNG file"},
      {"small.png desktop.png", "cannot compare small.png: is 320x200, " + sizes},
      {"desktop.png odd.png",
       "cannot compare odd.png: holds the colour #120000 at (0, 7), not one of the desktop's 16"},
      {"run.png desktop.png --diff notes.txt",
       "cannot write notes.txt: it is a file that is not a PNG picture; a shot replaces only an "
       "earlier shot"},
      {"desktop.png", "--compare needs two pictures, A.png B.png; try desk16 --help"},
      {"a.png b.png c.png", "unexpected argument 'c.png'; try desk16 --help"},
      {"a.png b.png --diff", "--diff needs a file name (OUT.png); try desk16 --help"},
      {"a.png b.png --scale 2", "--scale does not go with --compare; try desk16 --help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome outcome = Compare(c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "desk16: " + c.err + "\n");
    EXPECT_EQ(outcome.out, "");
  }
  // The refused --diff must have left the file as it was.
  EXPECT_EQ(Text("notes.txt"), "not a picture\n");
}

}  // namespace
