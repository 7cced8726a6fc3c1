// The frame every host shows: the box and the bands in which two frames differ, whether the
// picture has changed since a host last showed it, and the copies of video memory and the frame
// that readers keep up to date from the rows marked as changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/frame/frame.h"
#include "host/frame/kept_frame.h"
#include "host/frame/video_copy.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::TheMachine;

TEST(ChangedBoxTest, TheSmallestBoxHoldingEveryChangedPixel) {
  struct Case {
    std::string what;
    std::vector<std::pair<int, int>> changed;
    host::Box box;
  };
  const std::vector<Case> cases = {
      {"the top-left pixel", {{0, 0}}, {0, 0, 1, 1}},
      {"the bottom-right pixel", {{639, 479}}, {639, 479, 640, 480}},
      {"two pixels span the box", {{10, 5}, {3, 20}}, {3, 5, 11, 21}},
      {"a whole row", {{0, 7}, {639, 7}}, {0, 7, 640, 8}},
  };
  const std::vector<std::uint8_t> before(host::kFramePixels, 1);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> now = before;
    for (auto [x, y] : c.changed) now[static_cast<std::size_t>(y) * 640 + x] = 2;
    const host::Box box = host::ChangedBox(now.data(), before.data());
    EXPECT_EQ(box.left, c.box.left) << c.what;
    EXPECT_EQ(box.top, c.box.top) << c.what;
    EXPECT_EQ(box.right, c.box.right) << c.what;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.what;
  }
  EXPECT_TRUE(host::ChangedBox(before.data(), before.data()).empty());
}

// The bands: rows apart by the gap or more are boxes of their own, each as wide as its changes;
// beyond the most bands kept, the nearest two are joined.
TEST(ChangedBandsTest, ChangedRowsApartByTheGapAreBoxesOfTheirOwn) {
  constexpr int kGap = host::ChangedBands::kBandGap;
  struct Case {
    std::string what;
    std::vector<host::Box> changed;  // each filled with a new colour
    std::vector<host::Box> boxes;
  };
  std::vector<Case> cases = {
      {"nothing changed", {}, {}},
      {"one pixel", {{5, 9, 6, 10}}, {{5, 9, 6, 10}}},
      {"a dialog and its taskbar button",
       {{130, 170, 456, 301}, {3, 457, 54, 478}},
       {{130, 170, 456, 301}, {3, 457, 54, 478}}},
      {"side by side in the same rows", {{3, 457, 54, 478}, {552, 459, 634, 475}},
       {{3, 457, 634, 478}}},
      {"rows a gap less one apart are one band",
       {{10, 20, 11, 21}, {600, 20 + kGap, 601, 21 + kGap}},
       {{10, 20, 601, 21 + kGap}}},
      {"rows a gap apart are two",
       {{10, 20, 11, 21}, {600, 21 + kGap, 601, 22 + kGap}},
       {{10, 20, 11, 21}, {600, 21 + kGap, 601, 22 + kGap}}},
      {"the first and the last row",
       {{0, 0, 1, 1}, {639, 479, 640, 480}},
       {{0, 0, 1, 1}, {639, 479, 640, 480}}},
  };
  // Ten one-pixel bands, 40 rows apart but the fourth and fifth 20: those two are joined, and
  // then the nearest of the rest (every other gap is as wide: the first, the top two).
  Case many{"ten bands: the nearest joined to eight", {}, {}};
  for (int top : {0, 40, 80, 120, 140, 180, 220, 260, 300, 340})
    many.changed.push_back({top, top, top + 1, top + 1});
  many.boxes = {{0, 0, 41, 41},       {80, 80, 81, 81},     {120, 120, 141, 141},
                {180, 180, 181, 181}, {220, 220, 221, 221}, {260, 260, 261, 261},
                {300, 300, 301, 301}, {340, 340, 341, 341}};
  cases.push_back(many);
  const std::vector<std::uint8_t> before(host::kFramePixels, 1);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> now = before;
    for (const host::Box& fill : c.changed) {
      for (int y = fill.top; y < fill.bottom; ++y) {
        for (int x = fill.left; x < fill.right; ++x) now[static_cast<std::size_t>(y) * 640 + x] = 2;
      }
    }
    const host::ChangedBands bands = host::ChangedBandsOf(now.data(), before.data());
    ASSERT_EQ(bands.count, static_cast<int>(c.boxes.size())) << c.what;
    for (int i = 0; i < bands.count; ++i) {
      const host::Box& box = bands.boxes[i];
      const host::Box& want = c.boxes[i];
      EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}),
                std::vector<int>({want.left, want.top, want.right, want.bottom}))
          << c.what << ", box " << i;
    }
  }
}

class LastShownTest : public MachineTest {};

TEST_F(LastShownTest, ChangedUntilShownAndAgainWhenThePictureMovesOn) {
  host::LastShown shown;
  EXPECT_TRUE(shown.Changed()) << "nothing shown yet";
  shown.Shown(host::PictureNow());
  EXPECT_FALSE(shown.Changed());

  TheMachine().video().Plot(5, 5, 0);  // the pixel is 0 already: no change
  EXPECT_FALSE(shown.Changed());
  TheMachine().video().Plot(5, 5, 9);
  EXPECT_TRUE(shown.Changed()) << "a pixel changed";
  shown.Shown(host::PictureNow());

  TheMachine().mouse().HostMove(100, 100);
  EXPECT_TRUE(shown.Changed()) << "the pointer moved";
  shown.Shown(host::PictureNow());
  EXPECT_FALSE(shown.Changed());

  shown.Forget();
  EXPECT_TRUE(shown.Changed()) << "what was shown is forgotten";
}

// Two readers kept up at different polls, through the machine's drawing and the pointer's moves:
// after each update the kept frame is the frame the machine shows, every pixel that changed
// since that reader's last update lies in a box it gave, and a step that left the picture as it
// was gives no box.
class KeptFrameTest : public MachineTest {
 protected:
  static void Pointer(int function) {
    platform::MouseRegisters regs;
    regs.ax = static_cast<std::uint16_t>(function);
    TheMachine().mouse().Call(regs);
  }
  // `now` and `before` differ only inside `boxes`.
  static std::string Outside(const std::vector<std::uint8_t>& now,
                             const std::vector<std::uint8_t>& before,
                             const host::MayDiffer& boxes) {
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * platform::kScreenWidth + x;
        const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const host::Box& b) {
          return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
        });
        if (now[i] != before[i] && !inside)
          return std::to_string(x) + "," + std::to_string(y) + " changed outside the boxes";
      }
    }
    return "";
  }
};

TEST_F(KeptFrameTest, EachReaderFindsEveryChangeSinceItsLastUpdateInItsBoxes) {
  platform::Video& video = TheMachine().video();
  video.SetGraphicsMode();
  const struct {
    const char* what;
    std::function<void()> step;
    bool changes;
  } steps[] = {
      {"nothing", [] {}, false},
      {"a fill", [&] { video.Fill(10, 20, 200, 40, 4); }, true},
      {"the same fill again", [&] { video.Fill(10, 20, 200, 40, 4); }, false},
      {"drawn over and back",
       [&] {
         video.Fill(0, 0, 639, 479, 2);
         video.Fill(0, 0, 639, 479, 0);
         video.Fill(10, 20, 200, 40, 4);
       },
       false},
      {"two rows far apart",
       [&] {
         video.Plot(3, 2, 9);
         video.Plot(600, 470, 9);
       },
       true},
      {"many bands",
       [&] {
         for (int y = 0; y < 480; y += 20) video.Plot(y, y, 5);
       },
       true},
      {"the pointer shown", [] { Pointer(1); }, true},
      {"the pointer moved", [] { TheMachine().mouse().HostMove(300, 200); }, true},
      {"a fill under the pointer", [&] { video.Fill(295, 190, 305, 230, 6); }, true},
      {"the pointer at the corner", [] { TheMachine().mouse().HostMove(639, 479); }, true},
      {"the pointer hidden", [] { Pointer(2); }, true},
      {"the hidden pointer moved", [] { TheMachine().mouse().HostMove(5, 5); }, false},
      {"a scroll",
       [&] {
         video.MoveCursor(30, 1);
         video.Print("", platform::LineEnd::kNextRow);
       },
       true},
      {"text mode", [&] { video.Reset(); }, true},
  };
  host::KeptFrame every, every_other;
  ASSERT_EQ(every.Update().count, 1) << "the first update is whole";
  every_other.Update();
  std::vector<std::uint8_t> before = host::FrameNow(true), before_other = before;
  int n = 0;
  for (const auto& s : steps) {
    s.step();
    const std::vector<std::uint8_t> now = host::FrameNow(true);
    const host::MayDiffer boxes = every.Update();
    EXPECT_EQ(boxes.count > 0, s.changes) << s.what;
    EXPECT_EQ(Outside(now, before, boxes), "") << s.what;
    EXPECT_TRUE(std::equal(now.begin(), now.end(), every.pixels())) << s.what;
    before = now;
    if (++n % 2 == 0) {
      const host::MayDiffer other = every_other.Update();
      EXPECT_EQ(Outside(now, before_other, other), "") << s.what << ", the other reader";
      EXPECT_TRUE(std::equal(now.begin(), now.end(), every_other.pixels())) << s.what;
      before_other = now;
    }
  }
  every.Forget();
  EXPECT_EQ(every.Update().count, 1) << "whole after Forget";
}

// A copy read from another video memory than before cannot trust the marks: it is made whole.
TEST_F(KeptFrameTest, ACopyReadFromAnotherVideoMemoryIsMadeWhole) {
  platform::Video other;
  other.SetGraphicsMode();
  other.Fill(0, 0, 9, 9, 3);
  host::VideoCopy copy;
  copy.Update(TheMachine().video());
  const host::ChangedBands bands = copy.Update(other);
  ASSERT_EQ(bands.count, 1);
  EXPECT_EQ(bands.boxes[0].bottom - bands.boxes[0].top, platform::kScreenHeight);
  EXPECT_TRUE(std::equal(other.pixels(), other.pixels() + host::kFramePixels, copy.pixels()));
  EXPECT_EQ(copy.Update(other).count, 0) << "nothing changed since";
}

}  // namespace
