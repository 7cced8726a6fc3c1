#include "dialogs/run_dialog.h"

#include <memory>

#include "gfx/bevel.h"
#include "gfx/icon.h"
#include "gfx/message_window.h"
#include "gfx/screen.h"
#include "input/line_editor.h"
#include "input/mouse.h"

namespace {

constexpr int kLeft = 130, kTop = 170, kRight = 455, kBottom = 300;
constexpr const char* kPrompt =
    "Type The Name Of The Program You Wish To Run, And Press Enter. Press ESC To Cancel.";

}  // namespace

void RunDialog() {
  auto beneath = std::make_unique<platform::SaveBuffer>();  // held for this opening only
  SaveRect(kLeft, kTop, kRight, kBottom, *beneath);

  DrawWindow(kLeft, kTop, kRight - kLeft, kBottom - kTop, " Run", kPrompt, 45);
  DrawIcon("run", 136, 178);
  DrawButton("   OK", 200, 275, 87, 21, kButtonRaised);  // OK and Cancel are pictures: nothing tests them
  DrawButton(" Cancel", 290, 275, 87, 21, kButtonRaised);

  // The editor ends on the left button, so the click that opened the dialog must be over first.
  do {
    MouseCommand("get");
  } while (MouseButtons == 1);
  DrawInputField(140, 237, 305, 21, 36, 16, 19);

  // Over black, the exclusive-or puts every saved pixel back exactly.
  FillBox(kLeft, kTop, kRight, kBottom, 0);
  RestoreRect(kLeft, kTop, *beneath, platform::kRestoreExclusiveOr);
}
