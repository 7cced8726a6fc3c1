// The remembered window: its file read and written (what makes no sense is refused with the
// reason), and in a real window, the scale a run ended with is the next run's, unless the
// command line or --forget says otherwise.
#include "host/window/remembered.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

TEST(RememberedWindowFile, WhatIsWrittenIsReadBack) {
  ScratchDir dir;
  const fs::path file = dir.path() / "state" / "desk16" / "window";
  const host::RememberedWindow written{2, -40, 30, 1300, 1000, true, true, 1, {1, 2, 20, 5}, true};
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
  EXPECT_TRUE(read->fill);
  EXPECT_EQ(read->display, 1);
  EXPECT_EQ(read->frame.left, 1);
  EXPECT_EQ(read->frame.right, 2);
  EXPECT_EQ(read->frame.top, 20);
  EXPECT_EQ(read->frame.bottom, 5);
  EXPECT_TRUE(read->maximised);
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
      "# desk16 window\n" + good + "frame 1 1 20\n",
      "# desk16 window\n" + good + "frame 1 1 20 -5\n",
      "# desk16 window\n" + good + "frame 1 1 2000 5\n",
      "# desk16 window\n" + good + "maximised 2\n",
      "# desk16 window\n" + good + "maximised 1\nmaximised 1\n",
  };
  std::string problem;
  for (const std::string& text : nonsense) {
    SCOPED_TRACE(text.substr(0, 60));
    dir.Write("window", text);
    EXPECT_FALSE(host::ReadRememberedWindow(dir.path() / "window", problem));
    EXPECT_NE(problem, "");
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  }
  // A file of an earlier desk16, without the frame and maximised lines, is read as none and no.
  dir.Write("window", "# desk16 window\n" + good);
  const auto earlier = host::ReadRememberedWindow(dir.path() / "window", problem);
  ASSERT_TRUE(earlier) << problem;
  EXPECT_EQ(earlier->frame.top, 0);
  EXPECT_FALSE(earlier->maximised);
  // Lines ended by CR LF, as a file edited on another system has them.
  dir.Write("window", "# desk16 window\r\nscale 2\r\nplace 10 20\r\nsize 1280 960\r\n"
                      "fullscreen 0\r\n");
  const auto crlf = host::ReadRememberedWindow(dir.path() / "window", problem);
  ASSERT_TRUE(crlf) << problem;
  EXPECT_EQ(crlf->width, 1280);
  // A directory in the file's place cannot be read.
  fs::create_directories(dir.path() / "directory");
  EXPECT_FALSE(host::ReadRememberedWindow(dir.path() / "directory", problem));
  EXPECT_NE(problem.find("cannot read it"), std::string::npos) << problem;
}

// A FIFO in the file's place is not waited on, and neither it nor a link is written through; a
// link planted where the file once had its fixed temporary name is left alone.
TEST(RememberedWindowFile, AFifoOrALinkInItsPlaceIsNeitherWaitedOnNorFollowed) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  std::string problem, error;
  EXPECT_FALSE(host::ReadRememberedWindow(dir.path() / "fifo", problem));
  EXPECT_EQ(problem, "cannot read it: it is a FIFO, not a regular file");
  const host::RememberedWindow window{1, 0, 0, 640, 480, false, false, 0, {}, false};
  EXPECT_FALSE(host::WriteRememberedWindow(dir.path() / "fifo", window, error));
  EXPECT_EQ(error, "it is not a regular file; desk16 replaces only its own remembered window");
  dir.Write("target", "someone else's\n");
  fs::create_symlink(dir.path() / "target", dir.path() / "link");
  EXPECT_FALSE(host::WriteRememberedWindow(dir.path() / "link", window, error));
  EXPECT_EQ(error, "it is a symbolic link; desk16 replaces only its own remembered window");
  fs::create_symlink(dir.path() / "target", dir.path() / "window.new");
  ASSERT_TRUE(host::WriteRememberedWindow(dir.path() / "window", window, error)) << error;
  EXPECT_EQ(ReadFile(dir.path() / "target"), "someone else's\n");
  EXPECT_TRUE(host::ReadRememberedWindow(dir.path() / "window", problem)) << problem;
}

// Two copies closing at once: each replaces the file whole, neither fails, and what is left is
// one of the two windows.
TEST(RememberedWindowFile, TwoCopiesWritingAtOnceLeaveOneWholeFile) {
  ScratchDir dir;
  const fs::path file = dir.path() / "desk16" / "window";
  std::atomic<int> failures{0};
  auto keep = [&](host::RememberedWindow window) {
    for (int i = 0; i < 300; ++i) {
      std::string error;
      if (!host::WriteRememberedWindow(file, window, error)) ++failures;
    }
  };
  std::thread first(keep, host::RememberedWindow{1, 10, 10, 640, 480, false, false, 0, {}, false});
  std::thread second(keep, host::RememberedWindow{2, 20, 20, 1280, 960, true, false, 0, {}, false});
  first.join();
  second.join();
  EXPECT_EQ(failures, 0);
  std::string problem;
  const auto left = host::ReadRememberedWindow(file, problem);
  ASSERT_TRUE(left) << problem;
  EXPECT_TRUE(left->width == 640 || left->width == 1280);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(RememberedWindowFile, AFileThatCannotBeWrittenSaysWhy) {
  ScratchDir dir;
  dir.Write("taken", "a file where the directory would be");
  std::string error;
  EXPECT_FALSE(host::WriteRememberedWindow(dir.path() / "taken" / "desk16" / "window",
                                           host::RememberedWindow{}, error));
  EXPECT_NE(error, "");
}

// A remembered window is used whole only where its frame, title bar included, lies on one
// display's usable area; its size alone where the frame fits but not there; not at all where the
// frame is larger than every display.
TEST(RememberedWindowFit, TheWholeFrameMustLieOnADisplay) {
  using host::RememberedFit;
  const std::vector<host::ScreenArea> one = {{0, 0, 1920, 1080}};
  const std::vector<host::ScreenArea> two = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
  // Named, as the others are: a case holds its displays by reference.
  const std::vector<host::ScreenArea> none;
  const host::FrameExtents openbox{1, 1, 20, 5};
  auto At = [](int x, int y, int width, int height, host::FrameExtents frame = {}) {
    host::RememberedWindow window;
    window.x = x, window.y = y, window.width = width, window.height = height;
    window.frame = frame;
    return window;
  };
  struct Case {
    const char* what;
    host::RememberedWindow window;
    const std::vector<host::ScreenArea>& displays;
    RememberedFit fit;
  };
  const std::vector<Case> cases = {
      {"on the display", At(0, 0, 1280, 960, openbox), one, RememberedFit::kWhole},
      {"title bar above the top", At(0, -10, 1280, 960, openbox), one,
       RememberedFit::kSize},
      {"bottom frame below the bottom", At(0, 100, 1280, 960, openbox), one,
       RememberedFit::kSize},
      {"just fits with its frame", At(0, 0, 1918, 1055, openbox), one,
       RememberedFit::kWhole},
      {"taller than the display with its frame", At(0, 0, 1280, 1056, openbox),
       one, RememberedFit::kTooLarge},
      {"scale 3 on 1080 lines", At(1, -160, 1920, 1440), one,
       RememberedFit::kTooLarge},
      {"larger than the window system allows", At(0, 0, 20000, 20000), one,
       RememberedFit::kTooLarge},
      {"far off, at the largest size", At(32768, 32768, 32768, 32768), one,
       RememberedFit::kTooLarge},
      {"on the second display", At(1930, -190, 1000, 800, openbox), two,
       RememberedFit::kWhole},
      {"across the two", At(1500, 0, 1000, 800, openbox), two,
       RememberedFit::kSize},
      {"fits only the first", At(1920, 0, 1500, 900, openbox), two,
       RememberedFit::kSize},
      {"smaller than the picture counts as the picture", At(1280, 600, 10, 10),
       one, RememberedFit::kWhole},
      {"no display", At(0, 0, 640, 480), none, RememberedFit::kTooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::FitRemembered(c.window, c.displays), c.fit) << c.what;
  }
}

TEST(RememberedWindowFit, ALargeScaleIsTheLargestThatFits) {
  EXPECT_EQ(host::ScaleThatFits(3, {0, 0, 1920, 1050}), 2);
  EXPECT_EQ(host::ScaleThatFits(8, {0, 0, 1920, 1440}), 3);
  EXPECT_EQ(host::ScaleThatFits(2, {0, 0, 1280, 960}), 2);
  EXPECT_EQ(host::ScaleThatFits(2, {0, 0, 1279, 960}), 1);
  EXPECT_EQ(host::ScaleThatFits(4, {0, 0, 100, 100}), 1);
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

namespace window_test {
namespace {

// The placement of the window from one run to the next, on the bare server and under a window
// manager alike: each run starts at the default scale (2 on this display) and is closed as a
// user closes it.
class PlacementTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(RunHeadless("clock 10:30:00.00 06-01-1994\nwait 10\nshot start.png pointer\n"
                          "move 101 53\nwait 50\nshot at-101-53.png pointer\n",
                          {"start.png", "at-101-53.png"}, shots_),
              0);
  }
  void Start(const std::vector<std::string>& args, const Placement& placement = {2, 0, 0}) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheClock(args));
    ASSERT_EQ(WaitForPicture(shots_[0], placement, "placement"), "");
  }
  void StartAtTheClock(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--clock", "10:30:00.00 06-01-1994"};
    all.insert(all.end(), args.begin(), args.end());
    StartWindow(all, DataDir());
  }
  // The window's place and size, once the window system has settled them: the same two reads
  // in a row, the picture shown between them.
  std::array<int, 4> Geometry() {
    std::array<int, 4> now{}, before{-1, -1, -1, -1};
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (now != before && std::chrono::steady_clock::now() < deadline) {
      before = now;
      EXPECT_TRUE(x_.Geometry(window_, now[0], now[1], now[2], now[3]));
      std::this_thread::sleep_for(50ms);
    }
    return now;
  }
  // Waits until the window's size is `width` x `height`; its geometry then.
  std::array<int, 4> WaitForSize(int width, int height) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::array<int, 4> g{};
    while (std::chrono::steady_clock::now() < deadline) {
      g = Geometry();
      if (g[2] == width && g[3] == height) break;
    }
    return g;
  }
  void Close() {
    std::string error;
    ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
    EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  }
  fs::path File() const { return dir_.path() / "state" / "desk16" / "window"; }
  std::vector<Screen> shots_;
};

// Moved, closed, and started five times (one of them in and out of full screen): the window
// comes back where it was each time, not a title bar lower each run.
TEST_F(PlacementTest, TheRememberedPlaceIsTheSameRunAfterRun) {
  ASSERT_NO_FATAL_FAILURE(Start({"--forget"}));
  Xdo({"windowmove", std::to_string(window_), "120", "90"});
  const std::array<int, 4> moved = WaitForSize(1280, 960);
  ASSERT_NO_FATAL_FAILURE(Close());
  for (int run = 1; run <= 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_EQ(Geometry(), moved);
    if (run == 3) {
      // Full screen comes back to the window it left.
      Xdo({"key", "--window", std::to_string(window_), "alt+Return"});
      if (managed()) WaitForSize(1600, 1200);
      Xdo({"key", "--window", std::to_string(window_), "alt+Return"});
      EXPECT_EQ(WaitForSize(1280, 960), moved);
    }
    ASSERT_NO_FATAL_FAILURE(Close());
  }
  EXPECT_EQ(Desk16Errors(), "");
}

// A --scale larger than the display's work area is the largest that fits, said in one line; a
// remembered window larger than the display (or than the window system takes) is not used, and
// one line names the file.
TEST_F(PlacementTest, AWindowLargerThanTheDisplayIsNeitherOpenedNorRestored) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "3"}));
  EXPECT_EQ(Geometry()[2], 1280);
  EXPECT_EQ(Desk16Errors(),
            "desk16: --scale 3 is larger than the display's work area (1600x1200); using "
            "--scale 2\n");
  ASSERT_NO_FATAL_FAILURE(Close());
  for (const char* size : {"1920 1440", "20000 20000"}) {
    SCOPED_TRACE(size);
    dir_.Write("state/desk16/window", "# desk16 window\nscale 3\nplace 1 -160\nsize " +
                                          std::string(size) + "\nfullscreen 0\n");
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_EQ(Geometry()[2], 1280);
    std::string shown = size;
    shown[shown.find(' ')] = 'x';
    EXPECT_EQ(Desk16Errors(), "desk16: ignoring the remembered window in " + File().string() +
                                  ": it is " + shown + ", larger than the display's work area\n");
    ASSERT_NO_FATAL_FAILURE(Close());
  }
}

// A window closed maximised comes back maximised, and leaving that gives it back its own size.
// With no window manager nothing maximises it: it opens at its own size and place, and is not
// maximised, so where it is moved to is where the next run opens it.
TEST_F(PlacementTest, AMaximisedWindowIsRememberedAsMaximised) {
  if (!managed()) {
    fs::create_directories(File().parent_path());
    dir_.Write("state/desk16/window", "# desk16 window\nscale 2\nplace 100 50\nsize 1280 960\n"
                                      "fullscreen 0\nmaximised 1\n");
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_EQ(Geometry(), (std::array<int, 4>{100, 50, 1280, 960}));
    Xdo({"windowmove", std::to_string(window_), "200", "150"});
    const std::array<int, 4> moved = {200, 150, 1280, 960};
    EXPECT_EQ(WaitForSize(1280, 960), moved);
    ASSERT_NO_FATAL_FAILURE(Close());
    EXPECT_NE(ReadFile(File()).find("\nmaximised 0\n"), std::string::npos) << ReadFile(File());
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_EQ(Geometry(), moved);
    ASSERT_NO_FATAL_FAILURE(Close());
    return;
  }
  ASSERT_NO_FATAL_FAILURE(Start({"--forget"}));
  const std::array<int, 4> own = Geometry();
  x_.Maximise(window_, true);
  std::array<int, 4> maximised = Geometry();
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (maximised[2] <= 1280 && std::chrono::steady_clock::now() < deadline) {
    maximised = Geometry();
  }
  ASSERT_GT(maximised[2], 1280) << "the window manager did not maximise the window";
  ASSERT_NO_FATAL_FAILURE(Close());
  EXPECT_NE(ReadFile(File()).find("\nsize 1280 960\n"), std::string::npos) << ReadFile(File());
  EXPECT_NE(ReadFile(File()).find("\nmaximised 1\n"), std::string::npos) << ReadFile(File());
  // (The maximised window lies under the X pointer, so its picture is not compared.)
  StartWindow({}, DataDir());
  EXPECT_EQ(WaitForSize(maximised[2], maximised[3]), maximised);
  x_.Maximise(window_, false);
  EXPECT_EQ(WaitForSize(1280, 960), own);
  ASSERT_NO_FATAL_FAILURE(Close());
}

// A desktop of two monitors side by side on one X screen (tests/window/window_fixture.h):
// display 1 is 1280x720 at (1600, 240), right of the 1600x1200 display 0 and lower.
class TwoHeadTest : public PlacementTest {
 protected:
  void SetUp() override {
    heads_ = kTwoHeads;
    PlacementTest::SetUp();
  }
  static bool Inside(const std::array<int, 4>& g, const Head& h) {
    return g[0] >= h.x && g[1] >= h.y && g[0] + g[2] <= h.x + h.width &&
           g[1] + g[3] <= h.y + h.height;
  }
  // Where a 640x480 window centred on `h` is (on a bare server exactly; a window manager may
  // place it elsewhere, but it must be wholly on `h`).
  void ExpectCentredOn(const Head& h) {
    const std::array<int, 4> g = Geometry();
    const std::array<int, 4> centred = {h.x + (h.width - 640) / 2, h.y + (h.height - 480) / 2,
                                        640, 480};
    if (managed()) {
      EXPECT_TRUE(Inside(g, h)) << g[0] << "," << g[1] << " " << g[2] << "x" << g[3];
    } else {
      EXPECT_EQ(g, centred);
    }
  }
};

// --display 1 opens the window on display 1 (at its default scale there, 1), and the next start
// without it stays there; a display that is not there is one line and the first display, and a
// window remembered on another display is not restored there.
TEST_F(TwoHeadTest, TheWindowOpensOnTheDisplayAskedForAndStaysThere) {
  const Head& second = kTwoHeads[1];
  ASSERT_NO_FATAL_FAILURE(Start({"--display", "1", "--forget"}, {1, 0, 0}));
  ExpectCentredOn(second);
  ASSERT_NO_FATAL_FAILURE(Close());
  EXPECT_NE(ReadFile(File()).find("\ndisplay 1\n"), std::string::npos) << ReadFile(File());
  // --scale drops the remembered place, but not the display.
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}, {1, 0, 0}));
  ExpectCentredOn(second);
  ASSERT_NO_FATAL_FAILURE(Close());
  EXPECT_EQ(Desk16Errors(), "");
  ASSERT_NO_FATAL_FAILURE(Start({"--display", "2"}, {1, 0, 0}));
  ExpectCentredOn(kTwoHeads[0]);
  ASSERT_NO_FATAL_FAILURE(Close());
  EXPECT_EQ(Desk16Errors(),
            "desk16: there is no display 2 (the window system has 2); opening on the first\n");
}

// A kiosk on display 1 covers it exactly, the picture at scale 1 centred, and the pointer lands
// on the screen pixel under it; so does full screen there where a window manager grants it (on
// a bare server the window stays centred on display 1 at its own size). Full screen is
// remembered on its display.
TEST_F(TwoHeadTest, FullScreenAndAKioskCoverTheDisplayAskedFor) {
  const Head& second = kTwoHeads[1];
  const std::array<int, 4> whole = {second.x, second.y, second.width, second.height};
  const Placement centred = {1, (second.width - 640) / 2, (second.height - 480) / 2};
  const std::vector<std::string> runs[] = {
      {"--display", "1", "--fullscreen", "--forget"}, {}, {"--kiosk", "--display", "1"}};
  for (const std::vector<std::string>& args : runs) {
    const bool kiosk = !args.empty() && args[0] == "--kiosk", covers = kiosk || managed();
    SCOPED_TRACE(args.empty() ? "remembered" : args[kiosk ? 0 : 2]);
    const Placement placement = covers ? centred : Placement{1, 0, 0};
    // (The picture is compared once the pointer is moved onto it: a window that becomes full
    // screen under the X pointer, or a kiosk that takes hold of it, moves the desktop's.)
    ASSERT_NO_FATAL_FAILURE(StartAtTheClock(args));
    if (covers) {
      EXPECT_EQ(WaitForSize(second.width, second.height), whole);
    } else {
      ExpectCentredOn(second);
    }
    const std::array<int, 4> g = Geometry();
    Xdo({"mousemove", std::to_string(g[0] + placement.WindowX(101)),
         std::to_string(g[1] + placement.WindowY(53))});
    ASSERT_EQ(WaitForPicture(shots_[1], placement, "display-1-pointer"), "");
    if (kiosk) {
      kill(desk16_.pid(), SIGTERM);
      EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
    } else {
      ASSERT_NO_FATAL_FAILURE(Close());
    }
  }
  EXPECT_EQ(Desk16Errors(), "");
}

}  // namespace
}  // namespace window_test
