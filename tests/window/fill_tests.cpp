// --fill in a real window: the picture as large as the window allows with its 4:3 shape, each
// screen pixel's block whole but for at most one mixed line at each edge, the pointer landing on
// the pixel it is over, the screenshot the desktop's own 640x480 pixels, --stats naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/shots/png.h"
#include "platform/video.h"
#include "tests/support/png_reader.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;
using platform::kDefaultPalette;
using platform::kScreenHeight;
using platform::kScreenWidth;

// The display the window fills: the only one, or the second head of a desktop of two, right of
// a 1600x1200 display and lower.
struct Size {
  int width, height;
  bool second_head = false;
  // Its place on the X screen.
  int x() const { return second_head ? 1600 : 0; }
  int y() const { return second_head ? 240 : 0; }
};
// How a test's name shows the display: in words, not as the bytes of the struct (its padding
// would name the same test differently from one build to the next).
void PrintTo(const Size& size, std::ostream* out) {
  *out << size.width << "x" << size.height << (size.second_head ? " on the second head" : "");
}

// Where window pixel p (of a picture `pixels` wide showing `screen` pixels) lies: the screen
// pixel under its left edge, and whether a boundary between two screen pixels crosses it.
struct Cover {
  int first;
  bool straddles;
};
Cover CoverOf(int p, int pixels, int screen) {
  const int first = p * screen / pixels;
  return {first, (first + 1) * pixels < (p + 1) * screen};
}

bool Between(std::uint32_t rgb, std::initializer_list<platform::Rgb> colours) {
  for (int shift : {16, 8, 0}) {
    const int v = static_cast<int>(rgb >> shift & 0xFF);
    int low = 255, high = 0;
    for (const platform::Rgb& c : colours) {
      const int part = shift == 16 ? c.r : shift == 8 ? c.g : c.b;
      low = std::min(low, part), high = std::max(high, part);
    }
    if (v < low - 1 || v > high + 1) return false;
  }
  return true;
}

std::uint32_t Rgb(const platform::Rgb& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b;
}

// "" when the window shows `screen` filled to w x h at (left, top): a window pixel inside one
// block is exactly its colour, and one that straddles two blocks (the one line at their edge)
// lies between their colours; the rest of the window black.
std::string ShowsFilled(const Capture& capture, const Screen& screen, int w, int h, int left,
                        int top) {
  for (int r = 0; r < capture.height; ++r) {
    for (int c = 0; c < capture.width; ++c) {
      const int px = c - left, py = r - top;
      const std::uint32_t got = capture.at(c, r);
      const std::string where = "(" + std::to_string(c) + ", " + std::to_string(r) + ")";
      if (px < 0 || py < 0 || px >= w || py >= h) {
        if (got != 0) return where + " around the picture is not black";
        continue;
      }
      const Cover cx = CoverOf(px, w, kScreenWidth), cy = CoverOf(py, h, kScreenHeight);
      auto colour = [&](int x, int y) {
        return kDefaultPalette[screen[static_cast<std::size_t>(std::min(y, kScreenHeight - 1)) *
                                          kScreenWidth + std::min(x, kScreenWidth - 1)] & 15];
      };
      const int x = cx.first, y = cy.first;
      if (!cx.straddles && !cy.straddles) {
        if (got != Rgb(colour(x, y))) {
          return where + " is " + std::to_string(got) + ", not its block's colour " +
                 std::to_string(Rgb(colour(x, y)));
        }
      } else if (!Between(got, {colour(x, y), colour(x + cx.straddles, y),
                                colour(x, y + cy.straddles),
                                colour(x + cx.straddles, y + cy.straddles)})) {
        return where + " is not between the colours of the blocks it straddles";
      }
    }
  }
  return "";
}

class FilledWindowTest : public RealWindowTest, public ::testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    display_width_ = GetParam().width;
    display_height_ = GetParam().height;
    if (GetParam().second_head) {
      heads_ = {{1600, 1200, 0, 0}, {GetParam().width, GetParam().height, 1600, 240}};
    }
    RealWindowTest::SetUp();
  }

  // Waits for the window to show one of `picture`'s screens filled; the last difference if not.
  std::string WaitForFilled(const Picture& picture, int w, int h, int left, int top) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::string difference;
    for (;;) {
      Capture capture;
      std::string error;
      if (!x_.Read(window_, capture, error)) return error;
      for (const Screen& screen : picture) {
        difference = ShowsFilled(capture, screen, w, h, left, top);
        if (difference.empty()) return "";
      }
      if (std::chrono::steady_clock::now() >= deadline) return difference;
      std::this_thread::sleep_for(30ms);
    }
  }
};

TEST_P(FilledWindowTest, BlocksAreWholeThePointerLandsAndShotsAreTheDesktops) {
  const struct {
    int x, y;
  } moves[] = {{101, 53}, {639, 479}};
  const std::vector<std::string> names = {"start.png", "at-101-53.png", "at-639-479.png"};
  std::vector<Picture> shots;
  ASSERT_EQ(RunHeadlessAtEveryMinute("shot start.png pointer\nmove 101 53\nwait 50\n"
                                     "shot at-101-53.png pointer\nmove 639 479\nwait 50\n"
                                     "shot at-639-479.png pointer\n",
                                     names, shots),
            0);

  const fs::path shot_dir = dir_.path() / "shots";
  fs::create_directories(shot_dir);
  const Size& display = GetParam();
  StartWindow({"--fill", "--stats", "--shot-dir", shot_dir.string(), "--display",
               display.second_head ? "1" : "0"},
              DataDir());
  // The window made as large as the display (a bare X server grants no full screen; a window
  // manager does, and a window sized to the display would have its title bar off the screen).
  const std::string id = std::to_string(window_);
  const int w = std::min(display.width, display.height * 4 / 3), h = w * 3 / 4;
  const int left = (display.width - w) / 2, top = (display.height - h) / 2;
  if (managed()) {
    Xdo({"key", "--window", id, "alt+Return"});
    // The pointer is aimed only once the window covers the display.
    const auto until = std::chrono::steady_clock::now() + kPatience;
    Capture capture;
    std::string error;
    while ((!x_.Read(window_, capture, error) || capture.width != display.width ||
            capture.height != display.height) &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(capture.width, display.width) << error;
  } else {
    Xdo({"windowmove", id, std::to_string(display.x()), std::to_string(display.y())});
    Xdo({"windowsize", id, std::to_string(display.width), std::to_string(display.height)});
    // The pointer is aimed only once the picture is drawn at the new size: until then the window
    // maps it by the old one. A block of the taskbar's bar between the buttons and the clock,
    // outside where the picture stood before and far from the pointer, shows when it is drawn.
    const int bar_x = 500, bar_y = 470;
    const std::uint32_t bar =
        Rgb(kDefaultPalette[shots[0][0][bar_y * kScreenWidth + bar_x] & 15]);
    const int at_x = left + (2 * bar_x + 1) * w / (2 * kScreenWidth);
    const int at_y = top + (2 * bar_y + 1) * h / (2 * kScreenHeight);
    const auto until = std::chrono::steady_clock::now() + kPatience;
    Capture capture;
    std::string error;
    auto drawn = [&] {
      return x_.Read(window_, capture, error) && capture.width == display.width &&
             capture.height == display.height && capture.at(at_x, at_y) == bar;
    };
    while (!drawn() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(drawn()) << "the window did not show the picture filled at its new size " << error;
  }
  // The window now covers the host's pointer, so the pictures begin with the first move: the
  // pointer is sent to the window pixel at the middle of the pixel's block.
  for (std::size_t i = 0; i < std::size(moves); ++i) {
    const int wx = left + (2 * moves[i].x + 1) * w / (2 * kScreenWidth);
    const int wy = top + (2 * moves[i].y + 1) * h / (2 * kScreenHeight);
    Xdo({"mousemove", "--window", std::to_string(window_), std::to_string(wx),
         std::to_string(wy)});
    ASSERT_EQ(WaitForFilled(shots[i + 1], w, h, left, top), "") << names[i + 1];
  }
  Xdo({"key", managed() ? "F12" : "Print"});  // a window manager takes PrintScreen
  std::vector<fs::path> written;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (written.empty() && std::chrono::steady_clock::now() < deadline) {
    // A shot is renamed into place whole: a .png is there only once it is written.
    for (const auto& entry : fs::directory_iterator(shot_dir)) {
      if (entry.path().extension() == ".png") written.push_back(entry.path());
    }
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(written.size(), 1u);
  Screen shot;
  int sw = 0, sh = 0;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(written[0], shot, sw, sh, error)) << error;
  EXPECT_EQ(sw, kScreenWidth);
  EXPECT_NE(std::find(shots.back().begin(), shots.back().end(), shot), shots.back().end());

  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  char factor[16];
  std::snprintf(factor, sizeof factor, "%.3f", w / 640.0);
  const std::string scale = "  scale: filled to " + std::to_string(w) + "x" + std::to_string(h) +
                            ", the whole factor 1 then " + factor + " times that";
  EXPECT_NE(Desk16Errors().find(scale), std::string::npos) << Desk16Errors();
}

// --fill is remembered like the scale: the next plain run fills again, and a --scale turns it
// off. --stats names what each run showed.
TEST_F(RealWindowTest, FillIsRememberedAndAScaleTurnsItOff) {
  // The window at 1024x768 shows a frame laid out for that size: filled, its top-left pixel
  // is the desktop's; at scale 1 the picture is centred on black. (600, 200) is the desktop's
  // background either way, away from the pointer.
  std::string last;
  auto shown = [&](bool filled) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      Capture capture;
      std::string error;
      if (x_.Read(window_, capture, error) && capture.width == 1024 && capture.height == 768 &&
          (capture.at(0, 0) != 0) == filled && capture.at(600, 200) != 0) {
        return true;
      }
      last = std::to_string(capture.width) + "x" + std::to_string(capture.height) +
             (capture.width > 0 ? " " + std::to_string(capture.at(0, 0)) : "");
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  auto run = [&](const std::vector<std::string>& args, const std::string& said) {
    std::vector<std::string> all = args;
    all.push_back("--stats");
    StartWindow(all, DataDir());
    const std::string id = std::to_string(window_);
    Xdo({"windowmove", id, "0", "0"});
    Xdo({"windowsize", id, "1024", "768"});
    ASSERT_TRUE(shown(said.find("filled") != std::string::npos))
        << said << "; " << last;
    std::string error;
    ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
    ASSERT_EQ(ExitStatus(), 0) << Desk16Errors();
    EXPECT_NE(Desk16Errors().find(said), std::string::npos) << Desk16Errors();
  };
  const std::string filled = "  scale: filled to 1024x768, the whole factor 1";
  const std::string whole = "  scale: 1 drawable pixels a screen pixel (drawable 1024x768";
  ASSERT_NO_FATAL_FAILURE(run({"--fill"}, filled));
  ASSERT_NO_FATAL_FAILURE(run({}, filled));
  ASSERT_NO_FATAL_FAILURE(run({"--scale", "1"}, whole));
  ASSERT_NO_FATAL_FAILURE(run({}, whole));
}

INSTANTIATE_TEST_SUITE_P(Displays, FilledWindowTest,
                         ::testing::Values(Size{1024, 768}, Size{1366, 768},
                                           Size{1280, 720, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height) +
                                  (info.param.second_head ? "OnTheSecondHead" : "");
                         });

}  // namespace
}  // namespace window_test
