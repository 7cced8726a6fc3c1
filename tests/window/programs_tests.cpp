// --programs: the Run dialog starts the program a table names, in a real window. The program is
// the test's own, a shell script that writes its arguments to a file and ends, found by a
// relative path from where desk16 started; its arguments hold what a shell would take apart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/process_alive.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;

class ProgramsWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (IsSkipped()) return;
    // mark NAME ARGS...: ARGS, one a line, in ran-NAME (written whole), then the end. The
    // Windows build under wine starts the same program built for Windows (tests/cross/mark.c).
    if (const char* windows_mark = std::getenv("DESK16_TEST_MARK_EXE")) {
      fs::copy_file(windows_mark, dir_.path() / "mark.exe");
      return;
    }
    dir_.Write("mark",
               "#!/bin/sh\nn=$1; shift\nprintf '%s\\n' \"$@\" > \"ran-$n.new\" && "
               "mv \"ran-$n.new\" \"ran-$n\"\n");
    fs::permissions(dir_.path() / "mark", fs::perms::owner_all);
  }

  // Waits for `done`, at most kPatience; true when it came.
  template <class Done>
  bool WaitFor(Done done) {
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (!done() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
    return done();
  }
  bool WaitForFile(const fs::path& file) {
    return WaitFor([&] { return fs::exists(file); });
  }

  // Opens Run (its button at screen pixel (20, 467) of the picture placed as `at`), types `text`
  // and closes the dialog with `key`.
  void TypeAndClose(const std::string& text, const std::string& key,
                    const Placement& at = {1, 0, 0}) {
    const std::string id = std::to_string(window_);
    Xdo({"mousemove", "--window", id, std::to_string(at.WindowX(20)),
         std::to_string(at.WindowY(467)), "click", "1"});
    ASSERT_EQ(said_.WaitFor("Text field", desk16_), "Text field, empty.") << said_.Text();
    Xdo({"type", "--window", id, "--delay", "20", text});
    Xdo({"key", "--window", id, key});
  }

  TranscriptLines said_{dir_.path() / "said.txt"};
};

TEST_F(ProgramsWindowTest, RunStartsANameOfTheTableAsWrittenAndNothingElse) {
  dir_.Write("programs",
             "# the test's own program, with words a shell would take apart\n"
             "NOTEPAD  ./mark notepad \"a;b $(id)\" `id` * ~\n"
             "\"MY GAME\" ./mark game\n");
  const std::string clock = "13:07:00.00 12-22-2026";
  std::vector<Screen> shots;
  ASSERT_EQ(RunHeadless("clock " + clock +
                            "\nwait 10\nclick 20 467\nwait 50\ntype notepad\n"
                            "key enter\nwait 20\nshot closed.png pointer\n",
                        {"closed.png"}, shots),
            0);
  StartWindow({"--scale", "1", "--clock", clock, "--programs", "programs", "--transcript",
               (dir_.path() / "said.txt").string()},
              DataDir());

  // Escape drops the name: nothing starts.
  ASSERT_NO_FATAL_FAILURE(TypeAndClose("notepad", "Escape"));
  ASSERT_EQ(said_.WaitFor("Run closed", desk16_), "Run closed, name dropped.");
  // A name not in the table starts nothing either, and the transcript says so.
  ASSERT_NO_FATAL_FAILURE(TypeAndClose("calc", "Return"));
  ASSERT_EQ(said_.WaitFor("No program", desk16_), "No program named calc.") << said_.Text();
  // Lower case finds the entry; its words reach it as written, with no shell between.
  ASSERT_NO_FATAL_FAILURE(TypeAndClose("notepad", "Return"));
  ASSERT_EQ(said_.WaitFor("Starting", desk16_), "Starting NOTEPAD.") << said_.Text();
  ASSERT_TRUE(WaitForFile(dir_.path() / "ran-notepad")) << Desk16Errors();
  EXPECT_EQ(ReadFile(dir_.path() / "ran-notepad"), "a;b $(id)\n`id`\n*\n~\n");
  // The desktop's pixels are those of the same steps without a table.
  EXPECT_EQ(WaitForPicture(shots[0], {1, 0, 0}, "programs-closed"), "");
  // A name with a blank, in another case.
  ASSERT_NO_FATAL_FAILURE(TypeAndClose("my game", "Return"));
  ASSERT_EQ(said_.WaitFor("Starting", desk16_), "Starting MY GAME.") << said_.Text();
  ASSERT_TRUE(WaitForFile(dir_.path() / "ran-game")) << Desk16Errors();

  std::string error;
  ASSERT_TRUE(x_.AskToClose(window_, error)) << error;
  EXPECT_EQ(ExitStatus(), 0) << Desk16Errors();
  EXPECT_FALSE(fs::exists(dir_.path() / "ran-calc"));
  const std::string errors = Desk16Errors();
  EXPECT_NE(errors.find("desk16: starting NOTEPAD: ./mark notepad a;b $(id) `id` * ~\n"),
            std::string::npos)
      << errors;
}

TEST_F(ProgramsWindowTest, AKioskEndsItsStartedProgramForTheNextVisitor) {
  // GAME stays until it is ended, having said its pid; a second name waits its turn.
  dir_.Write("game", "#!/bin/sh\necho $$ > pid.new && mv pid.new pid\nexec sleep 600\n");
  fs::permissions(dir_.path() / "game", fs::perms::owner_all);
  dir_.Write("programs", "GAME ./game\nNOTEPAD ./mark notepad\n");
  // The idle reset is long enough that a busy machine still types both names before it comes.
  StartWindow({"--kiosk", "--idle-reset", "0.2", "--programs", "programs", "--transcript",
               (dir_.path() / "said.txt").string()},
              DataDir());
  // The kiosk covers the 1600x1200 display: the picture at scale 2, centred.
  const Placement kiosk{2, 160, 120};
  ASSERT_NO_FATAL_FAILURE(TypeAndClose("game", "Return", kiosk));
  ASSERT_EQ(said_.WaitFor("Starting", desk16_), "Starting GAME.") << said_.Text();
  ASSERT_TRUE(WaitForFile(dir_.path() / "pid")) << Desk16Errors();
  // The kiosk lets go of the pointer while GAME runs, so that GAME can be used.
  EXPECT_TRUE(WaitFor([&] { return !x_.PointerGrabbedElsewhere(); }));
  pid_t game = 0;
  std::ifstream(dir_.path() / "pid") >> game;
  ASSERT_TRUE(ProcessAlive(game));
  ASSERT_NO_FATAL_FAILURE(TypeAndClose("notepad", "Return", kiosk));
  ASSERT_EQ(said_.WaitFor("NOTEPAD", desk16_), "NOTEPAD is not started: GAME is still running.")
      << said_.Text();
  // Twelve seconds without input: the desktop starts afresh, and GAME is ended first.
  ASSERT_EQ(said_.WaitFor("Starting again", desk16_),
            "Starting again after 12 seconds without use.")
      << said_.Text();
  EXPECT_FALSE(ProcessAlive(game));
  EXPECT_FALSE(fs::exists(dir_.path() / "ran-notepad"));
  // And takes it back for the next visitor.
  EXPECT_TRUE(WaitFor([&] { return x_.PointerGrabbedElsewhere(); }));
  desk16_.Stop(SIGTERM, kPatience);
}

TEST_F(ProgramsWindowTest, ABadTableIsRefusedWithItsLine) {
  dir_.Write("programs", "NOTEPAD mousepad\n\nLONELY\n");
  Launch launch;
  launch.argv = {DESK16_BINARY, "--data", DataDir().string(), "--programs", "programs"};
  launch.env = {"DISPLAY=" + display_.name()};
  const Outcome outcome = RunToEnd(launch, kPatience, dir_.path());
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "desk16: the programs table " + (dir_.path() / "programs").string() +
                             ", line 3: the name LONELY has no command\n");
}

}  // namespace
}  // namespace window_test
