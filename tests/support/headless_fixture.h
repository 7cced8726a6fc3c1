// Test fixture for whole runs of the headless host: a scratch directory holding the shipped icon
// files, a script run in it, and its shots read back as palette indices.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/script/headless_host.h"
#include "tests/support/first_difference.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/picture.h"

class HeadlessRunTest : public ::testing::Test {
 protected:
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
