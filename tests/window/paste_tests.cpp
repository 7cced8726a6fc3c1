// Pasting into the window: Ctrl+V and Shift+Insert type the system clipboard's printable
// characters into the Run field, as many at once as the keyboard buffer holds, the rest as the
// desktop takes them, however long the clipboard's owner takes to send them. The clipboard is
// xclip's, on the test's own X server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/window/xclip.h"

namespace window_test {
namespace {

class WindowPasteTest : public XclipWindowTest {};

TEST_F(WindowPasteTest, CtrlVAndShiftInsertTypeTheClipboardsPrintableCharacters) {
  const std::string clock = "13:07:00.00 12-22-2026";
  std::vector<Screen> shots;
  const std::string script = "clock " + clock +
                             "\nwait 10\nclick 20 467\nwait 50\nshot open.png pointer\n"
                             "type notepadx\nwait 20\nshot typed.png pointer\nkey enter\nwait 20\n"
                             "click 20 467\nwait 50\ntype " + std::string(36, 'a') +
                             "\nwait 20\nshot full.png pointer\nkey enter\nwait 20\n"
                             "shot closed.png pointer\n";
  ASSERT_EQ(RunHeadless(script,
                        {"open.png", "typed.png", "full.png", "closed.png"}, shots),
            0);
  StartWindow({"--scale", "1", "--clock", clock}, DataDir());
  const std::string id = std::to_string(window_);
  Xdo({"mousemove", "--window", id, "20", "467", "click", "1"});
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "paste-open"), "");

  // Tabs, line ends, an escape and characters beyond ASCII are dropped; a key typed at once
  // after the paste comes after its text.
  ASSERT_NO_FATAL_FAILURE(SetClipboard("note\tpad\r\n\x1b\xE2\x82\xAC"));
  Xdo({"key", "--delay", "0", "--window", id, "ctrl+v", "x"});
  ASSERT_EQ(WaitForPicture(shots[1], {1, 0, 0}, "paste-typed"), "");
  Xdo({"key", "--window", id, "Return"});

  // More than the field and the keyboard buffer take, and more than its owner sends at once (it
  // comes in pieces): the field fills, and Enter, typed behind the paste, still closes the
  // dialog.
  Xdo({"mousemove", "--window", id, "20", "467", "click", "1"});
  ASSERT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "paste-open-again"), "");
  ASSERT_NO_FATAL_FAILURE(SetClipboard(std::string(std::size_t{2} << 20, 'a')));
  Xdo({"key", "--window", id, "shift+Insert"});
  ASSERT_EQ(WaitForPicture(shots[2], {1, 0, 0}, "paste-full"), "");
  Xdo({"key", "--window", id, "Return"});
  ASSERT_EQ(WaitForPicture(shots[3], {1, 0, 0}, "paste-closed"), "");

  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

}  // namespace
}  // namespace window_test
