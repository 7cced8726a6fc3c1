// Faults of the system around the program, injected into the real desk16 with a preloaded shim
// (tests/fault_shim/): each read the program makes is made to fail with EIO in turn, and each
// write with ENOSPC (a full disk) and EFBIG (a file too large), one run per call. Whichever call
// fails, the run must end with status 0, 1 or 2, never by a signal; say at most one line, one
// of the documented ones; and leave the earlier shot as it was unless the new one is whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/headless_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int status = -1;   // the exit status, or -1 when a signal ended the run
  std::string err;   // its standard error
};

class FaultInjectionTest : public HeadlessRunTest {
 protected:
  // The script replaces an earlier shot twice and writes a new one; its lines are read from a
  // file, so that reading the script can fail too.
  void SetUp() override {
    HeadlessRunTest::SetUp();
    dir_.Write("s.script",
               "shot keep.png\nclick 20 467\nwait 50\ntype ab\nshot keep.png\nshot new.png pointer\n");
    ASSERT_EQ(HeadlessRunTest::Run("click 300 100\nwait 5\nshot earlier.png\n"), 0) << errors_;
    earlier_ = Bytes(dir_.path() / "earlier.png");
    Restore();
    const Outcome clean = Desk16("DESK16_FAULT_COUNT_TO=counts.txt");
    ASSERT_EQ(clean.status, 0) << clean.err;
    whole_keep_ = Shot("keep.png");
    whole_new_ = Shot("new.png");
    std::ifstream counts(dir_.path() / "counts.txt");
    std::string word;
    counts >> word >> reads_ >> word >> writes_;
    ASSERT_GT(reads_, 5) << "the icon files and the script are read";
    ASSERT_GE(writes_, 3) << "each shot is written";
  }

  // The scratch directory as it is before each run: the earlier shot, no new one.
  void Restore() {
    dir_.Write("keep.png", earlier_);
    fs::remove(dir_.path() / "new.png");
  }

  Outcome Desk16(const std::string& environment) {
    const std::string command = "env LD_PRELOAD='" + std::string(DESK16_FAULT_SHIM) +
                                "' ASAN_OPTIONS=verify_asan_link_order=0 " + environment + " '" +
                                DESK16_BINARY + "' --headless --data . s.script 2>err.txt";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Bytes(dir_.path() / "err.txt")};
  }

  void ExpectWhole(const std::string& name) {
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(ReadIndexedPng(dir_.path() / name, pixels, w, h, error)) << name << error;
    EXPECT_TRUE(w == 640 && h == 480) << name;
  }

  // Every name in the scratch directory is one the test or the script made: no temporary file
  // of a shot is left behind.
  void ExpectNothingLeftBehind() {
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename();
      EXPECT_TRUE(name.ends_with(".ico") || name.ends_with(".png") || name.ends_with(".txt") ||
                  name == "s.script")
          << name;
      EXPECT_NE(name.front(), '.') << name;
    }
  }

  void InjectEach(const char* call, long calls, int error, const std::string& message) {
    const std::regex documented(
        "desk16: (Device I/O error: [a-zA-Z0-9]+\\.ico"
        "|cannot read s\\.script: " + message +
        "|cannot write (keep|new)\\.png: " + message + ")\n");
    for (long n = 1; n <= calls + 1; ++n) {
      SCOPED_TRACE(std::string(call) + " number " + std::to_string(n) + " fails with " +
                   std::strerror(error));
      Restore();
      const Outcome run = Desk16("DESK16_FAULT_CALL=" + std::string(call) + " DESK16_FAULT_AT=" +
                             std::to_string(n) + " DESK16_FAULT_ERRNO=" + std::to_string(error));
      ASSERT_NE(run.status, -1) << "ended by a signal; it said: " << run.err;
      EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 2) << run.status;
      if (run.status == 0) {
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Shot("keep.png"), whole_keep_);
        EXPECT_EQ(Shot("new.png"), whole_new_);
      } else {
        EXPECT_TRUE(std::regex_match(run.err, documented)) << run.err;
        // A shot taken before the fault (of the error report, perhaps) is whole.
        if (Bytes(dir_.path() / "keep.png") != earlier_) ExpectWhole("keep.png");
        if (HasShot("new.png")) ExpectWhole("new.png");
      }
      ExpectNothingLeftBehind();
    }
  }

  std::string earlier_;
  Screen whole_keep_, whole_new_;
  long reads_ = 0, writes_ = 0;
};

TEST_F(FaultInjectionTest, EveryReadThatFailsEndsInAMessage) {
  InjectEach("read", reads_, EIO, "Input/output error");
}

TEST_F(FaultInjectionTest, EveryWriteOnAFullDiskEndsInAMessage) {
  InjectEach("write", writes_, ENOSPC, "No space left on device");
}

TEST_F(FaultInjectionTest, EveryWriteOfAFileTooLargeEndsInAMessage) {
  InjectEach("write", writes_, EFBIG, "File too large");
}

}  // namespace
