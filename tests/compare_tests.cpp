// Shots at a size (`shot FILE scale N`).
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

struct Picture {
  std::vector<std::uint8_t> indices;
  int w = 0, h = 0;
};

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
  ASSERT_EQ(plain.w, 640);
  ASSERT_EQ(big.w, 3 * 640);
  ASSERT_EQ(big.h, 3 * 480);
  long off = 0;
  for (int y = 0; y < big.h; ++y) {
    for (int x = 0; x < big.w; ++x) {
      off += big.indices[static_cast<std::size_t>(y) * big.w + x] !=
             plain.indices[static_cast<std::size_t>(y / 3) * 640 + x / 3];
    }
  }
  EXPECT_EQ(off, 0);
  EXPECT_TRUE(Read(dir_.path() / "one.png").indices != plain.indices) << "one.png has no pointer";
}

}  // namespace
