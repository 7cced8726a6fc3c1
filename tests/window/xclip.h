// The fixture of the window tests that work the X clipboard with xclip: a test without xclip is
// skipped with the reason (failed with CI=true).
#pragma once

#include <memory>
#include <string>

#include "tests/window/window_fixture.h"

namespace window_test {

class XclipWindowTest : public RealWindowTest {
 protected:
  void SetUp() override;

  // Puts `text` on the test display's clipboard, owned by an xclip that serves it until the test
  // ends (or another client takes the clipboard).
  void SetClipboard(const std::string& text);
  // What the clipboard gives as `target` (xclip -t TARGET -o), and xclip's exit status.
  Outcome ReadClipboard(const std::string& target);

  std::unique_ptr<Process> clipboard_;
};

}  // namespace window_test
