// How every written file is kept (host/files/kept_file.h): nothing of an earlier file is touched
// before the new one takes its name; a name is replaced only when it holds an earlier file of the
// same kind; two writers of one name leave one whole file and the other is told; what a dead run
// left beside a name is removed by the next run that writes there; and a run that fails its
// start-up checks leaves the earlier transcript as it was.
#include "host/files/kept_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/files/pictures_dir.h"
#include "host/files/system_files.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const host::FileKind kNotes = {"# notes\n", "a notes file", "notes replace only notes", true};

// A process id that is surely no longer in use: a child's, once it has ended.
long DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(KeptFile, TheEarlierFileStandsUntilTheNewOneIsKept) {
  ScratchDir dir;
  dir.Write("n.txt", "# notes\nearlier\n");
  host::KeptFile file;
  std::string error;
  ASSERT_TRUE(file.Open("n.txt", kNotes, error)) << error;
  ASSERT_TRUE(file.Append("# notes\nnew\n", "", error)) << error;
  EXPECT_EQ(FileBytes("n.txt"), "# notes\nearlier\n");
  ASSERT_TRUE(file.Keep(error)) << error;
  EXPECT_EQ(FileBytes("n.txt"), "# notes\nnew\n");
  ASSERT_TRUE(file.Append("more\n", "", error)) << error;
  EXPECT_EQ(FileBytes("n.txt"), "# notes\nnew\nmore\n");
  EXPECT_TRUE(file.Close(error)) << error;
  // A file never kept is removed, and the earlier one stays.
  host::KeptFile dropped;
  ASSERT_TRUE(dropped.Open("n.txt", kNotes, error)) << error;
  ASSERT_TRUE(dropped.Append("# notes\nlost\n", "", error)) << error;
  EXPECT_TRUE(dropped.Close(error));
  EXPECT_EQ(FileBytes("n.txt"), "# notes\nnew\nmore\n");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"n.txt"});
}

TEST(KeptFile, OnlyANewNameOrAnEarlierFileOfTheKindIsReplaced) {
  ScratchDir dir;
  dir.Write("other.txt", "keep me\n");
  dir.Write("empty.txt", "");
  dir.Write("target", "# notes\nsomeone's\n");
  fs::create_symlink("target", "link.txt");
  fs::create_symlink("nowhere", "dangling.txt");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_directory("folder");
  const struct {
    const char* name;
    std::string error;
  } cases[] = {
      {"new.txt", ""},
      {"empty.txt", ""},
      {"target", ""},
      {"other.txt", "it is a file that is not a notes file; notes replace only notes"},
      {"link.txt", "it is a symbolic link; notes replace only notes"},
      {"dangling.txt", "it is a symbolic link; notes replace only notes"},
      {"fifo", "it is not a regular file; notes replace only notes"},
      {"/dev/null", "it is not a regular file; notes replace only notes"},
      {"folder", "Is a directory"},
      {"no/such/dir/n.txt", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::KeptFile file;
    std::string error;
    EXPECT_EQ(file.Open(c.name, kNotes, error), c.error.empty());
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(FileBytes("other.txt"), "keep me\n");
  EXPECT_EQ(FileBytes("target"), "# notes\nsomeone's\n");
  EXPECT_FALSE(fs::exists("nowhere"));
}

// The second writer's file takes the name; the first is told its own was put aside as it closes.
// A file that is to take only a free name does not take one that was filled meanwhile.
TEST(KeptFile, TwoWritersOfOneNameLeaveOneWholeFile) {
  ScratchDir dir;
  host::KeptFile first, second;
  std::string error;
  ASSERT_TRUE(first.Open("n.txt", kNotes, error) && first.Append("# notes\none\n", "", error));
  ASSERT_TRUE(second.Open("n.txt", kNotes, error) && second.Append("# notes\ntwo\n", "", error));
  ASSERT_TRUE(first.Keep(error) && second.Keep(error)) << error;
  EXPECT_TRUE(first.Append("one more\n", "", error));
  EXPECT_FALSE(first.Close(error));
  EXPECT_EQ(error, "another program put its own file in its place while this one was written");
  EXPECT_TRUE(second.Close(error)) << error;
  EXPECT_EQ(FileBytes("n.txt"), "# notes\ntwo\n");

  host::KeptFile capture;
  ASSERT_TRUE(capture.Open("free.txt", kNotes, error, true) &&
              capture.Append("# notes\n", "", error));
  dir.Write("free.txt", "# notes\ntaken meanwhile\n");
  EXPECT_FALSE(capture.Keep(error));
  EXPECT_EQ(error, "File exists");
  capture.Close(error);
  EXPECT_EQ(FileBytes("free.txt"), "# notes\ntaken meanwhile\n");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"free.txt", "n.txt"}));
}

// A link planted under the next screenshot's or film's name, even one that leads nowhere, is
// passed over: the capture takes the next free name and the link is never written through.
TEST(KeptFile, ACaptureNamePassesOverAPlantedLink) {
  ScratchDir dir;
  const auto when = std::chrono::system_clock::from_time_t(1'800'000'000);
  const fs::path first = host::CaptureName(".", ".gif", when);
  fs::create_symlink("/nowhere/film.gif", first);
  const fs::path next = host::CaptureName(".", ".gif", when);
  EXPECT_EQ(next.filename().string(), first.stem().string() + "-2.gif");
  EXPECT_TRUE(fs::is_symlink(first));
}

// What a killed run left beside a name goes with the next file made in that directory; a live
// run's, a link and a name of another shape stay.
TEST(KeptFile, WhatADeadRunLeftIsRemovedByTheNextThatWritesThere) {
  ScratchDir dir;
  fs::create_directory("d");
  const std::string dead = std::to_string(DeadPid());
  const std::string alive = std::to_string(getppid());
  dir.Write("d/.shot.png." + dead + "-0.tmp", "half a shot");
  dir.Write("d/.t.txt." + dead + "-12.tmp", "half a transcript");
  dir.Write("d/.t.txt." + alive + "-3.tmp", "being written");
  dir.Write("d/.t.txt.tmp", "not one of ours");
  fs::create_symlink("/etc/passwd", "d/.x." + dead + "-1.tmp");
  host::KeptFile file;
  std::string error;
  ASSERT_TRUE(file.Open("d/n.txt", kNotes, error)) << error;
  file.Close(error);
  EXPECT_EQ(NamesIn("d"), (std::vector<std::string>{".t.txt." + alive + "-3.tmp", ".t.txt.tmp",
                                                  ".x." + dead + "-1.tmp"}));
}

// A run that fails its start-up checks (a data directory that is not there, an expected screen
// that is missing, no display for the window) leaves the earlier transcript and recording byte
// for byte, and nothing beside them.
TEST(KeptFile, ARunThatCannotStartLeavesTheEarlierTranscript) {
  ScratchDir dir;
  const std::string earlier = "# desk16 transcript\nDesk16 desktop.\n";
  dir.Write("s.script", "wait 10\nexpect missing.png\n");
  const std::string data = std::string(DESK16_SOURCE_DIR) + "/data";
  for (const std::string& args : {std::string("--data /nonexistent"), "--data '" + data + "'"}) {
    SCOPED_TRACE(args);
    dir.Write("t.txt", earlier);
    const std::string command = "'" + std::string(DESK16_BINARY) + "' --headless " + args +
                                " --transcript t.txt s.script 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(FileBytes("t.txt"), earlier);
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"s.script", "t.txt"}));
  }
  const std::string recording = "# desk16 recording\nwait 5\n";
  dir.Write("r.rec", recording);
  const std::string window = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                             std::string(DESK16_BINARY) + "' --data '" + data +
                             "' --record r.rec --transcript t.txt 2>/dev/null";
  const int raw = std::system(window.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  EXPECT_EQ(FileBytes("r.rec"), recording);
  EXPECT_EQ(FileBytes("t.txt"), earlier);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"r.rec", "s.script", "t.txt"}));
}

}  // namespace
