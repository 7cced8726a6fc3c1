/*
 * Moves test screens to and from indexed PNG files, reporting a failed read or write as a test
 * failure that lets the test run on.
 */
#include "tests/support/picture.h"

#include <gtest/gtest.h>

#include "host/shots/png.h"
#include "platform/video.h"

Screen ReadShot(const std::filesystem::path& file) {
  Screen pixels;
  int w = 0, h = 0;
  std::string error;
  EXPECT_TRUE(ReadIndexedPng(file, pixels, w, h, error)) << file.string() << ": " << error;
  EXPECT_EQ(w, platform::kScreenWidth);
  EXPECT_EQ(h, platform::kScreenHeight);
  // The expectations above do not stop the function, so this gives callers a full-size screen even
  // after a failed read.
  pixels.resize(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight);
  return pixels;
}

void WritePicture(const std::filesystem::path& file, const Screen& screen) {
  Screen shown = screen;
  for (std::uint8_t& p : shown) p = p < 16 ? p : 13;
  std::string error;
  EXPECT_TRUE(host::WriteIndexedPng(file, shown.data(), platform::kScreenWidth,
                                    platform::kScreenHeight, error))
      << file.string() << ": " << error;
}
