// A session in a real window, recorded (--record) while xdotool works it and PrintScreen shoots
// each step; its replay headless must write the same pictures at the same polls, and played
// back in the window (--play, filmed with Ctrl+F5) it must show the same pictures in order.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/live/recorder.h"
#include "platform/video.h"
#include "tests/support/film_reader.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

// One thing the user does: its script line (for the headless shots that say what the window
// must show) and xdotool's words for it at a placement.
struct Deed {
  const char* name;
  std::string script;
  std::vector<std::string> (*xdotool)(const Placement&, const std::string& window);
};

std::vector<std::string> MoveTo(const Placement& p, const std::string& window, int x, int y) {
  return {"mousemove", "--window", window, std::to_string(p.WindowX(x, p.scale - 1)),
          std::to_string(p.WindowY(y, p.scale - 1))};
}

// The session: moves, a click on Run, typing with Backspace, Enter, a held Control Panel press,
// a clock click, a press on Run released outside it; then Shutdown.
const std::vector<Deed> kSession = {
    {"pointer-on-run", "move 20 467",
     [](const Placement& p, const std::string& w) { return MoveTo(p, w, 20, 467); }},
    {"run-dialog", "press left\nwait 20\nrelease left",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"click", "1"};
     }},
    {"typed", "type notepadx",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"type", "--delay", "20", "notepadx"};
     }},
    {"backspace", "key backspace",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"key", "BackSpace"};
     }},
    {"enter", "key enter",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"key", "Return"};
     }},
    {"pointer-on-control-panel", "move 200 467",
     [](const Placement& p, const std::string& w) { return MoveTo(p, w, 200, 467); }},
    {"control-panel-held", "press left",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"mousedown", "1"};
     }},
    {"control-panel-released", "release left",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"mouseup", "1"};
     }},
    {"pointer-on-clock", "move 580 467",
     [](const Placement& p, const std::string& w) { return MoveTo(p, w, 580, 467); }},
    {"clock-shows-the-date", "press left\nwait 20\nrelease left",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"click", "1"};
     }},
    {"pointer-back-on-run", "move 20 467",
     [](const Placement& p, const std::string& w) { return MoveTo(p, w, 20, 467); }},
    {"run-pressed", "press left",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"mousedown", "1"};
     }},
    {"pressed-run-left", "move 320 200",
     [](const Placement& p, const std::string& w) { return MoveTo(p, w, 320, 200); }},
    {"released-outside", "release left",
     [](const Placement&, const std::string&) {
       return std::vector<std::string>{"mouseup", "1"};
     }},
};

std::set<fs::path> PngsIn(const fs::path& dir) {
  std::set<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".png") found.insert(entry.path());
  }
  return found;
}

// Waits (at most kPatience) for one more PNG in `dir` than `before` holds, and returns it.
fs::path NewPng(const fs::path& dir, const std::set<fs::path>& before) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const fs::path& file : PngsIn(dir)) {
      if (before.count(file) == 0) return file;
    }
    std::this_thread::sleep_for(20ms);
  }
  return {};
}

Screen ReadPicture(const fs::path& file) {
  Screen pixels;
  int w = 0, h = 0;
  std::string error;
  EXPECT_TRUE(ReadIndexedPng(file, pixels, w, h, error)) << file << ": " << error;
  pixels.resize(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight);
  return pixels;
}

void KeepAsRegressionTest(const fs::path& recording, const std::vector<fs::path>& screenshots,
                          const fs::path& dir) {
  fs::create_directories(dir);
  std::string text = ReadFile(recording);
  for (std::size_t i = 0; i < screenshots.size(); ++i) {
    const std::string name = "step-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ".png";
    fs::copy_file(screenshots[i], dir / name, fs::copy_options::overwrite_existing);
    const std::string shot =
        "shot " + host::ReplayShotName(screenshots[i], recording.parent_path()) + " pointer";
    const std::size_t at = text.find(shot);
    ASSERT_NE(at, std::string::npos) << shot;
    text.replace(at, shot.size(), "expect " + name + " pointer");
  }
  std::ofstream out(dir / "session.script", std::ios::binary);
  out << text;
}

class RecordedSessionTest : public RealWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(RecordedSessionTest, ReplaysHeadlessAndPlaysInTheWindowAsTheWindowShowedIt) {
  const int scale = GetParam();
  const Placement placement{scale, 0, 0};
  // What the window must show after each deed, from headless shots of the same deeds.
  std::vector<std::string> names;
  std::string script = "wait 10\n";
  for (const Deed& deed : kSession) {
    names.push_back(std::string(deed.name) + ".png");
    script += deed.script + "\nwait 100\nshot " + names.back() + " pointer\n";
  }
  std::vector<Picture> expected;
  ASSERT_EQ(RunHeadlessAtEveryMinute(script, names, expected), 0);

  const fs::path shots = dir_.path() / "shots", recording = dir_.path() / "session.script";
  fs::create_directories(shots);
  const auto recording_began = std::chrono::steady_clock::now();
  StartWindow({"--scale", std::to_string(scale), "--record", recording.string(), "--shot-dir",
               shots.string()},
              DataDir());
  const std::string id = std::to_string(window_);
  std::vector<fs::path> screenshots;
  std::vector<Screen> window_pictures;
  for (std::size_t i = 0; i < kSession.size(); ++i) {
    Xdo(kSession[i].xdotool(placement, id));
    ASSERT_EQ(WaitForPicture(expected[i], placement, kSession[i].name), "");
    // PrintScreen and F12 write what `shot FILE pointer` writes, never reach the desktop, and
    // say so in the title. A window manager takes PrintScreen for its own screenshots: under
    // one, F12 is the key.
    const std::set<fs::path> before = PngsIn(shots);
    Xdo({"key", managed() || i % 2 == 1 ? "F12" : "Print"});
    screenshots.push_back(NewPng(shots, before));
    ASSERT_FALSE(screenshots.back().empty()) << "no screenshot after " << kSession[i].name;
    ASSERT_EQ(screenshots.back().filename().string().rfind("desk16-", 0), 0u);
    EXPECT_EQ(WaitForTitle("Desk16 - screenshot " + RegexQuoted(screenshots.back().string()) +
                           ", copied to the clipboard"),
              "");
    window_pictures.push_back(ReadPicture(screenshots.back()));
    EXPECT_NE(std::find(expected[i].begin(), expected[i].end(), window_pictures.back()),
              expected[i].end())
        << kSession[i].name;
  }
  Xdo({"mousemove", "--window", id, std::to_string(placement.WindowX(300)),
       std::to_string(placement.WindowY(467)), "click", "1"});
  ASSERT_EQ(ExitStatus(), 0) << Desk16Errors();
  // How long the play of the recording lasts, at its pace.
  const auto recorded_for = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - recording_began);

  // The replay, in place, writes every screenshot again at its poll, to a name of its own beside
  // the person's: the same pixels, and the person's files untouched.
  std::vector<std::string> taken;
  for (const fs::path& file : screenshots) taken.push_back(ReadFile(file));
  Launch replay;
  replay.argv = {DESK16_BINARY, "--headless", "--data", DataDir().string(), recording.string()};
  Outcome replayed = RunToEnd(replay, 60s, dir_.path());
  ASSERT_TRUE(replayed.status);
  EXPECT_EQ(*replayed.status, 0) << replayed.err;
  for (std::size_t i = 0; i < screenshots.size(); ++i) {
    const fs::path again = dir_.path() / host::ReplayShotName(screenshots[i], dir_.path());
    ASSERT_EQ(again.parent_path(), shots) << again;
    ASSERT_TRUE(fs::exists(again)) << kSession[i].name;
    EXPECT_TRUE(ReadPicture(again) == window_pictures[i]) << kSession[i].name;
    EXPECT_EQ(ReadFile(screenshots[i]), taken[i]) << kSession[i].name;
  }

  // DESK16_KEEP_RECORDING=DIR keeps this session as the suite's recorded regression test
  // (tests/recorded/, made again by tests/recorded/record): its screenshots become expected
  // pictures, its shot lines expect lines.
  const char* keep = std::getenv("DESK16_KEEP_RECORDING");
  if (keep != nullptr && *keep != '\0' && scale == 1) KeepAsRegressionTest(recording, screenshots, keep);

  // Played back in the window and filmed there with every picture, it shows the same pictures
  // in the same order, and ends as it did, with Shutdown. The play keeps the recording's pace
  // from the window's opening, and a busy machine can hold the film's key back past the first
  // deeds: desk16 is stopped as its window maps, and goes on with the key already waiting.
  // Behind its pace then, the play still shows every picture.
  const fs::path films = dir_.path() / "films";
  fs::create_directories(films);
  stop_when_mapped_ = true;
  StartWindow({"--scale", std::to_string(scale), "--play", recording.string(), "--shot-dir",
               films.string(), "--film-every-picture"},
              DataDir());
  stop_when_mapped_ = false;
  Xdo({"key", "ctrl+F5"});
  kill(desk16_.pid(), SIGCONT);
  ASSERT_EQ(ExitStatus(recorded_for + kPatience), 0) << Desk16Errors();
  std::vector<fs::path> filmed;
  for (const auto& entry : fs::directory_iterator(films)) filmed.push_back(entry.path());
  ASSERT_EQ(filmed.size(), 1u) << Desk16Errors();
  const DecodedFilm film = DecodeFilm(filmed[0]);
  ASSERT_EQ(film.error, "");
  std::size_t next = 1;  // the first picture may stand before the film begins
  // A picture that stands for two deeds in a row (the Control Panel held and released) is one
  // frame.
  auto shows = [&](const Screen& picture, std::size_t deed) {
    return std::find(expected[deed].begin(), expected[deed].end(), picture) != expected[deed].end();
  };
  for (const FilmFrame& frame : film.frames) {
    while (next < expected.size() && shows(frame.picture, next)) ++next;
  }
  if (next < expected.size()) {
    std::size_t fewest = 0;
    long least = -1;
    for (std::size_t i = 0; i < film.frames.size(); ++i) {
      long differ = 0;
      const Screen& want = expected[next][1];  // the screen at the minute the test started
      for (std::size_t k = 0; k < want.size(); ++k) differ += film.frames[i].picture[k] != want[k];
      if (least < 0 || differ < least) least = differ, fewest = i;
    }
    ADD_FAILURE() << "the played film never showed " << kSession[next].name << "; frame " << fewest
                  << " of " << film.frames.size() << " comes nearest, " << least << " pixels off";
  }
}

// With no --shot-dir, F12 writes into the pictures folder the desktop keeps in user-dirs.dirs
// (in the user's language), not ~/Pictures; the title says what was written where for a few
// seconds, and while a film is made, that it is.
TEST_F(RealWindowTest, ShotsGoToTheUserDirsPicturesFolderAndTheTitleSaysWhere) {
  const fs::path home = dir_.path() / "home";
  fs::create_directories(home / "Bilder");
  fs::create_directories(home / "Pictures");
  fs::create_directories(home / ".config");
  dir_.Write("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  StartWindow({"--scale", "1"}, DataDir(),
              {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
               "XDG_PICTURES_DIR="});
  const std::string in_bilder = RegexQuoted((home / "Bilder").string() + "/") + "desk16-[0-9]{8}-[0-9]{6}";
  Xdo({"key", "F12"});
  EXPECT_EQ(WaitForTitle("Desk16 - screenshot " + in_bilder + "\\.png, copied to the clipboard"),
            "");
  EXPECT_EQ(PngsIn(home / "Bilder").size(), 1u);
  EXPECT_TRUE(PngsIn(home / "Pictures").empty());
  EXPECT_EQ(WaitForTitle("Desk16"), "");  // the sign goes
  Xdo({"key", "ctrl+F5"});
  EXPECT_EQ(WaitForTitle("Desk16 - filming to " + in_bilder + "\\.gif \\(Ctrl\\+F5 ends it\\)"), "");
  Xdo({"key", "ctrl+F5"});
  EXPECT_EQ(WaitForTitle("Desk16 - film " + in_bilder + "\\.gif, [0-9]+ frames"), "");
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

// A full disk, made by a limit on the size of files: the recording ends at its last whole line,
// the failure is said once, the desktop goes on, and the run ends with 2; what was written
// replays.
TEST_F(RealWindowTest, ARecordingCutShortByAFullDiskStaysAScriptAndTheDesktopGoesOn) {
  std::vector<Picture> expected;
  ASSERT_EQ(RunHeadlessAtEveryMinute("wait 10\nclick 20 467\nwait 100\nshot run.png pointer\n",
                                     {"run.png"}, expected),
            0);
  const fs::path recording = dir_.path() / "full.script";
  shell_first_ = "ulimit -f 1";  // 512 bytes
  StartWindow({"--scale", "1", "--record", recording.string()}, DataDir());
  const std::string id = std::to_string(window_);
  for (int x = 100; x <= 400; x += 20) Xdo({"mousemove", "--window", id, std::to_string(x), "100"});
  Xdo({"mousemove", "--window", id, "20", "467", "click", "1"});
  ASSERT_EQ(WaitForPicture(expected[0], {1, 0, 0}, "run-dialog-on-a-full-disk"), "");
  Xdo({"key", "Escape"});
  Xdo({"mousemove", "--window", id, "300", "467", "click", "1"});
  // The recording asked for is cut short: the run says so and ends with 2.
  ASSERT_EQ(ExitStatus(), 2) << Desk16Errors();
  EXPECT_EQ(Desk16Errors(), "desk16: cannot write the recording " + recording.string() +
                                ": File too large; it ends at the last whole line, and the "
                                "desktop goes on\n");
  const std::string text = ReadFile(recording);
  EXPECT_LE(text.size(), 512u);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  Launch replay;
  replay.argv = {DESK16_BINARY, "--headless", "--data", DataDir().string(), recording.string()};
  Outcome replayed = RunToEnd(replay, 60s, dir_.path());
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.err, "");
}

// A screenshot that cannot be written (its directory removed while the window runs) is said in
// one line, the desktop goes on, and the run ends with 2: an output asked for did not come.
TEST_F(RealWindowTest, AScreenshotThatCannotBeWrittenEndsTheRunWith2) {
  const fs::path shots = dir_.path() / "gone";
  fs::create_directories(shots);
  StartWindow({"--scale", "1", "--shot-dir", shots.string()}, DataDir());
  const std::string id = std::to_string(window_);
  Xdo({"mousemove", "--window", id, "20", "467", "click", "1"});
  fs::remove_all(shots);
  Xdo({"key", managed() ? "F12" : "Print"});  // a window manager takes PrintScreen
  Xdo({"key", "Escape"});
  Xdo({"mousemove", "--window", id, "300", "467", "click", "1"});
  ASSERT_EQ(ExitStatus(), 2) << Desk16Errors();
  const std::string said = Desk16Errors();
  EXPECT_TRUE(said.starts_with("desk16: cannot write the screenshot " + shots.string() + "/desk16-"))
      << said;
  EXPECT_TRUE(said.ends_with(".png: No such file or directory\n")) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// --shot-scale 3: PrintScreen writes the picture with each pixel a 3x3 block, the recording
// says so, and its replay, after the recording and its screenshots moved together, writes the
// same picture beside the person's screenshot, which it leaves as it was.
TEST_F(RealWindowTest, PrintScreenAtAShotScaleWritesBlocksAndAMovedReplayWritesThemAgain) {
  const fs::path shots = dir_.path() / "session" / "shots";
  fs::create_directories(shots);
  const fs::path recording = dir_.path() / "session" / "scaled.script";
  StartWindow({"--scale", "1", "--shot-scale", "3", "--shot-dir", shots.string(), "--record",
               recording.string()},
              DataDir());
  const std::string id = std::to_string(window_);
  Xdo({"mousemove", "--window", id, "20", "467", "click", "1"});
  const std::set<fs::path> before = PngsIn(shots);
  Xdo({"key", managed() ? "F12" : "Print"});  // a window manager takes PrintScreen
  const fs::path shot = NewPng(shots, before);
  ASSERT_FALSE(shot.empty()) << Desk16Errors();
  Xdo({"key", "Escape"});
  Xdo({"mousemove", "--window", id, "300", "467", "click", "1"});
  ASSERT_EQ(ExitStatus(), 0) << Desk16Errors();

  Screen big;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(shot, big, w, h, error)) << error;
  ASSERT_EQ(w, 3 * 640);
  ASSERT_EQ(h, 3 * 480);
  long broken = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      broken += big[static_cast<std::size_t>(y) * w + x] !=
                big[static_cast<std::size_t>(y / 3 * 3) * w + x / 3 * 3];
    }
  }
  EXPECT_EQ(broken, 0) << "pixels off their block's colour";
  const std::string replay_name = shot.stem().string() + ".replay.png";
  EXPECT_NE(ReadFile(recording).find("shot shots/" + replay_name + " pointer scale 3\n"),
            std::string::npos)
      << ReadFile(recording);
  const std::string taken = ReadFile(shot);
  const fs::path moved = dir_.path() / "moved";
  fs::rename(dir_.path() / "session", moved);
  Launch replay;
  replay.argv = {DESK16_BINARY, "--headless", "--data", DataDir().string(), "moved/scaled.script"};
  Outcome replayed = RunToEnd(replay, 60s, dir_.path());
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  Screen again;
  ASSERT_TRUE(ReadIndexedPng(moved / "shots" / replay_name, again, w, h, error)) << error;
  EXPECT_TRUE(again == big);
  EXPECT_EQ(ReadFile(moved / "shots" / shot.filename()), taken);
}

// A recording whose first line cannot be written (the disk full at the first write, injected by
// the fault shim) leaves the earlier recording byte for byte: the new one takes the name only
// with its first line. The run says so and ends with 2.
TEST_F(RealWindowTest, ARecordingWhoseFirstLineFailsLeavesTheEarlierOne) {
  const fs::path recording = dir_.path() / "earlier.script";
  const std::string earlier = "# desk16 recording\nwait 5\n";
  dir_.Write("earlier.script", earlier);
  shell_first_ = "export LD_PRELOAD='" + std::string(DESK16_FAULT_SHIM) +
                 "' ASAN_OPTIONS=verify_asan_link_order=0 DESK16_FAULT_CALL=pwrite "
                 "DESK16_FAULT_AT=1 DESK16_FAULT_ERRNO=28";
  StartWindow({"--scale", "1", "--record", recording.string()}, DataDir());
  Xdo({"mousemove", "--window", std::to_string(window_), "300", "467", "click", "1"});
  ASSERT_EQ(ExitStatus(), 2) << Desk16Errors();
  EXPECT_NE(Desk16Errors().find("desk16: cannot write the recording " + recording.string() +
                                ": No space left on device"),
            std::string::npos)
      << Desk16Errors();
  EXPECT_EQ(ReadFile(recording), earlier);
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

// While a script plays the desktop takes no input from the window; Escape ends the play and the
// desktop goes on live, on the local clock.
TEST_F(RealWindowTest, PlayIgnoresInputUntilEscapeThenTheDesktopGoesLive) {
  const std::string played = "clock 13:07:00.00 12-22-2026\nwait 600000\n";
  std::vector<Screen> playing;
  ASSERT_EQ(RunHeadless(played.substr(0, played.find('\n') + 1) + "wait 10\nshot playing.png pointer\n",
                        {"playing.png"}, playing),
            0);
  std::vector<Picture> live;
  ASSERT_EQ(RunHeadlessAtEveryMinute("wait 10\nmove 100 100\nwait 10\nshot moved.png pointer\n"
                                     "click 20 467\nwait 50\nshot run.png pointer\n",
                                     {"moved.png", "run.png"}, live),
            0);
  dir_.Write("played.script", played);
  StartWindow({"--scale", "1", "--play", (dir_.path() / "played.script").string()}, DataDir());
  const std::string id = std::to_string(window_);
  ASSERT_EQ(WaitForPicture(playing[0], {1, 0, 0}, "playing"), "");
  // A click on Run during the play is not the desktop's; the move after Escape is, and shows
  // that the click came and went without effect.
  Xdo({"mousemove", "--window", id, "20", "467", "click", "1"});
  Xdo({"key", "Escape"});
  Xdo({"mousemove", "--window", id, "100", "100"});
  ASSERT_EQ(WaitForPicture(live[0], {1, 0, 0}, "live-after-escape"), "");
  Xdo({"mousemove", "--window", id, "20", "467", "click", "1"});
  ASSERT_EQ(WaitForPicture(live[1], {1, 0, 0}, "live-run-dialog"), "");
  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
}

INSTANTIATE_TEST_SUITE_P(Scales, RecordedSessionTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Scale" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace window_test
