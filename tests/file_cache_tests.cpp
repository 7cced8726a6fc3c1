#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// A time well before now, so that a file given it counts as settled on disk.
const fs::file_time_type kLongAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);

void WriteFile(const fs::path& file, const std::string& contents) {
  std::ofstream(file, std::ios::binary) << contents;
}

class FileCacheTest : public MachineTest {
 protected:
  platform::Files& files() { return platform::TheMachine().files(); }

  // Writes the file and dates it an hour back, as an icon file that has stood for a while.
  void WriteSettled(const std::string& name, const std::string& contents) {
    dir_.Write(name, contents);
    fs::last_write_time(dir_.path() / name, kLongAgo);
  }

  // Opens the file on channel 1, reads `count` numbers and closes it.
  std::vector<int> ReadOnce(const std::string& name, int count) {
    files().Open(name, 1);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(files().Read(1));
    files().Close(1);
    return values;
  }

  ScratchDir dir_;
};

TEST_F(FileCacheTest, AnUnchangedFileIsReadFromTheDiskOnce) {
  WriteSettled("a.ico", "3,1,4\r\n");
  for (int i = 0; i < 100; ++i) ASSERT_EQ(ReadOnce("a.ico", 3), (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(files().opens(), 100u);
  EXPECT_EQ(files().disk_reads(), 1u);
  // Each name is kept on its own, and on either channel.
  WriteSettled("b.ico", "7");
  files().Open("b.ico", 2);
  EXPECT_EQ(files().Read(2), 7);
  files().Close(2);
  EXPECT_EQ(ReadOnce("a.ico", 1), std::vector<int>{3});
  EXPECT_EQ(ReadOnce("b.ico", 1), std::vector<int>{7});
  EXPECT_EQ(files().disk_reads(), 2u);
}

// The openings of a kept file share the items read from it: one opening may be ahead of the
// other, on either channel, and each reads the file from its start, the failure at its end
// included, whichever opening met it first.
TEST_F(FileCacheTest, OpeningsOfAKeptFileReadTheSameItemsAndTheSameFailure) {
  WriteSettled("a.ico", "5, 12.5\r\n-7 &H1F,,9\r\n40000");
  const std::vector<int> items = {5, 12, -7, 31, 0, 9};
  files().Open("a.ico", 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(files().Read(1), items[i]);
  files().Open("a.ico", 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(files().Read(2), items[i]) << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(files().Read(1), items[i]) << i;
  EXPECT_EQ(files().disk_reads(), 1u);
  // The seventh item is out of range: the opening that gets there second fails as the first did.
  for (const int channel : {2, 1}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(EndStatus([&] { files().Read(channel); }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "desk16: Overflow: a.ico\n") << channel;
  }
  files().Close(1);
  files().Close(2);
  EXPECT_EQ(ReadOnce("a.ico", 6), items);
  EXPECT_EQ(files().disk_reads(), 1u);
}

// Every way of changing the file between two openings: the second opening reads what is on disk
// now. Same-size rewrites dated back to the old time are what a coarse file system clock gives.
TEST_F(FileCacheTest, AFileChangedOnDiskIsReadAfresh) {
  struct Change {
    const char* what;
    void (*apply)(const fs::path& file);
    std::vector<int> now;
  };
  const Change changes[] = {
      {"rewritten longer",
       [](const fs::path& file) {
         WriteFile(file, "5,6,7,8");
         fs::last_write_time(file, kLongAgo);
       },
       {5, 6, 7}},
      {"rewritten with the same size and date",
       [](const fs::path& file) {
         WriteFile(file, "9,8,7");
         fs::last_write_time(file, kLongAgo);
       },
       {9, 8, 7}},
      {"rewritten just now", [](const fs::path& file) { WriteFile(file, "2,2,2"); }, {2, 2, 2}},
      {"replaced by another file of the same size and date",
       [](const fs::path& file) {
         const fs::path other = file.parent_path() / "other";
         WriteFile(other, "4,4,4");
         fs::last_write_time(other, kLongAgo);
         fs::rename(other, file);
       },
       {4, 4, 4}},
  };
  for (const Change& change : changes) {
    files().Reset();
    WriteSettled("a.ico", "1,2,3");
    ASSERT_EQ(ReadOnce("a.ico", 3), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(ReadOnce("a.ico", 3), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(files().disk_reads(), 1u) << change.what;
    change.apply(dir_.path() / "a.ico");
    EXPECT_EQ(ReadOnce("a.ico", 3), change.now) << change.what;
    EXPECT_EQ(files().disk_reads(), 2u) << change.what;
  }
}

TEST_F(FileCacheTest, AFileWrittenMomentsAgoIsReadAtEveryOpening) {
  dir_.Write("fresh.ico", "1");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadOnce("fresh.ico", 1), std::vector<int>{1});
  EXPECT_EQ(files().disk_reads(), 3u);
}

TEST_F(FileCacheTest, AKeptFileThatGoesAwayIsNotFound) {
  WriteSettled("a.ico", "1");
  ReadOnce("a.ico", 1);
  fs::remove(dir_.path() / "a.ico");
  testing::internal::CaptureStderr();
  EXPECT_EQ(EndStatus([&] { files().Open("a.ico", 1); }), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "desk16: File not found: a.ico\n");
}

// Holding the left button on Control Panel redraws its window, icon and all, on every pass: the
// icon file is opened twice a pass, and read from the disk only once in the whole run.
class ControlPanelFilesTest : public HeadlessRunTest {};

TEST_F(ControlPanelFilesTest, HoldingControlPanelReadsEachIconFileOnce) {
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    fs::last_write_time(entry.path(), kLongAgo);
  }
  ASSERT_EQ(
      Run("wait 10\nmove 200 467\npress left\nwait 500\nrelease left\nwait 20\nshot held.png\n"), 0)
      << errors_;
  const platform::Files& files = platform::TheMachine().files();
  EXPECT_GT(files.opens(), 500u);
  std::size_t icon_files = 0;
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    icon_files += entry.path().extension() == ".ico";
  }
  EXPECT_EQ(files.disk_reads(), icon_files);
}

}  // namespace
