// Faults of the system around the program, injected into the real desk16 with a preloaded shim
// (tests/fault_shim/): each call of each kind that touches the files (open, read, write, pread,
// pwrite, fsync, ftruncate, fchmod, rename, link, close) is made to fail in turn, one run per
// call, and each write is cut short and the program killed there; and SIGKILL and SIGTERM come at
// random moments. The run writes every kind of file at once over earlier ones: two shots, a film,
// a transcript and an expected picture (--update-expected). Whichever call fails, the run ends
// with status 0, 1 or 2, never by a signal, saying at most one line besides the expected
// picture's; every earlier file is as it was or replaced by a whole new one; and nothing is left
// beside them once the next run has written there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fault_calls.h"
#include "tests/support/film_reader.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // the exit status, or -1 when a signal ended the run
  std::string err;  // its standard error
};

// What the run says when it has written the expected picture, and when the desktop's error report
// (an icon file that could not be read) ended it before that.
const std::string kWroteExpected = "desk16: script line 7: wrote wanted.png\n";
const std::string kNeverReached =
    "desk16: script line 7: the run ended before this expect line, so it checked nothing\n";

class FaultInjectionTest : public HeadlessRunTest {
 protected:
  // The script replaces an earlier shot twice and writes a new one, filmed and transcribed over
  // an earlier film and transcript, and rewrites an earlier expected picture; its lines are read
  // from a file, so that reading the script can fail too.
  void SetUp() override {
    HeadlessRunTest::SetUp();
    dir_.Write("s.script", "shot keep.png\nclick 20 467\nwait 50\ntype ab\nshot keep.png\n"
                           "shot new.png pointer\nexpect wanted.png pointer\n");
    dir_.Write("short.script", "click 300 100\nwait 5\nshot earlier.png\n");
    ASSERT_EQ(Desk16("short.script", "film.gif", "t.txt", "").status, 0);
    fs::copy_file(dir_.path() / "earlier.png", dir_.path() / "wanted.png");
    fs::rename(dir_.path() / "earlier.png", dir_.path() / "keep.png");
    for (const char* name : {"keep.png", "film.gif", "t.txt", "wanted.png"}) {
      earlier_[name] = FileBytes(dir_.path() / name);
    }
    const Outcome clean = Run("DESK16_FAULT_COUNT_TO=counts.txt");
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_EQ(clean.err, kWroteExpected);
    whole_keep_ = Shot("keep.png");
    whole_new_ = Shot("new.png");
    whole_wanted_ = Shot("wanted.png");
    ASSERT_NE(FileBytes(dir_.path() / "wanted.png"), earlier_["wanted.png"]);
    whole_film_ = DecodeFilm(dir_.path() / "film.gif");
    ASSERT_EQ(whole_film_.error, "");
    ASSERT_GT(whole_film_.frames.size(), 2u);
    whole_transcript_ = FileBytes(dir_.path() / "t.txt");
    std::ifstream counts(dir_.path() / "counts.txt");
    std::string call;
    for (long count = 0; counts >> call >> count;) counts_[call] = count;
    for (const char* call : {"open", "read", "pread", "pwrite", "fsync", "fchmod", "rename"}) {
      EXPECT_GT(counts_[call], 0) << call << " is not reached";
    }
  }

  // The scratch directory as it is before each run: the earlier files, no new one.
  void Restore() {
    for (const auto& [name, bytes] : earlier_) dir_.Write(name, bytes);
    fs::remove(dir_.path() / "new.png");
  }

  // `after`: shell commands run once desk16 has started in the background as $pid, which then
  // end with its status (`wait $pid`); none: desk16 runs to its end.
  Outcome Desk16(const std::string& script, const std::string& film, const std::string& transcript,
                 const std::string& environment, const std::string& after = "") {
    const std::string command = "env LD_PRELOAD='" + std::string(DESK16_FAULT_SHIM) +
                                "' ASAN_OPTIONS=verify_asan_link_order=0 " + environment + " '" +
                                DESK16_BINARY + "' --headless --update-expected --data . --film " +
                                film + " --transcript " + transcript + " " + script +
                                " 2>err.txt" + (after.empty() ? "" : " & pid=$!; " + after);
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, FileBytes(dir_.path() / "err.txt")};
  }

  Outcome Run(const std::string& environment, const std::string& after = "") {
    return Desk16("s.script", "film.gif", "t.txt", environment, after);
  }

  // Every earlier file is as it was, or a whole file of its kind: a shot of the picture, a film
  // whose frames begin the whole film's (but the last, the picture where the run ended), a
  // transcript that begins the whole one's (a kill in the
  // middle of a line may cut that line). A run that showed the error report (an icon file that
  // could not be read) filmed and said other things, but as whole.
  void ExpectEveryFileWhole(bool killed, bool reported = false) {
    if (FileBytes(dir_.path() / "keep.png") != earlier_["keep.png"]) ExpectPicture("keep.png");
    if (FileBytes(dir_.path() / "wanted.png") != earlier_["wanted.png"]) {
      ExpectPicture("wanted.png");
    }
    if (HasShot("new.png")) ExpectPicture("new.png");
    if (FileBytes(dir_.path() / "film.gif") != earlier_["film.gif"]) {
      const DecodedFilm film = DecodeFilm(dir_.path() / "film.gif");
      ASSERT_EQ(film.error, "") << "the film is not a GIF";
      ASSERT_FALSE(film.frames.empty()) << "the film is empty";
      ASSERT_TRUE(reported || film.frames.size() <= whole_film_.frames.size());
      for (std::size_t i = 0; !reported && i + 1 < film.frames.size(); ++i) {
        EXPECT_TRUE(film.frames[i].picture == whole_film_.frames[i].picture)
            << "frame " << i << " of " << film.frames.size() << "; " << run_err_;
      }
    }
    const std::string transcript = FileBytes(dir_.path() / "t.txt");
    if (transcript != earlier_["t.txt"]) {
      EXPECT_TRUE(transcript.starts_with("# desk16 transcript\n")) << transcript;
      EXPECT_TRUE(reported || whole_transcript_.starts_with(transcript)) << transcript;
      if (!killed) {
        EXPECT_TRUE(transcript.ends_with('\n')) << transcript;
      }
    }
  }

  void ExpectPicture(const std::string& name) {
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(ReadIndexedPng(dir_.path() / name, pixels, w, h, error)) << name << error;
    EXPECT_TRUE(w == 640 && h == 480) << name;
  }

  // Every name in the scratch directory is one the test or the script made: no file made
  // beside another is left behind.
  void ExpectNothingLeftBehind() {
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename();
      EXPECT_NE(name.front(), '.') << name;
    }
  }

  // One run for each call of `call` failing with `error`.
  void FailEach(const std::string& call, int error) {
    const std::string reason = std::strerror(error);
    for (long n = 1; n <= counts_[call] + 1; ++n) {
      SCOPED_TRACE(call + " number " + std::to_string(n) + " fails with " + reason);
      Restore();
      const Outcome run = Run("DESK16_FAULT_CALL=" + call + " DESK16_FAULT_AT=" +
                              std::to_string(n) + " DESK16_FAULT_ERRNO=" + std::to_string(error));
      run_err_ = run.err;
      ASSERT_NE(run.status, -1) << "ended by a signal; it said: " << run.err;
      // Status 3 is the desktop's error report ending the run before the expect line.
      const bool reported = run.status == 3;
      EXPECT_TRUE(run.status == 0 || run.status == 2 || run.status == 3) << run.status;
      if (run.status == 0) {
        EXPECT_EQ(run.err, kWroteExpected);
        EXPECT_EQ(Shot("keep.png"), whole_keep_);
        EXPECT_EQ(Shot("new.png"), whole_new_);
        EXPECT_EQ(Shot("wanted.png"), whole_wanted_);
        EXPECT_EQ(FileBytes(dir_.path() / "t.txt"), whole_transcript_);
      } else {
        // One line (besides the expected picture's): the error report's, or a file named with
        // the system's reason.
        std::string err = run.err;
        if (const auto at = err.find(kWroteExpected); at != std::string::npos) {
          err.erase(at, kWroteExpected.size());
        }
        if (reported) {
          EXPECT_TRUE(err.ends_with(kNeverReached)) << run.err;
          err.resize(err.size() - std::min(err.size(), kNeverReached.size()));
        }
        EXPECT_TRUE(reported || err.find(reason) != std::string::npos) << run.err;
        // No other program put its own file in a name: nothing is lost.
        EXPECT_EQ(err.find(" is lost: "), std::string::npos) << run.err;
        EXPECT_TRUE(err.starts_with("desk16: ") && err.find('\n') == err.size() - 1) << run.err;
      }
      ExpectEveryFileWhole(false, reported);
      ExpectNothingLeftBehind();
    }
  }

  std::map<std::string, std::string> earlier_;
  Screen whole_keep_, whole_new_, whole_wanted_;
  DecodedFilm whole_film_;
  std::string whole_transcript_;
  std::map<std::string, long> counts_;
  std::string run_err_;
};

TEST_F(FaultInjectionTest, EveryCallThatFailsEndsInOneLineAndLeavesEveryFileWhole) {
  for (const FaultCall& c : kFaultCalls) FailEach(c.call, c.error);
}

// A write cut short and then a kill, at every write: the files are whole all the same, and the
// next run that writes there removes what the killed one left beside them.
TEST_F(FaultInjectionTest, AKillAfterAShortWriteLeavesEveryFileWhole) {
  for (const std::string call : {"write", "pwrite"}) {
    for (long n = 1; n <= counts_[call]; ++n) {
      SCOPED_TRACE(call + " number " + std::to_string(n) + " is cut short by a kill");
      Restore();
      const Outcome run = Run("DESK16_FAULT_KILL=1 DESK16_FAULT_CALL=" + call +
                              " DESK16_FAULT_AT=" + std::to_string(n));
      EXPECT_EQ(run.status, 128 + SIGKILL) << run.err;
      ExpectEveryFileWhole(true);
      Restore();
      ASSERT_EQ(Run("").status, 0);
      ExpectNothingLeftBehind();
    }
  }
}

// SIGKILL or SIGTERM at a random moment of the run (drawn from a fixed seed; where it lands
// depends on the machine's pace, so each run says its delay): the files are whole all the same,
// and the next run removes what the killed one left beside them.
TEST_F(FaultInjectionTest, AKillAtAnyMomentLeavesEveryFileWhole) {
  std::mt19937 random(16);
  std::uniform_int_distribution<int> delay_us(0, 40000);
  for (int i = 0; i < 24; ++i) {
    const char* signal = i % 2 == 0 ? "KILL" : "TERM";
    const int delay = delay_us(random);
    SCOPED_TRACE(std::string("SIG") + signal + " " + std::to_string(delay) + " us after the start");
    Restore();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%d.%06d", delay / 1000000, delay % 1000000);
    const Outcome run = Run("", std::string("sleep ") + seconds + "; kill -" + signal +
                                    " $pid 2>/dev/null; wait $pid");
    const int killed = 128 + (i % 2 == 0 ? SIGKILL : SIGTERM);
    EXPECT_TRUE(run.status == 0 || run.status == killed) << run.status << ": " << run.err;
    EXPECT_EQ(run.err, run.status == 0 ? kWroteExpected : run.err);
    ExpectEveryFileWhole(true);
    Restore();
    ASSERT_EQ(Run("").status, 0);
    ExpectNothingLeftBehind();
  }
}

}  // namespace
