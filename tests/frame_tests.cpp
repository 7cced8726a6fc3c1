// The frame every host shows: the box in which two frames differ, and whether the picture has
// changed since a host last showed it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/frame.h"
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

}  // namespace
