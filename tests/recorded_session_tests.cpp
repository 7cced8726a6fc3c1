// The recorded regression test (tests/recorded/): a session worked in a real window, replayed
// headless, where every screenshot the window took must come out the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/script/headless_host.h"
#include "tests/support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(HeadlessRunTest, TheRecordedSessionReplaysAsTheWindowShowedIt) {
  const fs::path recorded = fs::path(DESK16_SOURCE_DIR) / "tests" / "recorded";
  std::ifstream in(recorded / "session.script", std::ios::binary);
  const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(script.rfind("# desk16 recording", 0), 0u);
  std::size_t expects = 0;
  for (std::size_t at = script.find("\nexpect "); at != std::string::npos;
       at = script.find("\nexpect ", at + 1)) {
    ++expects;
  }
  ASSERT_GE(expects, 10u) << "the recording has lost its expect lines";
  // Replayed in the scratch directory, with copies of the pictures, so that a mismatch writes
  // its .actual and .diff pictures there and not into the checkout.
  for (const auto& entry : fs::directory_iterator(recorded)) {
    if (entry.path().extension() == ".png") {
      fs::copy_file(entry.path(), dir_.path() / entry.path().filename());
    }
  }
  EXPECT_EQ(Run(script), 0) << errors_;
  EXPECT_EQ(errors_, "");
}

}  // namespace
