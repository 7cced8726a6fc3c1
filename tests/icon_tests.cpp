// Icon files: size, column order, transparency, and the failures of short and missing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/icon.h"
#include "gfx/screen.h"
#include "platform/machine.h"
#include "tests/support/screen_test.h"

namespace {

class IconTest : public ScreenTest {
 protected:
  // Magenta beneath the icons shows which pixels a file leaves alone.
  static constexpr int kBackdrop = 5;
  void SetUp() override {
    ScreenTest::SetUp();
    FillBox(0, 0, 639, 479, kBackdrop);
  }
  ScratchDir dir_;
};

struct IconCase {
  const char* contents;
  std::vector<std::string> picture;  // at the icon's point; '.' keeps the backdrop
};

TEST_F(IconTest, DrawsColumnByColumn) {
  const IconCase cases[] = {
      {"0,0,4", {"4"}},
      {"1,1,1,2,3,4", {"13", "24"}},
      {"1,0,99,2", {".2"}},
      {"2,1\r\n1,2,3\r\n4,5,6\r\n", {"135", "246"}},
      {"0 2 7 99 8", {"7", ".", "8"}},
      // Values after the last pixel are never read, not even a bad one.
      {"0,0,9,40000,x", {"9"}},
      // Any value other than 99 goes to the screen as it is, which draws 16 to 255 as white
      // and uses a value's low 8 bits.
      {"3,0,16,255,256,-1", {"FF0F"}},
      // A negative width or height draws nothing and reads nothing beyond the size.
      {"0,-1,40000", {}},
      {"-1,0,40000", {}},
      {"-5,-5", {}},
  };
  for (const IconCase& c : cases) {
    dir_.Write("pic.ico", c.contents);
    FillBox(0, 0, 639, 479, kBackdrop);
    DrawIcon("pic", 300, 200);
    Screen expected = Blank(kBackdrop);
    Paint(expected, 300, 200, c.picture);
    EXPECT_EQ(FirstDifference(Snapshot(), expected), "") << c.contents;
    EXPECT_FALSE(platform::TheMachine().files().is_open(1)) << c.contents;
    EXPECT_FALSE(platform::TheMachine().files().is_open(2)) << c.contents;
  }
}

// Each call reads the file afresh from its start, and pixels off the screen are dropped.
TEST_F(IconTest, RedrawsFromTheStartAndClips) {
  dir_.Write("run.ico", "1,1,1,2,3,4");
  DrawIcon("run", 639, 479);
  DrawIcon("run", -1, -1);
  DrawIcon("run", 100, 100);
  DrawIcon("run", 100, 100);
  Screen expected = Blank(kBackdrop);
  Paint(expected, 639, 479, {"1"});
  Paint(expected, 0, 0, {"4"});
  Paint(expected, 100, 100, {"13", "24"});
  EXPECT_EQ(FirstDifference(Snapshot(), expected), "");
}

TEST_F(IconTest, AShortFileDrawsWhatItHasThenFails) {
  dir_.Write("short.ico", "1,1,1,2,3");
  std::string report = ErrorReport([] { DrawIcon("short", 300, 200); });
  EXPECT_NE(report.find("Input past end of file"), std::string::npos) << report;
  Screen expected = Blank(kBackdrop);
  Paint(expected, 300, 200, {"13", "2."});
  EXPECT_EQ(FirstDifference(Snapshot(), expected, kReportRows), "");
}

TEST_F(IconTest, SizeMustBeThere) {
  dir_.Write("one.ico", "7");
  std::string report = ErrorReport([] { DrawIcon("one", 300, 200); });
  EXPECT_NE(report.find("Input past end of file"), std::string::npos) << report;
}

TEST_F(IconTest, AMissingFileFailsBeforeDrawing) {
  dir_.Write("run.ico", "0,0,4");
  std::string report = ErrorReport([] { DrawIcon("runs", 300, 200); });
  EXPECT_NE(report.find("File not found"), std::string::npos) << report;
  EXPECT_NE(report.find("runs.ico"), std::string::npos) << report;
  EXPECT_EQ(FirstDifference(Snapshot(), Blank(kBackdrop), kReportRows), "");
}

}  // namespace
