// The remembered window: its file read and written (what makes no sense is refused with the
// reason), and in a real window, the scale a run ended with is the next run's, unless the
// command line or --forget says otherwise.
#include "host/window/remembered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

TEST(RememberedWindowFile, WhatIsWrittenIsReadBack) {
  ScratchDir dir;
  const fs::path file = dir.path() / "state" / "desk16" / "window";
  const host::RememberedWindow written{2, -40, 30, 1300, 1000, true};
  std::string error;
  ASSERT_TRUE(host::WriteRememberedWindow(file, written, error)) << error;
  std::string problem;
  const auto read = host::ReadRememberedWindow(file, problem);
  ASSERT_TRUE(read) << problem;
  EXPECT_EQ(problem, "");
  EXPECT_EQ(read->scale, 2);
  EXPECT_EQ(read->x, -40);
  EXPECT_EQ(read->y, 30);
  EXPECT_EQ(read->width, 1300);
  EXPECT_EQ(read->height, 1000);
  EXPECT_TRUE(read->fullscreen);
  // No file: nothing, and nothing wrong.
  EXPECT_FALSE(host::ReadRememberedWindow(dir.path() / "none", problem));
  EXPECT_EQ(problem, "");
}

TEST(RememberedWindowFile, WhatMakesNoSenseIsRefusedWithTheReason) {
  ScratchDir dir;
  const std::string good = "scale 2\nplace 10 20\nsize 1280 960\nfullscreen 0\n";
  const std::vector<std::string> nonsense = {
      "",
      "scale 2\n",
      std::string(5000, 'x'),
      "# desk16 window\n",
      "# desk16 window\nscale 9\nplace 10 20\nsize 1280 960\nfullscreen 0\n",
      "# desk16 window\nscale 2\nplace 10\nsize 1280 960\nfullscreen 0\n",
      "# desk16 window\nscale 2\nplace 10 20\nsize 0 960\nfullscreen 0\n",
      "# desk16 window\nscale 2\nplace 10 20\nsize 99999999999 960\nfullscreen 0\n",
      "# desk16 window\nscale 2\nplace 10 20\nsize 1280 960\nfullscreen yes\n",
      "# desk16 window\nscale 2\nscale 3\nplace 10 20\nsize 1280 960\nfullscreen 0\n",
      "# desk16 window\n" + good + "colour 3\n",
      "# desk16 window\nscale 2x\nplace 10 20\nsize 1280 960\nfullscreen 0\n",
      std::string("# desk16 window\nscale \0\n", 23),
  };
  std::string problem;
  for (const std::string& text : nonsense) {
    SCOPED_TRACE(text.substr(0, 60));
    dir.Write("window", text);
    EXPECT_FALSE(host::ReadRememberedWindow(dir.path() / "window", problem));
    EXPECT_NE(problem, "");
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
  dir.Write("window", "# desk16 window\n" + good);
  EXPECT_TRUE(host::ReadRememberedWindow(dir.path() / "window", problem)) << problem;
  // A directory in the file's place cannot be read.
  fs::create_directories(dir.path() / "directory");
  EXPECT_FALSE(host::ReadRememberedWindow(dir.path() / "directory", problem));
  EXPECT_NE(problem.find("cannot read it"), std::string::npos) << problem;
}

TEST(RememberedWindowFile, AFileThatCannotBeWrittenSaysWhy) {
  ScratchDir dir;
  dir.Write("taken", "a file where the directory would be");
  std::string error;
  EXPECT_FALSE(host::WriteRememberedWindow(dir.path() / "taken" / "desk16" / "window",
                                           {1, 0, 0, 640, 480, false}, error));
  EXPECT_NE(error, "");
}

// Started at scale 1 and closed, the next start with no options is at scale 1 (on this display
// the default is 2); --forget, or a file that makes no sense (said in one line), gives the
// default again.
TEST_F(RealWindowTest, TheWindowIsRememberedFromOneRunToTheNext) {
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless("clock 10:30:00.00 06-01-1994\nwait 10\nshot start.png pointer\n",
                        {"start.png"}, shots),
            0);
  const std::vector<std::string> clock = {"--clock", "10:30:00.00 06-01-1994"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), clock.begin(), clock.end());
    return args;
  };
  auto run = [&](const std::vector<std::string>& args, int scale, const std::string& name) {
    StartWindow(with(args), DataDir());
    ASSERT_EQ(WaitForPicture(shots[0], {scale, 0, 0}, name), "");
    std::string error;
    ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
    EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  };
  ASSERT_NO_FATAL_FAILURE(run({"--scale", "1"}, 1, "remembered-first"));
  const fs::path file = dir_.path() / "state" / "desk16" / "window";
  ASSERT_TRUE(fs::exists(file));
  ASSERT_NO_FATAL_FAILURE(run({}, 1, "remembered-again"));
  EXPECT_EQ(Desk16Errors(), "");
  ASSERT_NO_FATAL_FAILURE(run({"--forget"}, 2, "remembered-forgotten"));
  dir_.Write("state/desk16/window", "# desk16 window\nscale 1\nsize lots\n");
  ASSERT_NO_FATAL_FAILURE(run({}, 2, "remembered-nonsense"));
  EXPECT_EQ(Desk16Errors(), "desk16: ignoring the remembered window in " + file.string() +
                                ": it makes no sense at \"size lots\"\n");
}

}  // namespace
}  // namespace window_test
