// The data directory found from where desk16 is, with no --data: an installed prefix (bin/ and
// share/desk16/) anywhere, the build tree's link to the checkout's data/, and the one line when
// neither is there. The program is run as a copy in a scratch prefix.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/files/data_dir.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(DataDirTest, CandidatesAreTheInstalledShareThenTheBuildTreeLink) {
  EXPECT_EQ(host::DataDirCandidates("/opt/d16/bin/desk16"),
            (std::vector<fs::path>{"/opt/d16/share/desk16", "/opt/d16/bin/desk16-data"}));
  EXPECT_EQ(host::DataDirCandidates("/desk16"),
            (std::vector<fs::path>{"/share/desk16", "/desk16-data"}));
  EXPECT_TRUE(host::DataDirCandidates("").empty());
  EXPECT_EQ(host::TriedList({"/a", "/b"}), "tried /a and /b");
  EXPECT_EQ(host::TriedList({"/a", "/b", "/c"}), "tried /a, /b and /c");
}

class DataDirRunTest : public ::testing::Test {
 protected:
  struct Outcome {
    int status;
    std::string err;
  };

  // A prefix holding a copy of desk16 in bin/, and in share/desk16/ the icon files but `without`.
  fs::path Prefix(const std::string& name, bool with_share, const std::string& without = "") {
    fs::path prefix = dir_.path() / name;
    fs::create_directories(prefix / "bin");
    fs::copy_file(DESK16_BINARY, prefix / "bin" / "desk16");
    if (with_share) {
      fs::create_directories(prefix / "share" / "desk16");
      for (const auto& entry : fs::directory_iterator(fs::path(DESK16_SOURCE_DIR) / "data")) {
        if (entry.path().extension() != ".ico" || entry.path().filename() == without) continue;
        fs::copy_file(entry.path(), prefix / "share" / "desk16" / entry.path().filename());
      }
    }
    return prefix;
  }

  static std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

  // Runs the shell command `program args` in the scratch directory's subdirectory `elsewhere/`.
  Outcome Desk16(const std::string& program, const std::string& args) {
    fs::create_directories(dir_.path() / "elsewhere");
    std::string command =
        "cd " + Quoted(dir_.path() / "elsewhere") + " && " + program + " " + args + " 2>../err.txt";
    int raw = std::system(command.c_str());
    std::ifstream in(dir_.path() / "err.txt", std::ios::binary);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
  }

  void SetUp() override {
    dir_.Write("tour.script",
               "wait 10\nshot ../expected.png\nclick 20 467\nwait 50\nshot ../run.png pointer\n");
    // The same steps with the checkout's data named: what every run below must show.
    Outcome named =
        Desk16(Quoted(DESK16_BINARY),
               "--headless --data '" + std::string(DESK16_SOURCE_DIR) + "/data' ../tour.script");
    ASSERT_EQ(named.status, 0) << named.err;
    fs::rename(dir_.path() / "expected.png", dir_.path() / "named.png");
    fs::rename(dir_.path() / "run.png", dir_.path() / "named-run.png");
  }

  void ExpectTheSameShots() {
    EXPECT_EQ(ReadShot(dir_.path() / "expected.png"), ReadShot(dir_.path() / "named.png"));
    EXPECT_EQ(ReadShot(dir_.path() / "run.png"), ReadShot(dir_.path() / "named-run.png"));
  }

  ScratchDir dir_;
};

TEST_F(DataDirRunTest, AnInstalledPrefixFindsItsShareEvenWhenMoved) {
  fs::path prefix = Prefix("usr", true);
  Outcome outcome = Desk16(Quoted(prefix / "bin" / "desk16"), "--headless ../tour.script");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ExpectTheSameShots();

  fs::rename(prefix, dir_.path() / "moved");
  outcome = Desk16(Quoted(dir_.path() / "moved" / "bin" / "desk16"), "--headless ../tour.script");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ExpectTheSameShots();
}

TEST_F(DataDirRunTest, StartedThroughALinkOrByNameItFindsTheRealPrefix) {
  fs::path prefix = Prefix("opt", true);
  fs::create_directories(dir_.path() / "links");
  fs::create_symlink(prefix / "bin" / "desk16", dir_.path() / "links" / "desk16");
  Outcome outcome = Desk16("env PATH=../links:/usr/bin:/bin desk16", "--headless ../tour.script");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ExpectTheSameShots();
}

TEST_F(DataDirRunTest, TheBuildTreeUsesTheCheckoutsData) {
  Outcome outcome = Desk16(Quoted(DESK16_BINARY), "--headless ../tour.script");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ExpectTheSameShots();
}

TEST_F(DataDirRunTest, WithNoDataDirectoryOneLineNamesTheDirectoriesTried) {
  fs::path prefix = Prefix("bare", false);
  Outcome outcome = Desk16(Quoted(prefix / "bin" / "desk16"), "--headless ../tour.script");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "desk16: no data directory (tried " + (prefix / "share/desk16").string() +
                             " and " + (prefix / "bin/desk16-data").string() +
                             "); name one with --data DIR\n");
  EXPECT_FALSE(fs::exists(dir_.path() / "expected.png"));
  // The window is refused the same way, before it opens.
  // (with no display, a window that got as far as opening would end with status 1 instead).
  outcome = Desk16("env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(prefix / "bin" / "desk16"), "");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err.rfind("desk16: no data directory (tried ", 0), 0u) << outcome.err;
}

TEST_F(DataDirRunTest, AFoundDirectoryMissingAnIconFileIsTheErrorReport) {
  fs::path prefix = Prefix("partial", true, "run.ico");
  Outcome outcome = Desk16(Quoted(prefix / "bin" / "desk16"), "--headless ../tour.script");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err.rfind("desk16: File not found: run.ico", 0), 0u) << outcome.err;
  // --data wins over the directory found.
  outcome =
      Desk16(Quoted(prefix / "bin" / "desk16"),
             "--headless --data '" + std::string(DESK16_SOURCE_DIR) + "/data' ../tour.script");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ExpectTheSameShots();
}

}  // namespace
