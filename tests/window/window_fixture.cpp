/*
 * Starts desk16 on a private X server and compares what its window shows, pixel by pixel, with
 * shots from headless runs of the same steps. SetUp brings up the server, the X connection and, if
 * one is named, the window manager; StartWindow then launches the program, and FindTheWindow
 * stores the window id that the screen and title reads use. ReadScreen turns a capture into colour
 * indices, and WaitForPicture polls it until one expected screen matches or time runs out.
 * RunHeadless and RunHeadlessAtEveryMinute make those expected screens, the latter under several
 * clock settings because the window shows real time.
 */
#include "tests/window/window_fixture.h"

#include <signal.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/video.h"
#include "tests/sixteen_colours.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;
using platform::kScreenHeight;
using platform::kScreenWidth;

// Xorg's driver for a server of no real hardware, where a multi-head server's heads are.
const fs::path kDummyDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

// True only for the exact text "true": an unset CI, "1" or "TRUE" all count as a developer's
// machine. The callers use it to turn a missing tool into a failure in CI, where a skip could pass
// unnoticed, and into a skip elsewhere.
bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// The colour index of a window pixel, by the table of the 16 colours (not the hosts' palette):
// a colour the window shows wrong reads as no colour, and no picture matches.
std::uint8_t PaletteIndex(std::uint32_t rgb) {
  for (std::size_t i = 0; i < sixteen_colours::kTable.size(); ++i) {
    if (rgb == sixteen_colours::kTable[i].rgb) return static_cast<std::uint8_t>(i);
  }
  // The table holds 16 colours, so a real index stops at 15 and cannot be confused with kNoColour,
  // 255.
  return kNoColour;
}

std::string Hex(std::uint32_t rgb) {
  // The width in %06x is a minimum: a value above 0xffffff prints up to eight digits, which with
  // "0x" and the terminator takes 11 of the 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "0x%06x", rgb);
  return text;
}

// The colour of the scaled block of screen pixel (x, y), or kNoColour.
std::uint8_t BlockColour(const Capture& capture, const Placement& p, int x, int y) {
  // The block's top left pixel is the reference for the rest: at scale 3 all nine pixels must
  // equal it. Nothing here checks bounds, so the caller must first know that the capture covers
  // the whole scaled picture, as ReadScreen does.
  const std::uint32_t first = capture.at(p.WindowX(x), p.WindowY(y));
  for (int dy = 0; dy < p.scale; ++dy) {
    for (int dx = 0; dx < p.scale; ++dx) {
      if (capture.at(p.WindowX(x, dx), p.WindowY(y, dy)) != first) return kNoColour;
    }
  }
  return PaletteIndex(first);
}

// The right and bottom edges are exclusive: with left 10 and scale 2, the first column past the
// picture is 10 + 2 * kScreenWidth.
bool InPicture(const Placement& p, int wx, int wy) {
  return wx >= p.left && wx < p.left + kScreenWidth * p.scale && wy >= p.top &&
         wy < p.top + kScreenHeight * p.scale;
}

}  // namespace

void RealWindowTest::SetUp() {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (OnPath(tool)) continue;
    const std::string why = std::string(tool) +
                            " is missing: install xvfb and xdotool (scripts/setup.sh installs "
                            "them) to run the window tests";
    // FAIL and GTEST_SKIP both return from the function they stand in, so nothing below runs
    // without the tools.
    if (InCi()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  std::string error;
  if (heads_.empty()) {
    ASSERT_TRUE(display_.Start(display_width_, display_height_, dir_.path(), error)) << error;
  } else {
    ASSERT_NO_FATAL_FAILURE(StartHeads());
    // A skip inside StartHeads returns from that function alone and is no fatal failure, so the
    // macro above lets it through. Without this check SetUp would go on to open a display that was
    // never started.
    if (IsSkipped()) return;
  }
  // The connection needs the display's name, so it follows the server's start; it precedes the
  // window manager, whose readiness is asked through x_.
  ASSERT_TRUE(x_.Open(display_.name(), error)) << error;
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  // The pointer starts outside every window tried, so the desktop's own first position stands.
  Xdo({"mousemove", std::to_string(display_width_ - 1), std::to_string(display_height_ - 1)});
}

// The multi-head server, its screen the size that spans every head.
void RealWindowTest::StartHeads() {
  if (!OnPath("Xorg") || !fs::exists(kDummyDriver)) {
    const std::string why = "Xorg or its dummy driver is missing: install xserver-xorg-core and "
                            "xserver-xorg-video-dummy (scripts/setup.sh installs them) to run the "
                            "tests of several monitors";
    if (InCi()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  // The default size must be cleared first, or heads smaller than it would leave the screen too
  // large. For kTwoHeads the width becomes max(1600, 1600 + 1280) = 2880 and the height max(1200,
  // 240 + 720) = 1200.
  display_width_ = display_height_ = 0;
  for (const Head& h : heads_) {
    display_width_ = std::max(display_width_, h.x + h.width);
    display_height_ = std::max(display_height_, h.y + h.height);
  }
  std::string error;
  ASSERT_TRUE(display_.StartHeads(heads_, dir_.path(), error)) << error;
}

// What starts the program in a window: the build's desk16, or the words of
// DESK16_WINDOW_COMMAND parted by spaces (tests/cross/cross-test: "wine .../desk16.exe", the
// Windows build compared with this build's headless shots).
std::vector<std::string> RealWindowTest::WindowCommand() {
  const char* command = std::getenv("DESK16_WINDOW_COMMAND");
  // A variable that is set but empty counts as unset. Otherwise the split is on white space alone,
  // with no quoting, so a path that contains a space cannot be given.
  if (command == nullptr || *command == '\0') return {DESK16_BINARY};
  std::vector<std::string> words;
  std::istringstream text(command);
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

std::string RealWindowTest::WindowManager() {
  const char* name = std::getenv("DESK16_WINDOW_MANAGER");
  // Unset and empty both give "", which managed() and StartWindowManager take as a bare server.
  return name == nullptr ? "" : name;
}

// The window manager with its own default settings (a home of the test's, so no user's settings
// are read), waited for until it says it manages the screen.
void RealWindowTest::StartWindowManager() {
  const std::string manager = WindowManager();
  if (manager.empty()) return;
  ASSERT_EQ(manager, "openbox") << "DESK16_WINDOW_MANAGER names no window manager the tests know";
  if (!OnPath(manager)) {
    const std::string why = "openbox is missing: install it (scripts/setup.sh does) to run the "
                            "window tests under a window manager";
    if (InCi()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  Launch launch;
  launch.argv = {manager, "--sm-disable"};
  // Its own home, out of the test's way (it keeps a cache there).
  const fs::path home = dir_.path() / "wm-home";
  fs::create_directories(home);
  launch.env = {"DISPLAY=" + display_.name(), "HOME=" + home.string(),
                "XDG_CONFIG_HOME=" + (home / ".config").string()};
  launch.err = dir_.path() / "window-manager.err";
  std::string error;
  ASSERT_TRUE(window_manager_.Start(launch, error)) << error;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!x_.WindowManagerReady()) {
    // Checked on each turn ahead of the deadline, so a manager that exits early is reported at
    // once with its error output instead of after the full wait.
    ASSERT_TRUE(window_manager_.running()) << manager << " ended: " << ReadFile(launch.err);
    ASSERT_LT(std::chrono::steady_clock::now(), deadline)
        << manager << " did not take the screen within " << kPatience.count() << " s";
    std::this_thread::sleep_for(20ms);
  }
  // Being ready is not enough to go on: this second wait checks that the manager really handles a
  // new window, so desk16's window is not the first to find out.
  ASSERT_TRUE(x_.WindowManagerManages(kPatience))
      << manager << " took the screen but managed no new window within " << kPatience.count()
      << " s: " << ReadFile(launch.err);
}

fs::path RealWindowTest::DataDir() { return fs::path(DESK16_SOURCE_DIR) / "data"; }

// The assertions here return from Xdo alone. A caller that must not go on after a failed command
// has to wrap the call in ASSERT_NO_FATAL_FAILURE.
void RealWindowTest::Xdo(const std::vector<std::string>& args) {
  Launch launch;
  launch.argv = {"xdotool"};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.env = {"DISPLAY=" + display_.name()};
  Outcome outcome = RunToEnd(launch, kPatience, dir_.path());
  std::string command;
  for (const std::string& arg : args) command += " " + arg;
  // The status is empty when the command ran out of time, so this must be checked before the
  // dereference below.
  ASSERT_TRUE(outcome.status) << "xdotool" << command << " did not end within "
                              << kPatience.count() << " s";
  ASSERT_EQ(*outcome.status, 0) << "xdotool" << command << ": " << outcome.err;
}

std::string TranscriptLines::WaitFor(const std::string& begins, Process& desk16) {
  // read_ is the offset of the newline that ended the last line returned, and that newline may
  // also open the next match. In "a\nbc\n" a wait for "b" finds the newline at 1 and the end at 4,
  // returns "bc" and sets read_ to 4. Lines passed over on the way are not seen by later waits,
  // and the file's first line, having no newline before it, is not matched.
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < give_up) {
    const std::string text = Text();
    const auto at = text.find("\n" + begins, read_);
    const auto end = at == std::string::npos ? at : text.find('\n', at + 1);
    // A line still being written has no closing newline yet, so it is left for a later turn
    // instead of being returned cut short.
    if (end != std::string::npos) {
      read_ = end;
      return text.substr(at + 1, end - at - 1);
    }
    if (!desk16.running()) break;
    std::this_thread::sleep_for(10ms);  // the transcript is a file: it cannot be waited on
  }
  return "";
}

Launch RealWindowTest::WindowLaunch(const std::vector<std::string>& args, const fs::path& data,
                                    const std::vector<std::string>& env) const {
  Launch launch;
  launch.argv = program_.empty() ? WindowCommand() : std::vector<std::string>{program_.string()};
  launch.argv.insert(launch.argv.end(), {"--data", data.string()});
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  if (!shell_first_.empty()) {
    // The word after the script becomes the shell's $0, and the command line that follows becomes
    // "$@", passed on without being split again. exec keeps the process id, so desk16_.pid() still
    // names desk16 when the window is searched for or the process is stopped.
    launch.argv.insert(launch.argv.begin(), {"sh", "-c", shell_first_ + "; exec \"$@\"", "sh"});
  }
  launch.env = Desk16Environment();
  // The remembered window is the test's own, never the user's (`env` may name another).
  launch.env.push_back("XDG_STATE_HOME=" + (dir_.path() / "state").string());
  // So is the programs table: none unless a test names one.
  launch.env.push_back("XDG_CONFIG_HOME=" + (dir_.path() / "config").string());
  launch.env.insert(launch.env.end(), env.begin(), env.end());
  launch.env.push_back("DISPLAY=" + display_.name());
  // Either variable, inherited from a developer's session, could lead the program to a display
  // other than the virtual one named in DISPLAY.
  launch.unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  launch.err = errors_to_.empty() ? dir_.path() / "desk16.err" : errors_to_;
  return launch;
}

void RealWindowTest::StartWindow(const std::vector<std::string>& args, const fs::path& data,
                                 const std::vector<std::string>& env) {
  std::string error;
  // The watch must be set before the program starts, or a window mapped quickly could be missed.
  if (stop_when_mapped_) x_.WatchForWindows();
  ASSERT_TRUE(desk16_.Start(WindowLaunch(args, data, env), error)) << error;
  if (stop_when_mapped_) {
    ASSERT_TRUE(x_.WaitForAWindowMapped(kPatience))
        << "no window was mapped within " << kPatience.count()
        << " s; desk16 said: " << Desk16Errors();
    // The search that follows still works on a stopped process, because xdotool asks the X server
    // and not the program.
    kill(desk16_.pid(), SIGSTOP);
  }
  ASSERT_NO_FATAL_FAILURE(FindTheWindow());
}

void RealWindowTest::FindTheWindow() {
  Launch search;
  search.argv = {"xdotool",       "search",  "--sync",
                 "--onlyvisible", "--pid",   std::to_string(desk16_.pid()),
                 "--name",        "^Desk16$"};
  search.env = {"DISPLAY=" + display_.name()};
  // A search that ends with nothing found (a window manager may unmap and map the window again
  // as it takes it) is made again.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  Outcome found;
  do {
    // The loop repeats only for a search that ended without printing a digit; one that timed out
    // leaves status empty and ends it.
    found = RunToEnd(search, kPatience, dir_.path());
  } while (found.status && found.out.find_first_of("0123456789") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline);
  ASSERT_TRUE(found.status && found.out.find_first_of("0123456789") != std::string::npos)
      << "no Desk16 window was mapped within " << kPatience.count()
      << " s; desk16 said: " << Desk16Errors();
  // stoul throws when it finds no number, hence the digit check above. It stops at the first
  // character that is no digit, so of several ids, one to a line, the first is taken.
  window_ = std::stoul(found.out);
  ASSERT_NE(window_, 0u) << found.out;
  // Typed keys go to the focused window, and on a bare server there is no window manager to give
  // the focus.
  Xdo({"windowfocus", std::to_string(window_)});
}

int RealWindowTest::ExitStatus(std::chrono::milliseconds timeout) {
  std::optional<int> status = desk16_.Wait(timeout);
  return status ? *status : -1;
}

std::string RealWindowTest::ReadScreen(const Placement& placement, Screen& screen) {
  Capture capture;
  std::string error;
  if (!x_.Read(window_, capture, error)) return error;
  // This guards the reads in BlockColour, which go as far as the picture's last scaled pixel. A
  // window larger than the picture is accepted, provided the rest is black.
  if (capture.width < placement.left + kScreenWidth * placement.scale ||
      capture.height < placement.top + kScreenHeight * placement.scale) {
    return "the window is " + std::to_string(capture.width) + "x" + std::to_string(capture.height) +
           ", too small for the picture";
  }
  for (int wy = 0; wy < capture.height; ++wy) {
    for (int wx = 0; wx < capture.width; ++wx) {
      if (InPicture(placement, wx, wy) || capture.at(wx, wy) == 0) continue;
      return "window pixel (" + std::to_string(wx) + ", " + std::to_string(wy) +
             ") around the picture is " + Hex(capture.at(wx, wy)) + ", not black";
    }
  }
  // The screen is overwritten only after the checks above have passed, so on an error the caller
  // keeps what it read before. A block without a clear colour is no error here: it is stored as
  // kNoColour and shows up when the screens are compared.
  screen.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kNoColour);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      screen[static_cast<std::size_t>(y) * kScreenWidth + x] =
          BlockColour(capture, placement, x, y);
    }
  }
  return "";
}

std::string RealWindowTest::WaitForPicture(const Picture& expected, const Placement& placement,
                                           const std::string& name,
                                           std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  Screen actual;
  std::string difference;
  std::size_t closest = 0;
  // The deadline is tested after the comparison, so the window is read at least once, even with a
  // patience of zero.
  for (;;) {
    difference = ReadScreen(placement, actual);
    if (difference.empty()) {
      // -1 means nothing has been counted yet. With 40, 12 and 30 differing pixels, closest ends
      // at 1 and difference describes that screen; on a tie the earlier one stays.
      long fewest = -1;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        std::string first = FirstDifference(actual, expected[i]);
        if (first.empty()) return "";
        const long differing = DifferingPixels(actual, expected[i]);
        if (fewest < 0 || differing < fewest) {
          fewest = differing;
          closest = i;
          difference = first;
        }
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(30ms);
  }
  const fs::path failures = DESK16_WINDOW_FAILURES;
  std::error_code ignored;
  // The error code keeps a failure to create the directory from throwing and hiding the difference
  // that is to be reported.
  fs::create_directories(failures, ignored);
  const fs::path expected_picture = failures / (name + ".png");
  // `expected` must hold at least one screen, since this reads element 0 even when no comparison
  // was made.
  WritePicture(expected_picture, expected[closest]);
  // If no read ever succeeded there is no picture to compare, and the message keeps ReadScreen's
  // own error.
  if (!actual.empty())
    difference = FirstDifference(actual, expected[closest], std::nullopt, expected_picture);
  return name + ": " + difference + " (pictures in " + failures.string() + ")";
}

std::string RealWindowTest::WaitForTitle(const std::string& pattern) {
  // The pattern must match the whole title, so literal text in it should go through RegexQuoted
  // first; a malformed pattern makes this constructor throw.
  const std::regex wanted(pattern);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::string title;
  for (;;) {
    title = x_.WindowTitle(window_);
    if (std::regex_match(title, wanted)) return "";
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(20ms);
  }
  return "the title is \"" + title + "\", not " + pattern;
}

int RealWindowTest::RunHeadless(const std::string& script,
                                const std::vector<std::string>& shot_names,
                                std::vector<Screen>& shots, const fs::path& data) {
  dir_.Write("steps.script", script);
  Launch launch;
  launch.argv = {DESK16_BINARY, "--headless", "--data", data.string(),
                 (dir_.path() / "steps.script").string()};
  Outcome outcome = RunToEnd(launch, 60s, dir_.path());
  // EXPECT is used because ASSERT needs a function that returns void. The run goes on after a
  // failure, and the return value is then -1.
  EXPECT_TRUE(outcome.status) << "the headless run did not end within 60 s";
  shots.clear();
  for (const std::string& name : shot_names) {
    Screen shot;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(ReadIndexedPng(dir_.path() / name, shot, w, h, error)) << error;
    // A shot that could not be read has already failed the test, but it still gets the full size,
    // filled up with kNoColour, so later comparisons have a whole screen and shots keeps one entry
    // per name.
    shot.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kNoColour);
    shots.push_back(std::move(shot));
  }
  return outcome.status ? *outcome.status : -1;
}

std::vector<std::string> Desk16Environment() {
  // Options are parted by colons; print_suppressions=0 keeps the sanitizer from listing the
  // suppressions it used in desk16's error output.
  return {"LSAN_OPTIONS=suppressions=" + std::string(DESK16_SOURCE_DIR) +
          "/tests/window/lsan.supp:print_suppressions=0"};
}

std::string RegexQuoted(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    // These are the characters with a meaning of their own in std::regex's default grammar. "a.b
    // (1)" becomes "a\.b \(1\)".
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

std::string ClockLine(std::chrono::system_clock::time_point at) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char line[64];
  // tm_sec may be 60 in a leap second, so it is held to 59. tm_mon counts from 0 and tm_year from
  // 1900, hence the additions. The newline at the end lets a script be appended directly.
  std::snprintf(line, sizeof line, "clock %02d:%02d:%02d.%02d %02d-%02d-%04d\n", local.tm_hour,
                local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ms / 10),
                local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return line;
}

std::vector<std::string> ClockLines() {
  // The time is taken once, so the four lines lie exactly a minute apart: at 14:07:30 they read
  // 14:06:30, 14:07:30, 14:08:30 and 14:09:30.
  const auto now = std::chrono::system_clock::now();
  std::vector<std::string> lines;
  for (int minutes = -1; minutes <= 2; ++minutes) {
    lines.push_back(ClockLine(now + std::chrono::minutes(minutes)));
  }
  return lines;
}

int RealWindowTest::RunHeadlessAtEveryMinute(const std::string& script,
                                             const std::vector<std::string>& shot_names,
                                             std::vector<Picture>& pictures,
                                             const fs::path& data) {
  pictures.assign(shot_names.size(), Picture{});
  int status = 0;
  bool first = true;
  for (const std::string& clock : ClockLines()) {
    std::vector<Screen> shots;
    const int ran = RunHeadless(clock + script, shot_names, shots, data);
    // The clock should change the picture and not the outcome, so a later run that ends with a
    // status other than the first one's fails the test. The first run's status is the one
    // returned.
    EXPECT_TRUE(first || ran == status) << "the headless run ended with " << ran << " after "
                                        << clock << " but " << status << " before";
    status = first ? ran : status;
    first = false;
    // Turns the results from one list per run into one list per shot, so pictures[i] can go
    // straight to WaitForPicture. The index stays in range because RunHeadless returns one shot
    // for each name.
    for (std::size_t i = 0; i < shots.size(); ++i) pictures[i].push_back(std::move(shots[i]));
  }
  return status;
}

}  // namespace window_test
