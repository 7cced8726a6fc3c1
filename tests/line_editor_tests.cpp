/*
 * Runs EditLine against a scripted host and checks the text it leaves in TypedCommand and the
 * pixels it leaves on the screen. Edit queues the keys in keys_ and places the cursor; as the
 * editor polls, the fixture's on_poll hook moves one key at a time into the machine's keyboard,
 * and once the queue is empty it presses the left button to end the edit. clicked_ records that
 * press, so a test can tell an edit ended by the button from one ended by Enter or Escape.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "input/line_editor.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::Key;

Key Char(char c) { return Key{static_cast<std::uint8_t>(c), 0}; }
Key Extended(std::uint8_t scan) { return Key{0, scan}; }
const Key kBackspaceKey{8, 0};

// Feeds the editor one key at a time. When the keys run out, the left button goes down and one
// ignored key (F1) follows, since the pass that sees the button still waits for a key.
class LineEditorTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    LoadCodeBuffer();
    SetGraphicsMode();
    host_.on_poll = [this] {
      auto& machine = platform::TheMachine();
      // A key still waiting holds back the next, so the 15-key keyboard buffer can't overflow and
      // lose part of a longer text.
      if (machine.keyboard().waiting() > 0) return true;
      if (!keys_.empty()) {
        machine.keyboard().Push(keys_.front());
        keys_.pop_front();
      } else if (!clicked_) {
        clicked_ = true;
        machine.mouse().HostButtons(1);
        machine.keyboard().Push(Extended(platform::scan::kF1));
      }
      return true;
    };
  }

  void Edit(std::vector<Key> keys, int max_length = 36, int row = 16, int column = 19) {
    keys_.assign(keys.begin(), keys.end());
    MoveCursor(row, column);
    EditLine(max_length);
  }

  // Whether any pixel of the cell is lit in `colour`.
  bool CellHas(int row, int column, int colour) {
    // Rows and columns count from 1 and a cell is 8 by 16 pixels: row 16, column 19 covers y 240
    // to 255 and x 144 to 151.
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (column - 1) * 8; x < column * 8; ++x)
        if (pixel(x, y) == colour) return true;
    return false;
  }
  bool CellBlack(int row, int column) {
    for (int c = 1; c < 16; ++c)
      if (CellHas(row, column, c)) return false;
    return true;
  }
  std::vector<std::uint8_t> Screen() {
    const std::uint8_t* p = video().pixels();
    return {p, p + 640 * 480};
  }

  std::deque<Key> keys_;
  bool clicked_ = false;
};

std::vector<Key> Text(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Char(c));
  return keys;
}

TEST_F(LineEditorTest, KeepsTheFirstThirtySixOfFortyCharacters) {
  Edit(Text("abcdefghijklmnopqrstuvwxyz0123456789ABCD"));
  EXPECT_EQ(TypedCommand, "abcdefghijklmnopqrstuvwxyz0123456789");
  // 36 characters from column 19 fill columns 19 to 54.
  for (int column = 19; column <= 54; ++column) EXPECT_TRUE(CellHas(16, column, 15)) << column;
  EXPECT_TRUE(CellBlack(16, 55));  // where the caret stood, erased at the end
  for (int column = 1; column <= 80; ++column) EXPECT_FALSE(CellHas(16, column, 4)) << column;
}

TEST_F(LineEditorTest, BackspaceDropsTheLastCharacter) {
  Edit({Char('A'), Char('B'), kBackspaceKey});
  EXPECT_EQ(TypedCommand, "A");
  EXPECT_TRUE(CellHas(16, 19, 15));
  EXPECT_TRUE(CellBlack(16, 20));
  EXPECT_TRUE(CellBlack(16, 21));
}

TEST_F(LineEditorTest, BackspaceOnAnEmptyFieldChangesNothing) {
  Edit({kBackspaceKey, kBackspaceKey});
  EXPECT_EQ(TypedCommand, "");
  EXPECT_TRUE(CellBlack(16, 19));
  EXPECT_TRUE(CellBlack(16, 20));
}

TEST_F(LineEditorTest, IgnoresKeysThatAreNeitherPrintableNorBackspace) {
  Edit(Text("ab"));
  const std::vector<std::uint8_t> plain = Screen();
  const std::string plain_text = TypedCommand;
  SetGraphicsMode();
  // The first edit left the button down, and EditLine makes no pass while a press is reported. The
  // button is released, MouseCommand reads the new state, and clearing clicked_ lets the hook
  // press again to end the second edit.
  platform::TheMachine().mouse().HostButtons(0);
  MouseCommand("get");
  clicked_ = false;
  Edit({Char('a'), Extended(platform::scan::kUp), Extended(platform::scan::kF12), Key{9, 0},
        Key{127, 0}, Key{200, 0}, Key{255, 0}, Key{1, 0}, Char('b')});
  EXPECT_EQ(TypedCommand, plain_text);
  EXPECT_TRUE(Screen() == plain);
}

TEST_F(LineEditorTest, EnterEndsEditingKeepingTheText) {
  Edit({Char('g'), Char('o'), Key{13, 0}, Char('x')});
  EXPECT_EQ(TypedCommand, "go");
  // The hook clicks once keys_ is empty, and x is still queued, so it was Enter that ended the
  // edit.
  EXPECT_FALSE(clicked_);
  EXPECT_TRUE(CellBlack(16, 21));
  EXPECT_EQ(keys_.size(), 1u);  // the editor stopped asking for keys: x is never read
}

TEST_F(LineEditorTest, EscapeEndsEditingWithAnEmptyText) {
  Edit({Char('g'), Char('o'), Key{27, 0}});
  EXPECT_EQ(TypedCommand, "");
  // The queue is empty after Escape, so one more poll would have clicked.
  EXPECT_FALSE(clicked_);
  EXPECT_TRUE(CellBlack(16, 21));
}

TEST_F(LineEditorTest, TheKeyOfThePassThatSeesTheButtonIsStillHandled) {
  // Replaces the fixture's hook so that the button and z arrive in the same poll.
  host_.on_poll = [this] {
    auto& machine = platform::TheMachine();
    if (machine.keyboard().waiting() == 0 && !clicked_) {
      clicked_ = true;
      machine.mouse().HostButtons(1);
      machine.keyboard().Push(Char('z'));
    }
    return true;
  };
  MoveCursor(16, 19);
  EditLine(36);
  EXPECT_EQ(TypedCommand, "z");
}

TEST_F(LineEditorTest, MaximumLengthZeroIgnoresEveryKey) {
  // With no key accepted, the button press is what ends the edit.
  Edit({Char('a'), kBackspaceKey, Char('b')}, 0);
  EXPECT_EQ(TypedCommand, "");
  EXPECT_TRUE(clicked_);
}

TEST_F(LineEditorTest, TheCaretMayReachColumnEightyButNotBeyond) {
  Edit(Text("abcdefghijk"), 10, 5, 70);  // 70 + 10 = 80
  EXPECT_EQ(TypedCommand, "abcdefghij");
  EXPECT_TRUE(CellHas(5, 79, 15));
  EXPECT_TRUE(CellBlack(5, 80));

  const std::uint64_t before = video().generation();
  const long polls = host_.polls;
  // Stale text shows that the early return still clears TypedCommand.
  TypedCommand = "left over";
  MoveCursor(5, 71);  // 71 + 10 = 81: returns at once
  EditLine(10);
  EXPECT_EQ(TypedCommand, "");
  EXPECT_EQ(video().generation(), before);
  EXPECT_EQ(host_.polls, polls);
}

TEST_F(LineEditorTest, NoPassRunsWhileTheLeftButtonIsStillReported) {
  MouseButtons = 1;
  MoveCursor(16, 19);
  // Q gives the start cell lit pixels, so the black check below proves that it was blanked.
  PrintText("Q");
  MoveCursor(16, 19);
  const long polls = host_.polls;
  EditLine(36);
  EXPECT_EQ(host_.polls, polls);
  EXPECT_TRUE(CellBlack(16, 19));  // the start cell is blanked
}

}  // namespace
