// Where screenshots go: the user-dirs.dirs line read by its own rule, and the order in which the
// places are tried (the environment, user-dirs.dirs, ~/Pictures, home, the start directory).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/files/pictures_dir.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(UserDirTest, TheLineIsReadByTheFilesOwnRule) {
  struct Case {
    const char* text;
    std::optional<fs::path> dir;
  };
  const std::vector<Case> cases = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", fs::path("/home/u/Bilder")},
      {"# a comment\n  XDG_PICTURES_DIR=\"/srv/shots\"  \r\n", fs::path("/srv/shots")},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_PICTURES_DIR=\"$HOME/Fotos\"", fs::path("/home/u/Fotos")},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", fs::path("/home/u/My \"Shots\"")},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", fs::path("/home/u/")},  // none of its own: home
      {"XDG_PICTURES_DIRS=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/Bilder\n", std::nullopt},         // not quoted
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\n", std::nullopt},       // not closed
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\" x\n", std::nullopt},   // more after it
      {"XDG_PICTURES_DIR=\"$HOMER/Bilder\"\n", std::nullopt},    // not $HOME
      {"XDG_PICTURES_DIR=\"Bilder\"\n", std::nullopt},           // relative
      {"# XDG_PICTURES_DIR=\"/x\"\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::UserDir(c.text, "XDG_PICTURES_DIR", "/home/u"), c.dir) << c.text;
  }
  EXPECT_EQ(host::UserDir("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "XDG_PICTURES_DIR", ""),
            std::nullopt);
}

// The environment of each case is set afresh in a scratch home; what the test found there is put
// back at the end.
class PicturesDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    home_ = dir_.path() / "home";
    fs::create_directories(home_ / ".config");
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  fs::path Found() const { return host::PicturesDirectory(dir_.path() / "started-in"); }

  static constexpr std::array<const char*, 3> kNames = {"HOME", "XDG_CONFIG_HOME",
                                                        "XDG_PICTURES_DIR"};
  std::vector<std::optional<std::string>> saved_;
  ScratchDir dir_;
  fs::path home_;
};

TEST_F(PicturesDirectoryTest, EachPlaceIsTriedInTurnAndOnlyADirectoryCounts) {
  EXPECT_EQ(Found(), home_);
  fs::create_directories(home_ / "Pictures");
  EXPECT_EQ(Found(), home_ / "Pictures");
  dir_.Write("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(Found(), home_ / "Pictures");  // Bilder is not there yet
  fs::create_directories(home_ / "Bilder");
  EXPECT_EQ(Found(), home_ / "Bilder");
  // XDG_CONFIG_HOME names where the file is.
  fs::create_directories(dir_.path() / "config");
  setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
  EXPECT_EQ(Found(), home_ / "Pictures");
  dir_.Write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + dir_.path().string() + "\"\n");
  EXPECT_EQ(Found(), dir_.path());
  // The variable itself comes first, when it names a directory.
  setenv("XDG_PICTURES_DIR", (home_ / "none").c_str(), 1);
  EXPECT_EQ(Found(), dir_.path());
  setenv("XDG_PICTURES_DIR", (home_ / "Bilder").c_str(), 1);
  EXPECT_EQ(Found(), home_ / "Bilder");
  // With no home at all, the directory desk16 was started in.
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(Found(), dir_.path() / "started-in");
}

// A FIFO in the file's place is not waited on: the next place is used at once.
TEST_F(PicturesDirectoryTest, AFifoAsTheFileIsPassedOver) {
  fs::create_directories(home_ / "Pictures");
  ASSERT_EQ(mkfifo((home_ / ".config" / "user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(Found(), home_ / "Pictures");
}

}  // namespace
