// The message window: its frame and title bar, the cutting of the body lines and of the title,
// and the failure for too small a line length.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gfx/bevel.h"
#include "gfx/message_window.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "tests/support/screen_test.h"

namespace {

constexpr char kRunPrompt[] =
    "Type The Name Of The Program You Wish To Run, And Press Enter. Press ESC To Cancel.";

class WindowTest : public ScreenTest {
 protected:
  // A window of ordinary size is the raised frame with the blue bar filled over it, the given
  // lines in black and the title in white on a light grey shadow.
  Screen Expected(int x, int y, int w, int h, const std::string& title,
                  const std::vector<std::string>& lines) {
    SetGraphicsMode();
    DrawRaisedFrame(x, y, w, h);
    FillBox(x + 4, y + 4, x + w - 4, y + 20, 1);
    for (int k = 0; k < static_cast<int>(lines.size()); ++k)
      DrawText(lines[k], x + 8, y + 35 + 10 * k, 0, NoShadow);
    DrawText(title, x + 9, y + 10, 15, 7);
    return Snapshot();
  }
};

struct WindowCase {
  std::string title, text;
  int n;
  std::string shown_title;
  std::vector<std::string> lines;
};

TEST_F(WindowTest, CutsTheBodyAndTheTitle) {
  const WindowCase cases[] = {
      {" Run",
       kRunPrompt,
       45,
       " Run",
       {"Type The Name Of The Program You Wish To Run,", " And Press Enter. Press ESC To Cancel."}},
      // 2n + 1 characters: the last one falls on the skipped position.
      {"T", "ABCDEFGHIJK", 5, "T", {"ABCDE", "FGHIJ"}},
      // From line 3 on one character is skipped before each line, and nothing after 6n + 4.
      {"T", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 3, "T", {"ABC", "DEF", "HIJ", "LMN", "PQR", "TUV"}},
      {"AB", "ABCDEFG", 2, "AB", {"AB", "CD", "FG"}},
      {" Control Panel", "", 50, " Control Panel", {}},
      {"ABCDEF", "", 5, "AB...", {}},
      {"ABCDE", "", 5, "ABCDE", {}},
      {"ABCD", "XYZ", 3, "...", {"XYZ"}},
      {"", "XYZ", 0, "", {}},
  };
  for (const WindowCase& c : cases) {
    Screen expected = Expected(130, 170, 325, 130, c.shown_title, c.lines);
    SetGraphicsMode();
    DrawWindow(130, 170, 325, 130, c.title, c.text, c.n);
    Screen once = Snapshot();
    EXPECT_EQ(FirstDifference(once, expected), "") << "'" << c.text << "' n " << c.n;
    DrawWindow(130, 170, 325, 130, c.title, c.text, c.n);
    EXPECT_EQ(FirstDifference(Snapshot(), once), "") << "drawn twice: '" << c.text << "'";
  }
}

// In a window too small for its bar, the bar is filled before every line of the frame and runs
// out below it.
TEST_F(WindowTest, FrameStepsInOrder) {
  FillBox(0, 0, 639, 479, 5);
  DrawWindow(10, 10, 6, 6, "", "", 0);
  Screen expected = Blank(5);
  std::vector<std::string> picture = {"7777770", "7FFFF80", "7F77780", "7F77780",
                                      "7F11180", "7888880", "0000000"};
  picture.resize(21, "..111..");
  Paint(expected, 10, 10, picture);
  EXPECT_EQ(FirstDifference(Snapshot(), expected), "");
}

// The title is cut first: n below 3 with a longer title (every n below 0) fails there, after the
// frame and the bar and before any text.
TEST_F(WindowTest, TooSmallALineLengthFails) {
  const struct {
    std::string title;
    int n;
  } cases[] = {{"", -1}, {"ABC", -1}, {"ABC", 2}, {"A", 0}, {" Run", INT_MIN}};
  for (const auto& c : cases) {
    Screen frame_only = Expected(130, 170, 325, 130, "", {});
    SetGraphicsMode();
    std::string report =
        ErrorReport([&] { DrawWindow(130, 170, 325, 130, c.title, kRunPrompt, c.n); });
    EXPECT_NE(report.find("Illegal function call"), std::string::npos)
        << "'" << c.title << "' n " << c.n << ": " << report;
    EXPECT_EQ(FirstDifference(Snapshot(), frame_only, kReportRows), "")
        << "'" << c.title << "' n " << c.n;
  }
}

// Nothing is clipped to the window, and far-off coordinates or huge line lengths are harmless.
TEST_F(WindowTest, ExtremeArguments) {
  Screen expected = Expected(600, 440, 30, 30, "A LONG TITLE", {"OVERFLOWING TEXT"});
  SetGraphicsMode();
  DrawWindow(600, 440, 30, 30, "A LONG TITLE", "OVERFLOWING TEXT", 100);
  EXPECT_EQ(FirstDifference(Snapshot(), expected), "");

  SetGraphicsMode();
  DrawWindow(INT_MAX, INT_MIN, INT_MAX, INT_MAX, "TITLE", kRunPrompt, INT_MAX);
  DrawWindow(INT_MIN, INT_MIN, -1, -1, "TITLE", kRunPrompt, INT_MAX);
  EXPECT_EQ(FirstDifference(Snapshot(), Blank(0)), "");
}

}  // namespace
