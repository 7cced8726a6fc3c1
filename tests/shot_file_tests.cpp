// Where a shot may be written, and that it lands whole or not at all: a new name or an earlier PNG
// is written; any other file, a link, a FIFO, a device or a directory is refused and left as it
// was; a write that fails half way (a file size limit) leaves the earlier picture untouched and
// no temporary file behind; and a relative shot whose start directory is gone fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/shots/png.h"
#include "host/files/shot_file.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kRefusal = "; a shot replaces only an earlier shot";

TEST(ShotFile, OnlyANewNameOrAnEarlierPngIsWritten) {
  ScratchDir dir;
  const std::vector<std::uint8_t> pixels(4, 3);
  std::string error;
  ASSERT_TRUE(host::WriteIndexedPng("earlier.png", pixels.data(), 2, 2, error)) << error;
  const std::string png = FileBytes("earlier.png");
  dir.Write("notes.txt", "keep me\n");
  dir.Write("empty", "");
  fs::create_symlink("earlier.png", "link.png");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_directory("folder");
  fs::create_symlink("/dev/null", "device");

  struct Case {
    const char* name;
    bool written;
    std::string error;
  };
  const Case cases[] = {
      {"new.png", true, ""},
      {"earlier.png", true, ""},
      {"notes.txt", false, "it is a file that is not a PNG picture" + kRefusal},
      {"empty", false, "it is a file that is not a PNG picture" + kRefusal},
      {"link.png", false, "it is a symbolic link" + kRefusal},
      {"fifo", false, "it is not a regular file" + kRefusal},  // and no wait for a reader
      {"/dev/null", false, "it is not a regular file" + kRefusal},
      {"folder", false, "Is a directory"},
      {"no/such/dir/a.png", false, "No such file or directory"},
  };
  const std::vector<std::uint8_t> other(4, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_EQ(host::WriteIndexedPng(c.name, other.data(), 2, 2, error), c.written);
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(FileBytes("notes.txt"), "keep me\n");
  EXPECT_EQ(FileBytes("empty"), "");
  EXPECT_TRUE(fs::is_symlink("link.png"));
  EXPECT_NE(FileBytes("earlier.png"), png);
  EXPECT_EQ(FileBytes("earlier.png"), FileBytes("new.png"));
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"device", "earlier.png", "empty", "fifo",
                                                         "folder", "link.png", "new.png",
                                                         "notes.txt"}));
}

// The replaced picture keeps its permissions, as a file rewritten in place would.
TEST(ShotFile, AReplacedShotKeepsItsPermissions) {
  ScratchDir dir;
  const std::vector<std::uint8_t> pixels(4, 3);
  std::string error;
  ASSERT_TRUE(host::WriteIndexedPng("a.png", pixels.data(), 2, 2, error)) << error;
  fs::permissions("a.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(host::WriteIndexedPng("a.png", pixels.data(), 2, 2, error)) << error;
  EXPECT_EQ(fs::status("a.png").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

class ShotRunTest : public HeadlessRunTest {
 protected:
  // desk16 itself, run by the shell from `dir` (the scratch directory when empty) as `prefix`
  // says; its standard error is kept in `err_`.
  int Desk16(const std::string& prefix, const std::string& args) {
    const std::string command = prefix + "'" + DESK16_BINARY + "' " + args + " 2>'" +
                                (dir_.path() / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    err_ = FileBytes(dir_.path() / "err.txt");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string err_;
};

// A shot that would replace another kind of file ends the run with status 2, as any other shot
// that cannot be written, and the lines after it are not run.
TEST_F(ShotRunTest, AShotOverAFileThatIsNotAPictureEndsTheRunWith2) {
  dir_.Write("notes.txt", "keep me\n");
  EXPECT_EQ(Run("shot notes.txt\nshot after.png\n"), 2);
  EXPECT_EQ(errors_, "desk16: cannot write notes.txt: it is a file that is not a PNG picture" +
                         kRefusal + "\n");
  EXPECT_EQ(FileBytes(dir_.path() / "notes.txt"), "keep me\n");
  EXPECT_FALSE(HasShot("after.png"));
}

// Past a file size limit the write fails with "File too large" instead of the signal killing the
// program; the earlier shot is as it was and the half-written one is gone.
TEST_F(ShotRunTest, AShotCutShortByAFileSizeLimitLeavesTheEarlierOne) {
  ASSERT_EQ(Run("shot start.png\n"), 0) << errors_;
  const std::string earlier = FileBytes(dir_.path() / "start.png");
  dir_.Write("s.script", "click 20 467\nwait 50\nshot start.png\n");
  const std::vector<std::string> before = NamesIn(dir_.path());
  EXPECT_EQ(Desk16("ulimit -f 2; ", "--headless --data '" + dir_.path().string() + "' s.script"),
            2);
  EXPECT_EQ(err_, "desk16: cannot write start.png: File too large\n");
  EXPECT_EQ(FileBytes(dir_.path() / "start.png"), earlier);
  std::vector<std::string> after = NamesIn(dir_.path());
  std::erase(after, "err.txt");
  EXPECT_EQ(after, before);
}

// With the directory it was started in removed, a relative shot fails instead of landing in the
// data directory; a shot named by its full path is still written.
TEST_F(ShotRunTest, ARelativeShotWhoseStartDirectoryIsGoneFails) {
  dir_.Write("s.script", "shot " + (dir_.path() / "whole.png").string() + "\nshot a.png\n");
  const std::string data = std::string(DESK16_SOURCE_DIR) + "/data";
  EXPECT_EQ(Desk16("mkdir gone && cd gone && rmdir ../gone && ",
                   "--headless --data '" + data + "' '" + (dir_.path() / "s.script").string() +
                       "'"),
            2);
  EXPECT_EQ(err_, "desk16: cannot write a.png: the directory desk16 was started in is gone\n");
  EXPECT_TRUE(HasShot("whole.png"));
  EXPECT_FALSE(fs::exists(fs::path(data) / "a.png"));
}

}  // namespace
