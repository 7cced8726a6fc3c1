// Screenshots on the X clipboard: PrintScreen (F12 under a window manager, which takes
// PrintScreen) makes the window the owner of CLIPBOARD, and xclip reads back the shot file's very
// bytes as image/png, until another client takes the clipboard or the window's run ends; the title
// says whether the shot was copied. The clipboard's transfer in pieces (INCR), for images larger
// than one request of the server, is tried with xclip on the clipboard alone.
#include <poll.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <string>
#include <vector>

#include "host/window/clipboard.h"
#include "platform/video.h"
#include "tests/support/png_reader.h"
#include "tests/window/xclip.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

bool Offers(const std::string& targets, const std::string& target) {
  return ("\n" + targets).find("\n" + target + "\n") != std::string::npos;
}

// What is wrong with a 24-bit bitmap file (as wine offers CF_DIB, image/bmp) against the
// picture of the PNG `shot`, or "".
std::string BitmapAgainst(const std::string& bmp, const fs::path& shot) {
  std::vector<std::uint8_t> indices;
  int w = 0, h = 0;
  std::string error;
  if (!ReadIndexedPng(shot, indices, w, h, error)) return error;
  auto number = [&bmp](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bmp[at + i]);
    return value;
  };
  if (bmp.size() < 54 || bmp.substr(0, 2) != "BM") return "not a bitmap file";
  if (number(18, 4) != static_cast<std::uint32_t>(w) || number(22, 4) != static_cast<std::uint32_t>(h) ||
      number(28, 2) != 24) {
    return "not a 24-bit bitmap of the shot's size";
  }
  const std::size_t start = number(10, 4), row = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  if (bmp.size() < start + row * h) return "the bitmap ends early";
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const platform::Rgb& c = platform::kDefaultPalette[indices[static_cast<std::size_t>(y) * w + x]];
      const std::size_t at = start + row * (h - 1 - y) + x * 3;
      if (bmp.compare(at, 3, std::string{static_cast<char>(c.b), static_cast<char>(c.g),
                                         static_cast<char>(c.r)}) != 0) {
        return "the bitmap differs at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

class WindowClipboardTest : public XclipWindowTest, public ::testing::WithParamInterface<int> {
 protected:
  // Under wine (tests/cross/cross-test) the Windows build's clipboard reaches X through wine's
  // own bridge, which offers the "PNG" format as image/png, and keeps it after the program ends.
  static bool UnderWine() {
    const std::vector<std::string> command = WindowCommand();
    return !command.empty() && fs::path(command[0]).filename() == "wine";
  }

  // Waits until the clipboard gives `png` as image/png: at once on X, where the window owns the
  // clipboard before its title says so; wine's bridge takes it over from a thread of its own.
  bool ClipboardBecomes(const std::string& png) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (ReadClipboard("image/png").out != png) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // F12 or PrintScreen, and the shot it wrote in `shots` once the title says it was copied (the
  // sign of an earlier shot may still be up).
  fs::path Shoot(const fs::path& shots) {
    const std::set<fs::path> before(fs::directory_iterator(shots), {});
    Xdo({"key", managed() ? "F12" : "Print"});
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      for (const fs::path& file : fs::directory_iterator(shots)) {
        // (a shot is written beside its name first, as a hidden file of its own)
        if (before.count(file) != 0 || file.extension() != ".png" ||
            file.filename().string().starts_with(".")) {
          continue;
        }
        EXPECT_EQ(WaitForTitle("Desk16 - screenshot .*" + RegexQuoted(file.filename().string()) +
                               ", copied to the clipboard"),
                  "");
        return file;
      }
      if (std::chrono::steady_clock::now() >= deadline) return {};
      std::this_thread::sleep_for(20ms);
    }
  }
};

TEST_P(WindowClipboardTest, AShotIsOnTheClipboardAsItsPngUntilAnotherClientTakesIt) {
  const fs::path shots = dir_.path() / "shots";
  fs::create_directories(shots);
  StartWindow({"--scale", "1", "--shot-scale", std::to_string(GetParam()), "--shot-dir",
               shots.string()},
              DataDir());
  const fs::path first = Shoot(shots);
  ASSERT_FALSE(first.empty()) << Desk16Errors();
  EXPECT_TRUE(ClipboardBecomes(ReadFile(first))) << "the clipboard never held the shot";
  EXPECT_TRUE(Offers(ReadClipboard("TARGETS").out, "image/png"));
  if (UnderWine()) {
    EXPECT_EQ(BitmapAgainst(ReadClipboard("image/bmp").out, first), "");
  }

  // Another client takes the clipboard: the window lets go, and offers nothing of its own.
  ASSERT_NO_FATAL_FAILURE(SetClipboard("words"));
  EXPECT_EQ(ReadClipboard("UTF8_STRING").out, "words");
  EXPECT_FALSE(Offers(ReadClipboard("TARGETS").out, "image/png"));

  // The next shot takes it back, with the new picture.
  Xdo({"mousemove", "--window", std::to_string(window_), "20", "467", "click", "1"});
  const fs::path second = Shoot(shots);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(ReadFile(second), ReadFile(first));
  EXPECT_TRUE(ClipboardBecomes(ReadFile(second))) << "the clipboard never held the second shot";

  // On X nothing is left on the clipboard when the window ends; Windows keeps it.
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  EXPECT_EQ(Offers(ReadClipboard("TARGETS").out, "image/png"), UnderWine());
}

INSTANTIATE_TEST_SUITE_P(ShotScales, WindowClipboardTest, ::testing::Values(1, 3));

// A window not on X (under Wayland, say) has no clipboard to put an image on: the shot is written,
// and the title says it was not copied. Here the window's own look-ups of Xlib are refused.
TEST_F(XclipWindowTest, AWindowNotOnXSaysTheShotWasNotCopied) {
  const fs::path shots = dir_.path() / "shots";
  fs::create_directories(shots);
  StartWindow({"--scale", "1", "--shot-dir", shots.string()}, DataDir(),
              // The preloaded library comes before a sanitizer build's own runtime.
              {"LD_PRELOAD=" DESK16_WITHOUT_XLIB, "ASAN_OPTIONS=verify_asan_link_order=0"});
  Xdo({"key", managed() ? "F12" : "Print"});
  EXPECT_EQ(WaitForTitle("Desk16 - screenshot " + RegexQuoted(shots.string() + "/") +
                         "desk16-[0-9]{8}-[0-9]{6}\\.png, not copied to the clipboard: the "
                         "window is not on X"),
            "");
  EXPECT_NE(ReadClipboard("TARGETS").status, 0);
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

// An image larger than one request of the server goes in pieces (INCR), to two readers at once,
// each getting every byte; the clipboard answers them as its connection's events come.
TEST_F(XclipWindowTest, ALargeImageGoesInPiecesToReadersAtOnce) {
  host::Clipboard clipboard;
  clipboard.Attach(nullptr, display_.name());
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  std::mt19937 random(16);
  for (char& byte : bytes) byte = static_cast<char>(random());
  const host::ClipboardImage image{std::make_shared<const std::string>(bytes)};
  std::string why;
  ASSERT_TRUE(clipboard.CopyImage(image, why)) << why;

  Process readers[2];
  for (int i = 0; i < 2; ++i) {
    Launch launch;
    launch.argv = {"xclip", "-selection", "clipboard", "-t", "image/png", "-o"};
    launch.env = {"DISPLAY=" + display_.name()};
    launch.out = dir_.path() / ("read" + std::to_string(i));
    std::string error;
    ASSERT_TRUE(readers[i].Start(launch, error)) << error;
  }
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (readers[0].running() || readers[1].running()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the readers did not end";
    pollfd wait{clipboard.fd(), POLLIN, 0};
    if (!clipboard.EventsQueued()) poll(&wait, 1, 20);
    clipboard.Pump();
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(readers[i].Wait(0ms), 0);
    const std::string read = ReadFile(dir_.path() / ("read" + std::to_string(i)));
    EXPECT_TRUE(read == bytes) << "reader " << i << " got " << read.size() << " bytes of "
                               << bytes.size();
  }
}

}  // namespace
}  // namespace window_test
