// The programs table that a host consults when the Run dialog closes: how its lines are read, how
// a typed name finds its entry, and how the programs it names are started and ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/programs/launcher.h"
#include "host/programs/table.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/process_alive.h"
#include "tests/support/scratch_dir.h"

namespace {

using host::programs::Launcher;
using host::programs::Program;
using host::programs::Table;
using namespace std::chrono_literals;

struct GoodCase {
  const char* text;
  std::vector<std::vector<std::string>> entries;  // name, then the command
};

TEST(ProgramsTableTest, ReadsEntriesByItsRule) {
  const GoodCase cases[] = {
      {"", {}},
      {"# only a comment\n\n   \t\n", {}},
      {"NOTEPAD  mousepad\n", {{"NOTEPAD", "mousepad"}}},
      {"GAME\tdosbox -conf /srv/show/game.conf\r\n",
       {{"GAME", "dosbox", "-conf", "/srv/show/game.conf"}}},
      {"\"MY GAME\" /opt/start \"two words\" x\"y z\"",
       {{"MY GAME", "/opt/start", "two words", "xy z"}}},
      {"Q echo \"a \\\"quoted\\\" \\\\ word\" back\\slash",
       {{"Q", "echo", "a \"quoted\" \\ word", "back\\slash"}}},
      // Nothing a shell would read is special: the words reach the program as written.
      {"X touch a;b $(id) `id` ~ * # not a comment",
       {{"X", "touch", "a;b", "$(id)", "`id`", "~", "*", "#", "not", "a", "comment"}}},
      {"  # indented comment\nA a\nB b", {{"A", "a"}, {"B", "b"}}},
  };
  for (const GoodCase& c : cases) {
    std::string error;
    const std::optional<Table> table = Table::Parse(c.text, error);
    ASSERT_TRUE(table) << c.text << ": " << error;
    std::vector<std::vector<std::string>> got;
    for (const Program& entry : table->Entries()) {
      got.push_back({entry.name});
      got.back().insert(got.back().end(), entry.command.begin(), entry.command.end());
    }
    EXPECT_EQ(got, c.entries) << c.text;
  }
}

TEST(ProgramsTableTest, ABadLineIsNamedWithItsReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"A a\nLONELY\n", "line 2: the name LONELY has no command"},
      {"A a\n\n\"B b", "line 3: a quote is not closed"},
      {"A \"\" x", "line 1: the name A has an empty program"},
      {"\"\" x", "line 1: the name is empty"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789X x",
       "line 1: the name ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789X is longer than the 36 characters "
       "the Run field holds"},
      {"CAF\xC3\x89 x",
       "line 1: the name CAF\\xC3\\x89 holds a character the Run field cannot take"},
      {"game a\n# b\nGame b\n", "line 3: the name Game is already given on line 1"},
  };
  for (const auto& [text, reason] : cases) {
    std::string error;
    EXPECT_FALSE(Table::Parse(text, error)) << text;
    EXPECT_EQ(error, reason) << text;
  }
}

TEST(ProgramsTableTest, ANameIsFoundWholeIgnoringCase) {
  std::string error;
  const std::optional<Table> table = Table::Parse("Notepad mousepad\n\"MY GAME\" game\n", error);
  ASSERT_TRUE(table) << error;
  for (const char* typed : {"NOTEPAD", "notepad", "NotePad"})
    EXPECT_EQ(table->Find(typed), &table->Entries()[0]) << typed;
  EXPECT_EQ(table->Find("my game"), &table->Entries()[1]);
  for (const char* typed : {"", "NOTE", "NOTEPADS", " NOTEPAD", "NOTEPAD ", "MY  GAME"})
    EXPECT_EQ(table->Find(typed), nullptr) << "'" << typed << "'";
}

TEST(ProgramsTableTest, OnlyARegularFileIsRead) {
  ScratchDir scratch;
  scratch.Write("programs", "A a\n");
  std::string error;
  EXPECT_TRUE(Table::Read(scratch.path() / "programs", error)) << error;

  ASSERT_EQ(mkfifo((scratch.path() / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(scratch.path() / "folder");
  scratch.Write("large", std::string(host::programs::kLargestTableBytes + 1, '#'));
  scratch.Write("bad", "A a\nB\n");
  const std::pair<const char*, std::string> cases[] = {
      {"fifo", "it is not a regular file"},         {"folder", "it is not a regular file"},
      {"missing", "No such file or directory"},     {"large", "it is larger than 64 KiB"},
      {"bad", "line 2: the name B has no command"},
  };
  for (const auto& [name, reason] : cases) {
    error.clear();
    EXPECT_FALSE(Table::Read(scratch.path() / name, error)) << name;
    EXPECT_NE(error.find("the programs table " + (scratch.path() / name).string()),
              std::string::npos)
        << error;
    EXPECT_TRUE(error.ends_with(reason)) << error;
  }
}

// Waits for `done`, at most a generous while; the result says whether it came.
template <class Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

TEST(ProgramsLauncherTest, StartsTheCommandAsWrittenWithoutAShell) {
  ScratchDir scratch;
  // A name a shell would take apart: touch must be given it whole.
  const std::filesystem::path made = scratch.path() / "a;b $(echo x) `id` *";
  Launcher launcher;
  ASSERT_EQ(launcher.Start({"T", {"touch", made.string()}, 1}), "");
  EXPECT_TRUE(WaitFor([&] { return launcher.Reap() == 1 || launcher.Running() == 0; }));
  EXPECT_EQ(launcher.Running(), 0u);
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);
}

TEST(ProgramsLauncherTest, AProgramThatCannotStartIsOneReason) {
  Launcher launcher;
  EXPECT_EQ(launcher.Start({"X", {"desk16-no-such-program"}, 1}),
            "desk16-no-such-program: No such file or directory");
  EXPECT_EQ(launcher.Start({"X", {"/nonexistent/run"}, 1}),
            "/nonexistent/run: No such file or directory");
  EXPECT_EQ(launcher.Running(), 0u);
}

TEST(ProgramsLauncherTest, EndAllEndsTheWholeGroupEvenWhenTermIsIgnored) {
  // sh starts a second sleep in its group and writes its pid; in the second case both ignore
  // SIGTERM, so only the SIGKILL after the grace ends them.
  for (const char* ignore : {"", "trap '' TERM; "}) {
    ScratchDir scratch;
    const std::string pid_file = (scratch.path() / "pid").string();
    const std::string line = std::string(ignore) + "sleep 60 & echo $! > '" + pid_file +
                             ".new' && mv '" + pid_file + ".new' '" + pid_file + "'; sleep 60";
    Launcher launcher;
    ASSERT_EQ(launcher.Start({"S", {"sh", "-c", line}, 1}), "");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(pid_file); })) << line;
    pid_t second = 0;
    std::ifstream(pid_file) >> second;
    ASSERT_GT(second, 0);
    ASSERT_TRUE(ProcessAlive(second));
    launcher.EndAll(300ms);
    EXPECT_EQ(launcher.Running(), 0u);
    EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(second); })) << line;
  }
}

}  // namespace

namespace {

// expect-start: a script checks what the Run dialog's closing would start from a table, without
// starting anything.
class ExpectStartTest : public HeadlessRunTest {};

TEST_F(ExpectStartTest, ChecksWhatTheRunDialogsClosingWouldStart) {
  dir_.Write("programs", "NOTEPAD  touch notepad-ran\n\"MY GAME\" touch game-ran\n");
  // Start-up draws for a while of virtual time before the taskbar takes a click.
  const std::string run = "wait 1000\nclick 20 467\nwait 50\n";
  struct Case {
    std::string script;
    int status;
    std::string error;  // the whole of standard error
  };
  const Case cases[] = {
      {run + "type notepad\nkey enter\nwait 50\nexpect-start programs NOTEPAD\n", 0, ""},
      {run + "type My Game\nkey enter\nwait 50\nexpect-start programs my game\n", 0, ""},
      {run + "type notepad\nkey escape\nwait 50\nexpect-start programs\n", 0, ""},
      {run + "type calc\nkey enter\nwait 50\nexpect-start programs\n", 0, ""},
      // The press that ends typing keeps the name, as Enter does; the two keys after it (the
      // one its pass was waiting for, and the one of the pass that saw the press) are typed.
      {run + "type notep\nmove 300 100\npress left\nkey a\nwait 10\nkey d\nwait 10\n"
             "release left\nwait 50\nexpect-start programs NOTEPAD\n",
       0, ""},
      {run + "type notep\nmove 300 100\npress left\nkey a\nwait 10\nkey s\nwait 10\n"
             "release left\nwait 50\nexpect-start programs NOTEPAD\n",
       3,
       "desk16: script line 13: the Run dialog kept \"notepas\", which starts nothing, not "
       "NOTEPAD\n"},
      {run + "type notepad\nkey enter\nwait 50\nexpect-start programs NOTEPADX\n", 2,
       "desk16: script line 7: NOTEPADX is not a name in the programs table programs\n"},
      {run + "type notepad\nkey escape\nwait 50\nexpect-start programs NOTEPAD\n", 3,
       "desk16: script line 7: the Run dialog kept \"\", which starts nothing, not NOTEPAD\n"},
      {run + "type notepad\nkey enter\nwait 50\nexpect-start programs\n", 3,
       "desk16: script line 7: the Run dialog kept \"notepad\", which starts NOTEPAD, not "
       "nothing\n"},
      // Each check is of the closing since the one before.
      {run + "type notepad\nkey enter\nwait 50\nexpect-start programs NOTEPAD\n"
             "expect-start programs NOTEPAD\n",
       3, "desk16: script line 8: the Run dialog has not closed since line 7\n"},
      {"wait 10\nexpect-start programs\n", 3,
       "desk16: script line 2: the Run dialog has not closed since the script began\n"},
      {"wait 10\nexpect-start missing X\n", 2,
       "desk16: script line 2: cannot read the programs table " +
           (dir_.path() / "missing").string() + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), c.status) << c.script;
    EXPECT_EQ(errors_, c.error) << c.script;
  }
  EXPECT_FALSE(HasShot("notepad-ran"));
  EXPECT_FALSE(HasShot("game-ran"));
}

}  // namespace
