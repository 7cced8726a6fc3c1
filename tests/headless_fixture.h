// Test fixture for whole runs of the headless host: a scratch directory holding the shipped icon
// files, a script run in it, and its shots read back as palette indices.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless_host.h"
#include "host/png.h"
#include "tests/machine_fixture.h"

// A shot's 640x480 palette indices (a failed read is a test failure and gives black).
inline std::vector<std::uint8_t> ReadShot(const std::filesystem::path& file) {
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  std::string error;
  EXPECT_TRUE(host::ReadIndexedPng(file, pixels, w, h, error)) << error;
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  pixels.resize(640 * 480);
  return pixels;
}

class HeadlessRunTest : public ::testing::Test {
 protected:
  using Screen = std::vector<std::uint8_t>;

  void SetUp() override {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs::path(DESK16_SOURCE_DIR) / "data")) {
      if (entry.path().extension() == ".ico") {
        fs::copy_file(entry.path(), dir_.path() / entry.path().filename());
      }
    }
  }

  int Run(const std::string& script, const host::HeadlessOptions& options = {}) {
    std::ostringstream err;
    int status = host::RunHeadlessScript(script, err, dir_.path(), options);
    errors_ = err.str();
    return status;
  }

  bool HasShot(const std::string& name) { return std::filesystem::exists(dir_.path() / name); }

  Screen Shot(const std::string& name) { return ReadShot(dir_.path() / name); }

  ScratchDir dir_;
  std::string errors_;
};
