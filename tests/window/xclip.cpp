/*
 * Lends window tests a clipboard by running xclip as a separate client of the test display.
 * SetClipboard keeps one xclip alive to serve the text, and ReadClipboard runs another to its end
 * to fetch it.
 */
#include "tests/window/xclip.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace window_test {

void XclipWindowTest::SetUp() {
  if (!OnPath("xclip")) {
    const std::string why = "xclip is missing: scripts/setup.sh installs it";
    const char* ci = std::getenv("CI");
    // FAIL and GTEST_SKIP both return from here, so the base fixture's set-up is not run without
    // xclip.
    if (ci != nullptr && std::string(ci) == "true") FAIL() << why;
    GTEST_SKIP() << why;
  }
  RealWindowTest::SetUp();
}

void XclipWindowTest::SetClipboard(const std::string& text) {
  const auto file = dir_.path() / "clipboard.txt";
  std::ofstream(file, std::ios::binary) << text;
  Launch launch;
  // With -quiet xclip stays in the foreground, so the process held in clipboard_ is the
  // selection's owner.
  launch.argv = {"xclip", "-quiet", "-selection", "clipboard", "-i", file.string()};
  launch.env = {"DISPLAY=" + display_.name()};
  launch.err = dir_.path() / "xclip.err";
  // An earlier call's "Waiting" left in this file would end the wait below too soon.
  std::filesystem::remove(launch.err);
  clipboard_ = std::make_unique<Process>();
  std::string error;
  ASSERT_TRUE(clipboard_->Start(launch, error)) << error;
  // xclip owns the selection once it has read its input: wait for it to say so (a busy
  // machine may take long), and fail if it never does.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (ReadFile(dir_.path() / "xclip.err").find("Waiting") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline)
        << "xclip did not take the clipboard within " << kPatience.count() << " s";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Outcome XclipWindowTest::ReadClipboard(const std::string& target) {
  Launch launch;
  launch.argv = {"xclip", "-selection", "clipboard", "-t", target, "-o"};
  launch.env = {"DISPLAY=" + display_.name()};
  return RunToEnd(launch, kPatience, dir_.path());
}

}  // namespace window_test
