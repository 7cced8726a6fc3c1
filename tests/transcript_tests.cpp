// The announcements a screen reader is given (host/access/announcer.h), checked through whole
// headless runs with a transcript: a tour against its kept text, the error report, and that
// listening changes no pixel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "host/access/transcript.h"
#include "host/files/run_files.h"
#include "tests/support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

class TranscriptTest : public HeadlessRunTest {
 protected:
  // Runs `script` with a transcript and returns the transcript's text.
  std::string Transcribed(const std::string& script, int expected_status = 0) {
    host::Transcript transcript;
    std::string error;
    EXPECT_TRUE(transcript.Open(dir_.path() / "said.txt", error)) << error;
    host::RunFiles files;
    files.Add(transcript.file(), "the transcript");
    host::HeadlessOptions options;
    options.transcript = &transcript;
    options.run_files = &files;
    EXPECT_EQ(files.Finish(Run(script, options), std::cerr), expected_status) << errors_;
    return FileBytes(dir_.path() / "said.txt");
  }

  const fs::path source_ = fs::path(DESK16_SOURCE_DIR) / "tests" / "transcripts";
};

TEST_F(TranscriptTest, TheTourIsAnnouncedAsKept) {
  EXPECT_EQ(Transcribed(FileBytes(source_ / "tour.script")), FileBytes(source_ / "tour.txt"));
}

// Every shot of the tour, taken with a transcript and without, is the same picture.
TEST_F(TranscriptTest, ListeningChangesNoPixel) {
  std::string script;
  std::istringstream tour(FileBytes(source_ / "tour.script"));
  int shot = 0;
  for (std::string line; std::getline(tour, line);) {
    script += line + "\n";
    if (line.starts_with("wait")) script += "shot " + std::to_string(shot++) + ".png pointer\n";
  }
  ASSERT_EQ(Run(script), 0) << errors_;
  std::vector<Screen> plain;
  for (int k = 0; k < shot; ++k) plain.push_back(Shot(std::to_string(k) + ".png"));
  Transcribed(script);
  for (int k = 0; k < shot; ++k) EXPECT_TRUE(Shot(std::to_string(k) + ".png") == plain[k]) << k;
}

TEST_F(TranscriptTest, TheErrorReportIsAnnounced) {
  fs::remove(dir_.path() / "shutdwn.ico");
  const std::string said = Transcribed("wait 10\nkey a\n", 1);
  EXPECT_NE(said.find("File not found. Hit any key to return to system.\n"), std::string::npos)
      << said;
}

// The minute ticking by is not news; the Run field's Escape empties it without a word per key.
TEST_F(TranscriptTest, OnlyWhatASightedPersonWouldNoticeIsSaid) {
  const std::string said = Transcribed(
      "clock 12:00:58.00 01-01-2000\nwait 3000\nclick 20 467\nwait 50\ntype ab\nkey escape\n"
      "wait 20\n");
  EXPECT_EQ(said.find("12:01"), std::string::npos) << said;
  EXPECT_NE(said.find("\na\nb\nRun closed, name dropped.\n"), std::string::npos) << said;
  // The script ran out: the host ended the run, not Shutdown.
  EXPECT_EQ(said.find("shut down"), std::string::npos) << said;
}

// What is typed into the Run field is heard as a listener needs it: marks by name, each word as
// a space ends it, and on closing whether the name was kept (Enter, a click) or dropped (Escape).
TEST_F(TranscriptTest, TheRunFieldIsHeardAsWordsAndMarks) {
  struct Case {
    const char* typing;  // script lines after the field shows
    const char* heard;   // consecutive lines of the transcript
  };
  const Case cases[] = {
      {"type ed.c\nkey enter\n", "e\nd\ndot\nc\nRun closed, name kept: ed dot c.\n"},
      {"type my pr\nkey escape\n", "y\nspace\nmy\np\nr\nRun closed, name dropped.\n"},
      {"type a \\\nkey backspace\nkey backspace\nkey enter\n",
       "a\nspace\na\nbackslash\nErased backslash.\nErased space.\nRun closed, name kept: a.\n"},
      {"key space\nkey space\nkey enter\n", "space\nspace\nRun closed, name kept: blank.\n"},
      {"key escape\n", "Text field, empty.\nRun closed, nothing typed.\n"},
      {"type x\nkey backspace\nkey escape\n", "Erased x.\nRun closed, nothing typed.\n"},
      // A press ends typing once a key has been handled after it; that key is typed too, and
      // heard in the name as the dialog closes in the same pass.
      {"type ab\npress left\nwait 20\ntype cd\nrelease left\n",
       "c\nRun closed, name kept: abcd.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typing);
    const std::string said =
        Transcribed(std::string("wait 10\nclick 20 467\nwait 50\n") + c.typing + "wait 20\n");
    EXPECT_NE(said.find(c.heard), std::string::npos) << said;
  }
}

TEST_F(TranscriptTest, ShutdownIsAnnouncedLast) {
  const std::string said = Transcribed("wait 10\nclick 300 467\nwait 20\n");
  EXPECT_TRUE(said.ends_with("\nClock: 12:00 PM.\nDesk16 shut down.\n")) << said;
}

// The script manual's table of the taskbar's targets: a click on each point it gives does what
// the table says, as the announcements tell.
TEST_F(TranscriptTest, TheScriptManualsTaskbarPointsHitTheirTargets) {
  const std::string doc = FileBytes(fs::path(DESK16_SOURCE_DIR) / "docs" / "headless-scripts.md");
  const struct {
    const char* target;
    const char* heard;  // the announcement after the click; "" for none
  } targets[] = {
      {"Run", "Run. Type The Name"},       {"Programs", ""},
      {"Control Panel", "Control Panel."}, {"the clock", "Clock: 01-01-2000."},
      {"Shutdown", "Desk16 shut down."},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.target);
    const std::regex row("\\n\\| " + std::string(t.target) + " \\| `([0-9]+) ([0-9]+)` \\|");
    std::smatch point;
    ASSERT_TRUE(std::regex_search(doc, point, row)) << "the table has no row for it";
    const std::string start = Transcribed("wait 10\n");
    const std::string said =
        Transcribed("wait 10\nclick " + point[1].str() + " " + point[2].str() + "\nwait 50\n");
    const std::string after = said.substr(start.size());
    ASSERT_TRUE(said.starts_with(start)) << said;
    if (*t.heard == '\0') {
      EXPECT_EQ(after, "");
    } else {
      EXPECT_TRUE(after.starts_with(t.heard)) << after;
    }
  }
}

TEST(TranscriptCommandLine, AnUnwritableTranscriptIsABadCommandLine) {
  ScratchDir dir;
  dir.Write("s.script", "wait 1\n");
  dir.Write("other.txt", "not a transcript\n");
  for (const char* name : {"gone/said.txt", "other.txt"}) {
    const std::string command = std::string("'") + DESK16_BINARY + "' --headless --data '" +
                                DESK16_SOURCE_DIR + "/data' --transcript " + name +
                                " s.script 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << name;
    const std::string err = FileBytes(dir.path() / "err.txt");
    EXPECT_TRUE(err.starts_with(std::string("desk16: cannot write the transcript ") + name)) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_EQ(FileBytes(dir.path() / "other.txt"), "not a transcript\n");
}

}  // namespace
