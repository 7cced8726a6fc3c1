// Bad input, end to end: the desktop started headless on a copy of its data with one thing
// spoilt, and what the run gets: the error report with its message and status 1, or a desktop
// that starts. Then the background tile at every size from 1x1 to 40x40 against the tiling
// rules, and scripts that are very long, too long in a line, or not text.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/background.h"
#include "gfx/screen.h"
#include "host/script/headless_host.h"
#include "platform/machine.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;
using platform::TheMachine;
using Pixels = std::vector<std::uint8_t>;

const char* const kIcons[] = {"bg8", "run", "Programs", "ctrlpanl", "shutdwn"};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Pixels Screen() {
  const std::uint8_t* pixels = TheMachine().video().pixels();
  return {pixels, pixels + platform::kScreenWidth * platform::kScreenHeight};
}

struct Outcome {
  int status = -1;
  std::string report;  // what the run wrote to standard error
};

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshData(); }

  // The shipped icon files, and nothing else under their names.
  void FreshData() {
    for (const char* icon : kIcons) {
      const fs::path path = dir_.path() / (std::string(icon) + ".ico");
      fs::remove_all(path);
      fs::copy_file(Shipped(icon), path);
    }
  }

  static fs::path Shipped(const std::string& icon) {
    return fs::path(DESK16_SOURCE_DIR) / "data" / (icon + ".ico");
  }

  // The desktop, headless, from the scratch directory, until the script runs out.
  Outcome Run(const std::string& script = "wait 10\n") {
    testing::internal::CaptureStderr();
    std::ostringstream host_errors;
    Outcome outcome;
    outcome.status = host::RunHeadlessScript(script, host_errors, dir_.path());
    outcome.report = testing::internal::GetCapturedStderr() + host_errors.str();
    return outcome;
  }

  // The same, in a child process that runs without a superuser's rights (so that file
  // permissions hold even when the tests run as root).
  Outcome RunWithoutPrivileges() {
    return RunInChild([] {
      constexpr uid_t kNobody = 65534;
      return geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
    });
  }

  // The same, in a child process whose address space may grow by at most `bytes`.
  Outcome RunLimited(long long bytes, const std::string& script = "wait 10\n") {
    return RunInChild(
        [bytes] {
          std::ifstream statm("/proc/self/statm");
          long long pages = 0;
          statm >> pages;
          const rlim_t limit = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + bytes);
          const rlimit address_space{limit, limit};
          return setrlimit(RLIMIT_AS, &address_space) == 0;
        },
        script);
  }

  // Runs the desktop on `script` in a child process after `prepare` (status 99 when that
  // fails), its standard error and the host's messages read back through a pipe.
  template <class Prepare>
  Outcome RunInChild(Prepare prepare, const std::string& script = "wait 10\n") {
    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(pipe_ends[0]);
      dup2(pipe_ends[1], 2);
      if (!prepare()) _exit(99);
      std::ostringstream host_errors;
      const int status = host::RunHeadlessScript(script, host_errors, dir_.path());
      std::fputs(host_errors.str().c_str(), stderr);
      _exit(status);
    }
    close(pipe_ends[1]);
    Outcome outcome;
    char buffer[256];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
      outcome.report.append(buffer, static_cast<std::size_t>(got));
    close(pipe_ends[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
  }

  void Write(const std::string& icon, const std::string& contents) {
    dir_.Write(icon + ".ico", contents);
  }

  // The shipped file with its CR LF line ends changed to `line_end`.
  static std::string WithLineEnds(const std::string& icon, const std::string& line_end) {
    std::string text = ReadFile(Shipped(icon)), changed;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\r\n") == 0) {
        changed += line_end;
        ++i;
      } else {
        changed += text[i];
      }
    }
    return changed;
  }

  ScratchDir dir_;
};

TEST_F(BadInputTest, TheShippedDataStartsTheDesktop) {
  const Outcome outcome = Run();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.report, "");
}

struct FileCase {
  const char* what;
  const char* icon;
  std::string contents;
  const char* report;  // the line on standard error
};

TEST_F(BadInputTest, ASpoiltIconFileEndsInTheErrorReport) {
  const std::string png = ReadFile(fs::path(DESK16_SOURCE_DIR) / "docs" / "desktop.png");
  const FileCase cases[] = {
      {"empty", "Programs", "", "desk16: Input past end of file: Programs.ico\n"},
      {"blanks only", "run", "   ", "desk16: Input past end of file: run.ico\n"},
      // A PNG's signature holds a Ctrl-Z, the end of a number file, after one item.
      {"a PNG picture", "shutdwn", png, "desk16: Input past end of file: shutdwn.ico\n"},
      {"zero bytes, no separator", "ctrlpanl", std::string(1000, '\0'),
       "desk16: Input past end of file: ctrlpanl.ico\n"},
      {"one number", "bg8", "7", "desk16: Input past end of file: bg8.ico\n"},
      {"above 32767", "run", "0,0,32768", "desk16: Overflow: run.ico\n"},
      {"below -32768", "run", "0,0,-32769", "desk16: Overflow: run.ico\n"},
      {"a size above 32767", "bg8", "32768,7", "desk16: Overflow: bg8.ico\n"},
      {"W of 32767, three values", "run", "32767,0,1,2,3",
       "desk16: Input past end of file: run.ico\n"},
      {"H of 32767, three values", "run", "0,32767,1,2,3",
       "desk16: Input past end of file: run.ico\n"},
      {"W and H of 32767", "bg8", "32767,32767,1,2,3", "desk16: Input past end of file: bg8.ico\n"},
      // Line feeds alone do not end numbers: "7,7", LF, "3,..." reads W 7 and H 73, a tile of
      // 592 values, and the file holds 56 after its size.
      {"LF-only line ends", "bg8", WithLineEnds("bg8", "\n"),
       "desk16: Input past end of file: bg8.ico\n"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    FreshData();
    Write(c.icon, c.contents);
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.report, c.report);
  }
}

TEST_F(BadInputTest, MissingOrUnusableFilesEndInTheErrorReport) {
  for (const char* icon : kIcons) fs::remove(dir_.path() / (std::string(icon) + ".ico"));
  EXPECT_EQ(Run().report, "desk16: File not found: bg8.ico\n");

  FreshData();
  fs::remove(dir_.path() / "run.ico");
  fs::create_directory(dir_.path() / "run.ico");
  Outcome outcome = Run();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.report, "desk16: Path/File access error: run.ico\n");

  FreshData();
  fs::permissions(dir_.path() / "ctrlpanl.ico", fs::perms::none);
  outcome = RunWithoutPrivileges();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.report, "desk16: Permission denied: ctrlpanl.ico\n");
}

// The picture under the error report, whole, for each icon file missing and for one spoilt:
// every taskbar button is drawn, and only the icons drawn before the bad file's.
TEST_F(BadInputTest, TheErrorReportStandsOverWhatWasDrawnBeforeTheBadFile) {
  const fs::path pictures = fs::path(DESK16_SOURCE_DIR) / "tests" / "pictures";
  std::vector<std::pair<std::string, std::string>> cases;  // the icon, what is wrong with it
  for (const char* icon : kIcons) cases.emplace_back(icon, "missing");
  cases.emplace_back("run", "spoilt");
  for (const auto& [icon, wrong] : cases) {
    SCOPED_TRACE(icon + " " + wrong);
    FreshData();
    if (wrong == "missing") {
      fs::remove(dir_.path() / (icon + ".ico"));
    } else {
      Write(icon, "7");
    }
    const fs::path expected = pictures / ("icon-error-" + wrong + "-" + icon + ".png");
    const Outcome outcome = Run("wait 100\nexpect " + expected.string() + "\n");
    EXPECT_EQ(outcome.status, 1) << outcome.report;
    EXPECT_EQ(outcome.report.find("the screen is not"), std::string::npos) << outcome.report;
  }
}

// Only regular files are read: a pipe would make the opening wait for a writer, and a device
// such as /dev/zero would be read without end.
TEST_F(BadInputTest, APipeOrADeviceIsRefusedLikeADirectory) {
  fs::remove(dir_.path() / "bg8.ico");
  ASSERT_EQ(mkfifo((dir_.path() / "bg8.ico").c_str(), 0644), 0);
  Outcome outcome = Run();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.report, "desk16: Path/File access error: bg8.ico\n");

  fs::remove(dir_.path() / "bg8.ico");
  fs::create_symlink("/dev/zero", dir_.path() / "bg8.ico");
  outcome = Run();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.report, "desk16: Path/File access error: bg8.ico\n");

  // A link to a regular file is that file.
  FreshData();
  fs::rename(dir_.path() / "run.ico", dir_.path() / "real-run.ico");
  fs::create_symlink("real-run.ico", dir_.path() / "run.ico");
  EXPECT_EQ(Run().status, 0);
}

// A read that fails (the system's EIO: a link to this process's own memory, whose first page is
// never mapped) and a loop of symbolic links end in the report with their own messages.
TEST_F(BadInputTest, AFileThatCannotBeReadEndsInTheErrorReport) {
  fs::remove(dir_.path() / "run.ico");
  fs::create_symlink("/proc/self/mem", dir_.path() / "run.ico");
  Outcome outcome = Run();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.report, "desk16: Device I/O error: run.ico\n");

  FreshData();
  fs::remove(dir_.path() / "bg8.ico");
  fs::create_symlink("loop.ico", dir_.path() / "bg8.ico");
  fs::create_symlink("bg8.ico", dir_.path() / "loop.ico");
  outcome = Run();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.report, "desk16: Path/File access error: bg8.ico (a loop of symbolic links)\n");
}

// Memory that runs out after the file is read is "Out of memory" too: a file of 64 MB with no
// separator is one item, which needs as much again and more while it grows.
TEST_F(BadInputTest, MemoryRunningOutWhileReadingAnItemIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports a failed allocation itself";
#else
  Write("run", std::string(64 << 20, '7'));
  const Outcome outcome = RunLimited(100LL << 20);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.report, "desk16: Out of memory: run.ico\n");
#endif
}

// A file too big to hold in memory, here a hole of 4 GiB in a process allowed 256 MiB more than it
// uses, is "Out of memory". (Under AddressSanitizer a failed allocation stops the process, so
// this runs only in the plain build.)
TEST_F(BadInputTest, AFileTooBigToHoldIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports a failed allocation itself";
#else
  { std::ofstream hole(dir_.path() / "run.ico", std::ios::binary | std::ios::trunc); }
  ASSERT_EQ(truncate((dir_.path() / "run.ico").c_str(), 4LL << 30), 0);
  const Outcome outcome = RunLimited(256LL << 20);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.report, "desk16: Out of memory: run.ico\n");
#endif
}

// An item that is not a number reads as 0: bytes that are not text, between commas, make a
// one-pixel black icon, and the desktop starts.
TEST_F(BadInputTest, GarbageBetweenSeparatorsReadsAsZero) {
  Write("Programs", "\x01\x02,\xff\xfe\x80,\x7f\x1b");
  const Outcome outcome = Run();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.report, "");
  EXPECT_EQ(TheMachine().video().pixel(62, 464), 0);
  EXPECT_EQ(TheMachine().video().pixel(63, 464), 7);  // the button's face beside it
}

TEST_F(BadInputTest, CarriageReturnsAloneEndLinesAsCrLfDoes) {
  ASSERT_EQ(Run().status, 0);
  const Pixels shipped = Screen();
  for (const char* icon : kIcons) Write(icon, WithLineEnds(icon, "\r"));
  const Outcome outcome = Run();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.report, "");
  EXPECT_TRUE(Screen() == shipped);
}

// The 16-bit limits themselves are read; PlotPixel takes the low 8 bits of a colour and draws
// 16..255 as 15, so 32767 draws white and -32768 black.
TEST_F(BadInputTest, TheSixteenBitLimitsAreColours) {
  Write("run", "1,0,32767,-32768");
  const Outcome outcome = Run();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.report, "");
  EXPECT_EQ(TheMachine().video().pixel(8, 464), 15);
  EXPECT_EQ(TheMachine().video().pixel(9, 464), 0);
}

TEST_F(BadInputTest, AMissingOrFileDataDirectoryIsABadCommandLine) {
  dir_.Write("s.script", "wait 1\n");
  dir_.Write("plain", "");
  const struct {
    const char* data;
    const char* error;
  } cases[] = {
      {"gone", "desk16: cannot use the data directory gone: No such file or directory\n"},
      {"plain", "desk16: cannot use the data directory plain: Not a directory\n"},
  };
  for (const auto& c : cases) {
    const std::string command =
        std::string("'") + DESK16_BINARY + "' --headless --data " + c.data + " s.script 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << c.data;
    EXPECT_EQ(ReadFile(dir_.path() / "err.txt"), c.error);
  }
}

// A script of `lines` lines that keeps the pointer on the background, away from every button:
// moves, presses and releases, keys, a wait after every fourth line.
std::string LongScript(int lines) {
  const char* const kinds[] = {"move 600 100\n", "press left\n", "release left\n", "key a\n"};
  std::string script;
  for (int i = 0; i < lines; ++i) script += i % 4 == 3 ? "wait 1\n" : kinds[i % 4];
  return script;
}

// A cost that grew with the square of the length would not finish this within the test's
// timeout; how the run time and the memory grow with the length are measured by the benchmarks.
TEST_F(BadInputTest, AMillionLineScriptRunsToItsEnd) {
  const std::string script = LongScript(1'000'000) + "shot end.png\n";
  std::ostringstream errors;
  EXPECT_EQ(host::RunHeadlessScript(script, errors, dir_.path()), 0) << errors.str();
  EXPECT_TRUE(fs::exists(dir_.path() / "end.png"));
}

TEST_F(BadInputTest, AScriptLineTooLongOrNotTextIsRefusedWithStatus2) {
  const struct {
    std::string script, error;
  } cases[] = {
      {"wait 1\n# " + std::string(4095, 'x') + "\nshot never.png\n",
       "desk16: script line 2: the line is longer than 4096 bytes\n"},
      {"wait 1\nshot never.png\ntype ab\x01"
       "c\n",
       "desk16: script line 3: the line holds a byte that is not text (code 1)\n"},
      {std::string("shot never.png\nmove 1 2\0\n", 25),
       "desk16: script line 2: the line holds a byte that is not text (code 0)\n"},
      {"shot never.png\r\n\rwait 1\n",
       "desk16: script line 2: the line holds a byte that is not text (code 13)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    dir_.Write("bad.script", c.script);
    const std::string command =
        std::string("'") + DESK16_BINARY + "' --headless bad.script 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
    EXPECT_EQ(ReadFile(dir_.path() / "err.txt"), c.error);
    EXPECT_FALSE(fs::exists(dir_.path() / "never.png"));
  }
}

// The steps are held in about the script's own size: 16 MB of `type` lines (each character two
// steps) are all read within 64 MiB, to a bad last line that is reported before anything runs.
// With less memory than that, the script is refused as too big to hold.
TEST_F(BadInputTest, AScriptIsHeldInAboutItsOwnSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports a failed allocation itself";
#else
  const std::string line = "type " + std::string(4000, 'a') + "\n";
  std::string script;
  for (int i = 0; i < 4000; ++i) script += line;
  script += "bogus\n";
  Outcome outcome = RunLimited(64LL << 20, script);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.report, "desk16: script line 4001: unknown command 'bogus'\n");

  // A fresh process whose whole address space is 12 MB: the program itself needs about 8.
  dir_.Write("big.script", script);
  const std::string command = "(ulimit -v 12000; '" + std::string(DESK16_BINARY) +
                              "' --headless big.script 2>err.txt)";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
  EXPECT_EQ(ReadFile(dir_.path() / "err.txt"), "desk16: the script is too big to hold in memory\n");
#endif
}

// The tiling rules, straight from their description: copies step by W across and by H + 1 down
// from (0, 0); a row ends past x = 630, the tiling past y = 470 or after 9999 steps; a copy that
// would reach past x = 639 or y = 479 ends the program, and so does a saved tile of more than
// 40,000 bytes, before any copy.
struct Tiling {
  std::vector<std::pair<int, int>> copies;  // the tile drawn at (0, 0) first
  bool fails = false;
  int fail_x = 0, fail_y = 0;  // the copy that would not fit
};

Tiling TilingRules(int w, int h) {
  Tiling tiling;
  tiling.copies.push_back({0, 0});
  if (platform::SavedImageBytes(w + 1, h + 1) > platform::SaveBuffer::kBytes) {
    tiling.fails = true;
    return tiling;
  }
  int x = 0, y = 0;
  for (int step = 1; step <= 9999; ++step) {
    x += w;
    if (x > 630) {
      x = 0;
      y += h + 1;
    }
    if (y > 470) break;
    if (x + w > 639 || y + h > 479) {
      tiling.fails = true;
      tiling.fail_x = x;
      tiling.fail_y = y;
      break;
    }
    tiling.copies.push_back({x, y});
  }
  return tiling;
}

// Every pixel of the tile is a colour other than black, so a copy shows wherever it is drawn.
int TileColour(int i, int k) { return 1 + (i * 3 + k * 5) % 15; }

class TileSizeTest : public ScreenTest, public testing::WithParamInterface<int> {
 protected:
  void WriteTile(int w, int h) {
    std::string contents = std::to_string(w) + "," + std::to_string(h) + "\r\n";
    for (int i = 0; i <= w; ++i)
      for (int k = 0; k <= h; ++k) contents += std::to_string(TileColour(i, k)) + "\r\n";
    dir_.Write("bg8.ico", contents);
  }

  int At(int x, int y) { return video().pixel(x, y); }

  ScratchDir dir_;
};

// Each tile either fits or fails with "Illegal function call" at the copy the rules name: the
// last copy before it is on the screen (its bottom right pixel, which no later copy covers),
// and the failing one is not.
TEST_P(TileSizeTest, EveryHeightEitherFitsOrFailsWhereTheRulesSay) {
  const int w = GetParam() - 1;
  for (int h = 0; h < 40; ++h) {
    SCOPED_TRACE("tile " + std::to_string(w + 1) + "x" + std::to_string(h + 1));
    WriteTile(w, h);
    SetGraphicsMode();
    const Tiling rules = TilingRules(w, h);
    testing::internal::CaptureStderr();
    const int status = EndStatus([] { DrawBackground(); });
    const std::string report = testing::internal::GetCapturedStderr();
    if (!rules.fails) {
      EXPECT_EQ(status, -1) << report;
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(report, "desk16: Illegal function call: bg8.ico (the last file read)\n");
    }
    const auto [last_x, last_y] = rules.copies.back();
    if (!rules.fails || last_y + h >= kBelowReport) {
      EXPECT_EQ(At(last_x + w, last_y + h), TileColour(w, h));
    }
    if (rules.fails && rules.fail_y >= kBelowReport) {
      const int inside_x = rules.fail_x + (rules.fail_x == 0 ? 0 : 1);
      EXPECT_EQ(At(inside_x, rules.fail_y), 0)
          << "the copy at " << rules.fail_x << "," << rules.fail_y << " was drawn";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths1To40, TileSizeTest, testing::Range(1, 41));

}  // namespace
