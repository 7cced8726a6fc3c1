// The headless host: when script lines run relative to the polls, the virtual clock, shots, and
// how a run ends. The first tests drive the host's polls by hand on a powered-on machine; the
// later ones run the whole desktop through RunHeadlessScript.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/script/headless_host.h"
#include "host/shots/png.h"
#include "host/frame/pointer.h"
#include "shell/taskbar_clock.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/picture.h"

namespace {

namespace fs = std::filesystem;
using platform::TheMachine;

class HeadlessHostTest : public MachineTest {
 protected:
  // A host on the parsed script, started as it is before the system starts.
  host::HeadlessHost& Started(const std::string& script) {
    host::ScriptReader reader;
    EXPECT_TRUE(reader.Feed(script) && reader.Finish()) << reader.error();
    headless_ =
        std::make_unique<host::HeadlessHost>(std::move(reader.script()), dir_.path(), err_);
    headless_->Start();
    return *headless_;
  }

  // Polls until `done` holds and returns the number of the poll after which it first did, or -1
  // if the run ended first.
  template <class Condition>
  int PollsUntil(host::HeadlessHost& h, Condition done) {
    for (int polls = 1; h.Poll(); ++polls) {
      if (done()) return polls;
    }
    return -1;
  }

  // The number of the poll that ends the run (returns false).
  static int EndingPoll(host::HeadlessHost& h) {
    int polls = 1;
    while (h.Poll()) ++polls;
    return polls;
  }

  platform::MouseDriver& mouse() { return TheMachine().mouse(); }
  platform::Keyboard& keyboard() { return TheMachine().keyboard(); }
  const platform::ClockReading& clock() { return TheMachine().clock().reading(); }

  std::vector<std::uint8_t> Shot(const std::string& name) { return ReadShot(dir_.path() / name); }

  std::vector<std::uint8_t> Screen() {
    const std::uint8_t* p = video().pixels();
    return {p, p + 640 * 480};
  }

  ScratchDir dir_;
  std::ostringstream err_;
  std::unique_ptr<host::HeadlessHost> headless_;
};

TEST_F(HeadlessHostTest, LinesBeforeTheFirstWaitRunBeforeTheSystemStarts) {
  host::HeadlessHost& h = Started("move 10 20\npress right\nkey a\nwait 5\nmove 30 40\nwait 1\n");
  EXPECT_EQ(mouse().x(), 10);
  EXPECT_EQ(mouse().y(), 20);
  EXPECT_EQ(mouse().buttons(), 2);
  EXPECT_EQ(keyboard().waiting(), 1);
  EXPECT_EQ(PollsUntil(h, [&] { return mouse().x() == 30; }), 6);
}

TEST_F(HeadlessHostTest, AShotAlsoWaitsForTheFirstPoll) {
  host::HeadlessHost& h = Started("move 1 2\nshot first.png\nmove 3 4\nwait 1\n");
  EXPECT_EQ(mouse().x(), 1);
  EXPECT_FALSE(fs::exists(dir_.path() / "first.png"));
  EXPECT_TRUE(h.Poll());
  EXPECT_TRUE(fs::exists(dir_.path() / "first.png"));
  EXPECT_EQ(mouse().x(), 3);
  EXPECT_FALSE(h.Poll());
}

TEST_F(HeadlessHostTest, AKeyThatFindsTheBufferFullIsDropped) {
  std::string script;
  for (char c = 'a'; c < 'a' + 16; ++c) script += std::string("key ") + c + "\n";
  Started(script);
  EXPECT_EQ(keyboard().waiting(), 15);
  std::string taken;
  while (keyboard().waiting() > 0) taken += keyboard().Take();
  EXPECT_EQ(taken, "abcdefghijklmno");
}

TEST_F(HeadlessHostTest, AWaitOfMsElapsesAfterMsPolls) {
  for (int ms : {0, 1, 3, 20}) {
    SCOPED_TRACE(ms);
    TheMachine().Reset();
    host::HeadlessHost& h = Started("wait " + std::to_string(ms) + "\nmove 100 100\nwait 1000\n");
    EXPECT_EQ(PollsUntil(h, [&] { return mouse().x() == 100; }), ms + 1);
    EXPECT_EQ(h.virtual_ms(), ms + 1);
  }
}

TEST_F(HeadlessHostTest, WaitsFollowOneAnotherAndTheScriptRunsOut) {
  host::HeadlessHost& h = Started("wait 2\nmove 1 1\nwait 3\nmove 2 2\nwait 4\n");
  EXPECT_EQ(PollsUntil(h, [&] { return mouse().x() == 1; }), 3);
  EXPECT_EQ(PollsUntil(h, [&] { return mouse().x() == 2; }), 3);
  EXPECT_EQ(EndingPoll(h), 4);
  EXPECT_FALSE(h.Poll());  // once ended, the run stays ended
}

TEST_F(HeadlessHostTest, AnEmptyScriptEndsAtTheFirstPoll) {
  EXPECT_EQ(EndingPoll(Started("# nothing to do\n")), 1);
}

TEST_F(HeadlessHostTest, ClickHoldsTheLeftButtonForTwentyPolls) {
  host::HeadlessHost& h = Started("click 100 200\nwait 5\n");
  EXPECT_EQ(mouse().x(), 100);
  EXPECT_EQ(mouse().y(), 200);
  EXPECT_EQ(mouse().buttons(), 1);
  EXPECT_EQ(PollsUntil(h, [&] { return mouse().buttons() == 0; }), 21);
  EXPECT_EQ(EndingPoll(h), 46 - 21);
}

TEST_F(HeadlessHostTest, TypeGivesOneKeyEveryFivePolls) {
  host::HeadlessHost& h = Started("type a b\n");
  EXPECT_EQ(keyboard().Take(), "a");
  EXPECT_EQ(PollsUntil(h, [&] { return keyboard().waiting() > 0; }), 6);
  EXPECT_EQ(keyboard().Take(), " ");
  EXPECT_EQ(PollsUntil(h, [&] { return keyboard().waiting() > 0; }), 5);
  EXPECT_EQ(keyboard().Take(), "b");
  EXPECT_EQ(EndingPoll(h), 5);
}

TEST_F(HeadlessHostTest, ExtendedKeysReachTheBufferAsTwoCharacters) {
  Started("key up\nkey f12\nkey enter\n");
  EXPECT_EQ(keyboard().Take(), std::string("\0H", 2));
  EXPECT_EQ(keyboard().Take(), std::string("\0\x86", 2));
  EXPECT_EQ(keyboard().Take(), "\r");
}

TEST_F(HeadlessHostTest, TheVirtualClockStartsAtNoonOnNewYearsDay2000) {
  host::HeadlessHost& h = Started("wait 100\n");
  EXPECT_EQ(TheMachine().clock().TimeText(), "12:00:00");
  EXPECT_EQ(TheMachine().clock().DateText(), "01-01-2000");
  for (int i = 0; i < 30; ++i) h.Poll();
  EXPECT_EQ(clock().hundredths, 3);
  EXPECT_EQ(clock().second, 0);
}

TEST_F(HeadlessHostTest, TheVirtualClockRunsAcrossMidnight) {
  host::HeadlessHost& h = Started("clock 23:59:59.99 12-31-1999\nwait 100\n");
  EXPECT_EQ(clock().hundredths, 99);
  for (int i = 0; i < 9; ++i) h.Poll();
  EXPECT_EQ(clock().day, 31);
  EXPECT_EQ(clock().hundredths, 99);
  h.Poll();
  EXPECT_EQ(TheMachine().clock().DateText(), "01-01-2000");
  EXPECT_EQ(clock().hour, 0);
  EXPECT_EQ(clock().minute, 0);
  EXPECT_EQ(clock().second, 0);
  EXPECT_EQ(clock().hundredths, 0);
}

TEST_F(HeadlessHostTest, AClockLineSetsTheClockFromThatPoll) {
  host::HeadlessHost& h = Started("wait 5\nclock 08:00:00.00 06-15-2010\nwait 100\n");
  for (int i = 0; i < 5; ++i) h.Poll();
  EXPECT_EQ(clock().hour, 12);
  EXPECT_EQ(TheMachine().clock().DateText(), "01-01-2000");
  for (int i = 0; i < 21; ++i) h.Poll();
  EXPECT_EQ(TheMachine().clock().DateText(), "06-15-2010");
  EXPECT_EQ(clock().hour, 8);
  EXPECT_EQ(clock().hundredths, 2);
}

TEST_F(HeadlessHostTest, ShotWritesTheScreenAndThePointerOnlyWhenShown) {
  video().SetGraphicsMode();
  video().Fill(0, 0, 639, 479, 4);
  video().Fill(100, 100, 200, 150, 9);
  platform::MouseRegisters show{1};
  mouse().Call(show);
  mouse().HostMove(150, 120);
  host::HeadlessHost& h = Started("wait 1\nshot plain.png\nshot arrow.png pointer\n");
  EXPECT_EQ(EndingPoll(h), 2) << err_.str();
  std::vector<std::uint8_t> expected = Screen();
  EXPECT_TRUE(Shot("plain.png") == expected);
  host::DrawPointer(expected.data(), 150, 120);
  EXPECT_TRUE(Shot("arrow.png") == expected);
  EXPECT_EQ(Shot("arrow.png")[120 * 640 + 150], 0);   // the arrow's black tip at the hot spot
  EXPECT_EQ(Shot("arrow.png")[128 * 640 + 152], 15);  // its white body

  platform::MouseRegisters hide{2};
  mouse().Call(hide);
  host::HeadlessHost& hidden = Started("wait 1\nshot hidden.png pointer\n");
  EXPECT_EQ(EndingPoll(hidden), 2);
  EXPECT_TRUE(Shot("hidden.png") == Screen());
}

TEST_F(HeadlessHostTest, ThePointerIsClippedAtTheScreenEdge) {
  std::vector<std::uint8_t> pixels(640 * 480, 7);
  host::DrawPointer(pixels.data(), 635, 470);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int arrow = host::PointerPixel(x - 635, y - 470);
      ASSERT_EQ(pixels[y * 640 + x], arrow < 0 ? 7 : arrow) << x << "," << y;
    }
  }
  host::DrawPointer(pixels.data(), -20, -30);  // wholly off the screen: nothing to draw
  host::DrawPointer(pixels.data(), 640, 0);
}

TEST_F(HeadlessHostTest, ATextModeScreenIsShotAsItIs) {
  video().Print("HELLO", platform::LineEnd::kStay);
  host::HeadlessHost& h = Started("shot text.png\n");
  EXPECT_EQ(EndingPoll(h), 1);
  EXPECT_FALSE(video().graphics_mode());
  EXPECT_TRUE(Shot("text.png") == Screen());
}

TEST_F(HeadlessHostTest, AShotThatCannotBeWrittenEndsTheRun) {
  host::HeadlessHost& h = Started("shot missing/a.png\nmove 5 5\n");
  EXPECT_FALSE(h.Poll());
  EXPECT_TRUE(h.shot_failed());
  EXPECT_EQ(err_.str(), "desk16: cannot write missing/a.png: No such file or directory\n");
  EXPECT_NE(mouse().x(), 5);
}

// The whole desktop, from the shipped icon files.
TEST_F(HeadlessRunTest, TheRunEndsWithStatus0WhenTheScriptRunsOut) {
  EXPECT_EQ(Run(""), 0) << errors_;
  EXPECT_EQ(Run("wait 200\n"), 0) << errors_;
  EXPECT_EQ(errors_, "");
}

TEST_F(HeadlessRunTest, AShotAtTheFirstPollSeesTheDesktopDrawn) {
  ASSERT_EQ(Run("shot first.png\n"), 0) << errors_;
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(dir_.path() / "first.png", pixels, w, h, error)) << error;
  EXPECT_EQ(pixels[470 * 640 + 400], 7);  // the taskbar's face
}

TEST_F(HeadlessRunTest, TheClockLineIsReadByTheFirstClockDrawing) {
  ASSERT_EQ(Run("clock 13:07:00.00 12-22-2026\nwait 10\n"), 0) << errors_;
  EXPECT_EQ(LastClockText, "1:07 PM");
}

TEST_F(HeadlessRunTest, ShutdownEndsTheRunBeforeTheRemainingLines) {
  EXPECT_EQ(Run("wait 10\nclick 300 467\nwait 50\nshot never.png\n"), 0) << errors_;
  EXPECT_FALSE(HasShot("never.png"));
}

TEST_F(HeadlessRunTest, TheErrorReportEndsWithStatus1ByKeyOrByTheEndOfTheScript) {
  fs::remove(dir_.path() / "run.ico");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("wait 10\nshot report.png\n"), 1);
  EXPECT_EQ(Run("wait 10\nkey a\nwait 10\nshot never.png\n"), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(HasShot("report.png"));
  EXPECT_FALSE(HasShot("never.png"));
}

TEST_F(HeadlessRunTest, ABadLineRunsNothing) {
  EXPECT_EQ(Run("shot early.png\nwait 5\nclik 1 2\n"), 2);
  EXPECT_EQ(errors_, "desk16: script line 3: unknown command 'clik'\n");
  EXPECT_FALSE(HasShot("early.png"));
}

TEST_F(HeadlessRunTest, AShotThatCannotBeWrittenGivesStatus2) {
  EXPECT_EQ(Run("wait 10\nshot no/such/dir.png\nwait 10\n"), 2);
  EXPECT_EQ(errors_, "desk16: cannot write no/such/dir.png: No such file or directory\n");
}

TEST_F(HeadlessRunTest, ThePointerShotShowsTheDriversPointer) {
  ASSERT_EQ(Run("wait 10\nmove 300 200\nwait 10\nshot plain.png\nshot arrow.png pointer\n"), 0)
      << errors_;
  std::vector<std::uint8_t> plain, arrow;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(dir_.path() / "plain.png", plain, w, h, error)) << error;
  ASSERT_TRUE(ReadIndexedPng(dir_.path() / "arrow.png", arrow, w, h, error)) << error;
  host::DrawPointer(plain.data(), 300, 200);
  EXPECT_TRUE(plain == arrow);
}

// The program itself, run as a user runs it.
class CommandLineTest : public ::testing::Test {
 protected:
  struct Outcome {
    int status;
    std::string out, err;
  };

  // Runs `prefix desk16 args` through the shell in the scratch directory.
  Outcome Desk16(const std::string& args, const std::string& prefix = "") {
    std::string command = prefix + " '" + DESK16_BINARY + "' " + args + " >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read("out.txt"), Read("err.txt")};
  }

  std::string Read(const std::string& name) {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::string DataDir() { return std::string(DESK16_SOURCE_DIR) + "/data"; }

  ScratchDir dir_;
};

TEST_F(CommandLineTest, ABadCommandLineExitsWith2AndOneLine) {
  dir_.Write("s.script", "wait 1\n");
  dir_.Write("bad.script", "wait 1\nclik 2 3\n");
  struct Case {
    std::string args, error;
  };
  const std::string hint = "; try desk16 --help\n";
  const std::string kClock = "a real time and date as HH:MM:SS.hh MM-DD-YYYY, years 1980 to 2099";
  const std::string kRate = "desk16: --speech-rate needs words a minute, from 80 to 450" + hint;
  const std::string kNoSpeech =
      "desk16: --speech-voice, --speech-language and --speech-rate go with --speak or --speak-to" +
      hint;
  const Case cases[] = {
      {"--bogus", "desk16: unknown option '--bogus'" + hint},
      {"-x", "desk16: unknown option '-x'" + hint},
      {"--scale 0", "desk16: --scale needs a whole number from 1 to 8" + hint},
      {"--scale 9", "desk16: --scale needs a whole number from 1 to 8" + hint},
      {"--scale two", "desk16: --scale needs a whole number from 1 to 8" + hint},
      {"--scale", "desk16: --scale needs a whole number from 1 to 8" + hint},
      {"--data", "desk16: --data needs a directory" + hint},
      {"--headless", "desk16: --headless needs a SCRIPT (a file, or -)" + hint},
      {"--headless a b", "desk16: unexpected argument 'b'" + hint},
      {"s.script", "desk16: unexpected argument 's.script' (a SCRIPT goes with --headless)" + hint},
      {"--headless --scale 2 s.script", "desk16: --scale is for the window, not --headless" + hint},
      {"--headless --fullscreen s.script",
       "desk16: --fullscreen is for the window, not --headless" + hint},
      {"--headless --stats s.script", "desk16: --stats is for the window, not --headless" + hint},
      {"--update-expected", "desk16: --update-expected goes with --headless" + hint},
      {"--film t.gif", "desk16: --film goes with --headless (in the window, Ctrl+F5 films)" + hint},
      {"--headless s.script --film", "desk16: --film needs a file name (OUT.gif)" + hint},
      {"--headless missing.script",
       "desk16: cannot read missing.script: No such file or directory\n"},
      {"--headless .", "desk16: cannot read .: Is a directory\n"},
      {"--headless --data nowhere s.script",
       "desk16: cannot use the data directory nowhere: No such file or directory\n"},
      {"--data nowhere",
       "desk16: cannot use the data directory nowhere: No such file or directory\n"},
      // What the window is to write is checked before it opens.
      {"--record nowhere/s.script",
       "desk16: cannot write the recording nowhere/s.script: No such file or directory\n"},
      {"--record s.script",
       "desk16: cannot write the recording s.script: it is a file that is not a desk16 "
       "recording; a recording replaces only an earlier recording\n"},
      {"--shot-dir nowhere",
       "desk16: cannot use the screenshot directory nowhere: No such file or directory\n"},
      {"--shot-dir s.script",
       "desk16: cannot use the screenshot directory s.script: not a directory\n"},
      {"--play missing.script",
       "desk16: cannot read missing.script: No such file or directory\n"},
      {"--play bad.script", "desk16: script line 2: unknown command 'clik'\n"},
      {"--record r.script --play s.script",
       "desk16: --record and --play do not go together" + hint},
      {"--headless --record r.script s.script",
       "desk16: --record, --play and --shot-dir are for the window, not --headless" + hint},
      // The clock's reading: out of the clock's range, or badly written.
      {"--clock '12:00:00.00 01-01-1979'",
       "desk16: --clock needs " + kClock + ", not '12:00:00.00 01-01-1979'" + hint},
      {"--clock '12:00:00.00 02-29-2100'",
       "desk16: --clock needs " + kClock + ", not '12:00:00.00 02-29-2100'" + hint},
      {"--clock '24:00:00.00 01-01-2000'",
       "desk16: --clock needs " + kClock + ", not '24:00:00.00 01-01-2000'" + hint},
      {"--clock 12:00:00.00", "desk16: --clock needs " + kClock + ", not '12:00:00.00'" + hint},
      {"--clock '12:00 01-01-2000'",
       "desk16: --clock needs " + kClock + ", not '12:00 01-01-2000'" + hint},
      {"--clock", "desk16: --clock needs " + kClock + hint},
      {"--headless --clock '12:00:00.00 01-01-2000' s.script",
       "desk16: --clock is for the window, not --headless" + hint},
      // The show's options: the demo's script is read, and refused as --play's is, before the
      // window opens.
      {"--demo missing.script", "desk16: cannot read missing.script: No such file or directory\n"},
      {"--demo bad.script", "desk16: script line 2: unknown command 'clik'\n"},
      {"--demo", "desk16: --demo needs a file" + hint},
      {"--idle-reset", "desk16: --idle-reset needs minutes, from 0 (never) to 1440" + hint},
      {"--idle-reset -1", "desk16: --idle-reset needs minutes, from 0 (never) to 1440" + hint},
      {"--idle-reset 1441", "desk16: --idle-reset needs minutes, from 0 (never) to 1440" + hint},
      {"--idle-reset 1.2.3", "desk16: --idle-reset needs minutes, from 0 (never) to 1440" + hint},
      {"--idle-reset .", "desk16: --idle-reset needs minutes, from 0 (never) to 1440" + hint},
      {"--kiosk --record r.script",
       "desk16: --record does not go with --kiosk, --idle-reset or --demo" + hint},
      {"--record r.script --idle-reset 5",
       "desk16: --record does not go with --kiosk, --idle-reset or --demo" + hint},
      {"--demo s.script --play s.script", "desk16: --play and --demo do not go together" + hint},
      {"--headless --kiosk s.script", "desk16: --kiosk is for the window, not --headless" + hint},
      // Speech: the voice's options need speech, and are checked before espeak-ng is loaded.
      {"--headless --speak s.script", "desk16: --speak is for the window, not --headless" + hint},
      {"--headless s.script --speak-to", "desk16: --speak-to needs a file name (OUT.wav)" + hint},
      {"--speak --speech-rate 79", kRate},
      {"--speak --speech-rate 451", kRate},
      {"--speak --speech-rate fast", kRate},
      {"--headless --speech-rate 200 s.script", kNoSpeech},
      {"--speech-voice en-gb", kNoSpeech},
      {"--speak --speech-voice en-gb --speech-language de",
       "desk16: --speech-voice and --speech-language do not go together (a voice has its "
       "language)" + hint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome outcome = Desk16(c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, c.error);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(CommandLineTest, HelpDescribesTheOptions) {
  Outcome outcome = Desk16("--help");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.rfind("usage: desk16 [--data DIR] [--scale N] [--fullscreen]", 0), 0u)
      << outcome.out;
  EXPECT_NE(outcome.out.find("--headless"), std::string::npos);
  EXPECT_EQ(outcome.err, "");
}

// "--" ends the options: what follows is the SCRIPT, whatever it begins with.
TEST_F(CommandLineTest, TwoDashesEndTheOptions) {
  dir_.Write("-s.script", "wait 1\n");
  const std::string data = "--data '" + DataDir() + "' ";
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {data + "--headless -- -s.script", 0, ""},
      {data + "--headless -- --help", 2, "desk16: cannot read --help: No such file or directory\n"},
      {data + "--headless -- -s.script -s.script", 2,
       "desk16: unexpected argument '-s.script'; try desk16 --help\n"},
      {data + "-- -s.script", 2,
       "desk16: unexpected argument '-s.script' (a SCRIPT goes with --headless); try desk16 "
       "--help\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome outcome = Desk16(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
  }
}

// Output asked for that cannot be written (standard output on a full disk) fails with status 2
// and says so, and a byte that is not printable in an argument is shown escaped.
TEST_F(CommandLineTest, AFailedWriteOfTheUsageIsStatus2) {
  for (const char* what : {"usage", "version"}) {
    SCOPED_TRACE(what);
    const std::string option = std::string(what) == "usage" ? "--help" : "--version";
    std::string command = "'" + std::string(DESK16_BINARY) + "' " + option + " >/dev/full 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(Read("err.txt"), "desk16: cannot write the " + std::string(what) +
                                   " to standard output: No space left on device\n");
  }
  const Outcome outcome = Desk16("\"$(printf -- '--scale\\342\\200\\213')\"");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "desk16: unknown option '--scale\\xE2\\x80\\x8B'; try desk16 --help\n");
}

TEST_F(CommandLineTest, VersionPrintsTheProjectVersion) {
  Outcome outcome = Desk16("--version");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, std::string("desk16 ") + DESK16_VERSION + "\n");
  EXPECT_EQ(outcome.err, "");
}

// A script that never ends is read as it comes, in memory a fraction of its size, and refused
// once it passes the limit; a device that never ends a line is refused at its first line.
TEST_F(CommandLineTest, AScriptThatNeverEndsIsRefusedWith2) {
  const struct {
    const char* input;
    const char* script;
    const char* error;
  } cases[] = {
      {"yes 'wait 1' | ", "-", "desk16: script line 9586981: the script is longer than 64 MiB\n"},
      {"yes 'wait 10' | ", "-", "desk16: script line 8388609: the script is longer than 64 MiB\n"},
      {"< /dev/zero ", "-", "desk16: script line 1: the line is longer than 4096 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string command = std::string(c.input) + "'" + std::string(DESK16_BINARY) +
                                "' --headless " + c.script + " 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(Read("err.txt"), c.error);
  }
}

// A script named on the command line is a regular file: a FIFO (which would wait for a writer
// for good) or a device is refused at once, before any window opens.
TEST_F(CommandLineTest, AScriptThatIsAFifoOrADeviceIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo((dir_.path() / "fifo").c_str(), 0644), 0);
  const std::string fifo = "desk16: cannot read fifo: it is a FIFO, not a regular file; give a "
                           "piped script as -\n";
  const struct {
    std::string args, error;
  } cases[] = {
      {"--headless fifo", fifo},
      {"--play fifo", fifo},
      {"--demo fifo", fifo},
      {"--headless /dev/null", "desk16: cannot read /dev/null: it is a device, not a regular "
                               "file; give a piped script as -\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome outcome = Desk16("--data '" + DataDir() + "' " + c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, c.error);
  }
}

TEST_F(CommandLineTest, WithNoDisplayTheWindowSaysWhatToDo) {
  Outcome outcome =
      Desk16("--data '" + DataDir() + "'", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "desk16: no display: DISPLAY is not set; run it under xvfb-run, or use --headless "
            "SCRIPT\n");
}

// The window on SDL's display-less video driver, left alone for a while, then ended by SIGTERM
// as Shutdown ends it. The desktop polls without pause; an idle host must answer with rests that
// last to the clock's next half second, and present nothing new. The figures are the host's own
// --stats counts, held against the length of the idle period, not against a speed.
TEST_F(CommandLineTest, AnIdleWindowRestsToTheClockAndSigtermEndsItWithStatus0) {
  const std::string command = "XDG_STATE_HOME='" + dir_.path().string() +
                              "/state' SDL_VIDEODRIVER=dummy '" + std::string(DESK16_BINARY) +
                              "' --stats --data '" + DataDir() +
                              "' 2>err.txt & pid=$!; "
                              // The idle time begins once SDL is in, however busy the machine.
                              "until grep -q libSDL2 /proc/$pid/maps 2>/dev/null || "
                              "! kill -0 $pid 2>/dev/null; do sleep 0.05; done; "
                              "sleep 2; kill -TERM $pid; wait $pid; echo $? >out.txt";
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count();
  EXPECT_EQ(Read("out.txt"), "0\n") << Read("err.txt");

  const std::string stats = Read("err.txt");
  std::smatch frames, polls, rests;
  ASSERT_TRUE(std::regex_search(stats, frames, std::regex("frames presented: (\\d+)"))) << stats;
  ASSERT_TRUE(std::regex_search(stats, polls, std::regex("polls: (\\d+)"))) << stats;
  ASSERT_TRUE(std::regex_search(stats, rests,
                                std::regex("rests: (\\d+): (\\d+) to the clock's half second")))
      << stats;
  const long frame_count = std::stol(frames[1]), poll_count = std::stol(polls[1]);
  const long rest_count = std::stol(rests[1]), to_clock = std::stol(rests[2]);
  // The desktop's first frame, and one more if the minute turned meanwhile.
  EXPECT_GE(frame_count, 1) << stats;
  EXPECT_LE(frame_count, 2) << stats;
  // One more for a rest that the system's timer ends a moment before its half second (SDL's
  // display-less wait counts whole milliseconds): the next rest then ends at the same one.
  EXPECT_LE(to_clock, elapsed_ms / 500 + 2) << "woke before the clock's half second\n" << stats;
  // Each wake-up lets the desktop poll again once before the host rests: a host that polled on
  // without resting (or with naps too short to count) shows many polls per rest.
  EXPECT_LE(poll_count, 2 * (rest_count + frame_count) + 2) << stats;
}

TEST_F(CommandLineTest, HeadlessShotsGoToTheStartingDirectoryNotTheDataDirectory) {
  Outcome outcome = Desk16("--headless --data '" + DataDir() + "' -",
                           "printf 'wait 10\\nshot from-stdin.png\\n' |");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(fs::exists(dir_.path() / "from-stdin.png"));
  EXPECT_FALSE(fs::exists(fs::path(DataDir()) / "from-stdin.png"));
}

// A recording's lines are each written whole in one write, so a kill leaves whole lines; a
// recording cut off inside a line anyway (copied in part, say) plays up to its last whole line.
// Any other script's last line counts without its line end.
TEST_F(CommandLineTest, ARecordingCutOffInALinePlaysUpToItsLastWholeLine) {
  const std::string lines =
      "clock 13:07:00.00 12-22-2026\nwait 0\nmove 20 467\nwait 5\nshot a.png pointer\nwait 10\nmove 3";
  dir_.Write("cut.script", "# desk16 recording: made in a test\n" + lines);
  Outcome outcome = Desk16("--headless --data '" + DataDir() + "' cut.script");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "desk16: cut.script: the recording's last line is cut off; it is not run\n");
  EXPECT_TRUE(fs::exists(dir_.path() / "a.png"));
  dir_.Write("plain.script", lines);
  outcome = Desk16("--headless --data '" + DataDir() + "' plain.script");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "desk16: script line 7: wrong number of words; expected: move X Y\n");
}

// A recording's relative names are its own folder's, so that one moved with its screenshots
// replays anywhere; any other script's, and the film the command line names, are where desk16
// was started.
TEST_F(CommandLineTest, ARecordingsShotsLandBesideItAnOrdinaryScriptsWhereDesk16Started) {
  const std::string lines = "wait 5\nshot shots/a.replay.png pointer\nwait 5\n";
  struct Case {
    const char* script;
    const char* shot;      // where the shot lands
    const char* not_shot;  // where it must not
  } const cases[] = {
      {"moved/r.script", "moved/shots/a.replay.png", "shots/a.replay.png"},
      {"moved/plain.script", "shots/a.replay.png", "moved/shots/a.replay.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    fs::remove_all(dir_.path() / "moved");
    fs::remove_all(dir_.path() / "shots");
    fs::create_directories(dir_.path() / "moved" / "shots");
    fs::create_directories(dir_.path() / "shots");
    dir_.Write("moved/r.script", "# desk16 recording: made in a test\n" + lines);
    dir_.Write("moved/plain.script", lines);
    const fs::path film = dir_.path() / "film.gif";
    fs::remove(film);
    Outcome outcome =
        Desk16("--headless --data '" + DataDir() + "' --film film.gif " + c.script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(dir_.path() / c.shot));
    EXPECT_FALSE(fs::exists(dir_.path() / c.not_shot));
    EXPECT_TRUE(fs::exists(film));
  }
}

// A recording made before recordings named their replays' own files named the person's
// screenshot by its absolute name, and its closing shot by the name given to --record: replayed,
// it writes beside the screenshot, never over it, and its closing shot beside the recording
// (not in a folder of the same name inside the recording's). An ordinary script writes what it
// names.
TEST_F(CommandLineTest, AnOlderRecordingsReplayWritesBesideThePersonsScreenshot) {
  const fs::path mine = dir_.path() / "Pictures" / "desk16-1.png";
  const fs::path beside = dir_.path() / "Pictures" / "desk16-1.replay.png";
  const fs::path last = dir_.path() / "rec" / "old.last.png";
  const std::string mark = "# desk16 recording: made in a test\n";
  const struct {
    std::string first_line, last_named;
    bool kept;  // the person's screenshot left as it was
  } cases[] = {
      {mark, "rec/old.last.png", true},
      {mark, last.string(), true},
      {"", "rec/old.last.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line + c.last_named);
    fs::remove_all(dir_.path() / "Pictures");
    fs::remove_all(dir_.path() / "rec");
    fs::create_directories(dir_.path() / "Pictures");
    fs::create_directories(dir_.path() / "rec");
    WritePicture(mine, Screen(640 * 480, 1));  // the person's own: all blue
    dir_.Write("rec/old.script", c.first_line + "wait 5\nshot " + mine.string() +
                                     " pointer\nwait 5\nshot " + c.last_named + " pointer\n");
    Outcome outcome = Desk16("--headless --data '" + DataDir() + "' rec/old.script");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadShot(mine) == Screen(640 * 480, 1), c.kept);
    EXPECT_EQ(fs::exists(beside), c.kept);
    EXPECT_TRUE(fs::exists(last));
  }
}

TEST_F(CommandLineTest, ABadScriptLineExitsWith2) {
  dir_.Write("bad.script", "wait 10\nclik 20 467\n");
  Outcome outcome = Desk16("--headless --data '" + DataDir() + "' bad.script");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "desk16: script line 2: unknown command 'clik'\n");
}

TEST_F(CommandLineTest, TheErrorReportExitsWith1) {
  dir_.Write("s.script", "wait 10\n");
  Outcome outcome = Desk16("--headless --data . s.script");  // no icon files here
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err.rfind("desk16: File not found", 0), 0u) << outcome.err;
}

}  // namespace
