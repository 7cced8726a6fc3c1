// Faults of the system around the window, injected into the real desk16 on SDL's display-less
// video driver (no X server needed, a few milliseconds a run) with the preloaded fault shim
// (tests/fault_shim/). The window records the session (--record) over an earlier recording and
// remembers itself over an earlier remembered-window file as it closes (SIGTERM, as a session's
// end closes it). Each call of each kind that touches a file fails in turn, one run per call;
// each write is cut short and the program killed there; and kills come at random moments, at
// start-up and while the window closes. Whatever happens, each earlier file is as it was or
// replaced by a whole new one; a recording cut short ends the run with 2 and one line; the
// remembered window's failure is one line and never a reason for the next start to say anything;
// and the next run leaves nothing hidden beside either file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/window/remembered.h"
#include "tests/support/fault_calls.h"
#include "tests/support/process_alive.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKilled = 128 + SIGKILL, kTerminated = 128 + SIGTERM;

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended the run
  std::string err;  // its standard error
};

class WindowFilesFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    earlier_recording_ = "# desk16 recording\nwait 5\n";
    earlier_state_ = "# desk16 window\nscale 1\nplace 10 20\nsize 640 480\nfullscreen 0\n";
    Restore();
    const Outcome clean = RunAndClose({"DESK16_FAULT_COUNT_TO=" + (dir_.path() / "counts.txt").string()});
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_EQ(clean.err, "");
    ExpectRecordingWhole(false, false);
    ASSERT_NE(FileBytes(StateFile()), earlier_state_);
    std::ifstream counts(dir_.path() / "counts.txt");
    std::string call;
    for (long count = 0; counts >> call >> count;) counts_[call] = count;
    for (const char* call : {"open", "pread", "pwrite", "fsync", "fchmod", "rename", "close"}) {
      EXPECT_GT(counts_[call], 0) << call << " is not reached";
    }
  }

  fs::path StateFile() const { return dir_.path() / "state" / "desk16" / "window"; }

  // The earlier recording and remembered window, as before each run.
  void Restore() {
    dir_.Write("r.script", earlier_recording_);
    fs::create_directories(StateFile().parent_path());
    std::ofstream(StateFile(), std::ios::binary) << earlier_state_;
  }

  // Starts the window with `environment` added, standard error to err.txt.
  pid_t Start(const std::vector<std::string>& environment) {
    const std::string data = std::string(DESK16_SOURCE_DIR) + "/data";
    dir_.Write("err.txt", "");  // the last run's is not this one's
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int err = open("err.txt", O_WRONLY);
    dup2(err, 2);
    setenv("XDG_STATE_HOME", (dir_.path() / "state").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("LD_PRELOAD", DESK16_FAULT_SHIM, 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    // The clock starts at a minute's beginning: no run lasts until the minute turns, which would
    // add a clock line to the recording and its writes to the run's calls.
    execl(DESK16_BINARY, DESK16_BINARY, "--data", data.c_str(), "--clock", "10:30:00.00 06-01-1994",
          "--record", "r.script", static_cast<char*>(nullptr));
    _exit(127);
  }

  Outcome Collect(pid_t pid) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw),
            FileBytes(dir_.path() / "err.txt")};
  }

  // Until the recording has begun (its clock line is in its name, or its failure is said while
  // the desktop goes on) or the run has ended; after that, a run's calls on files are the same
  // however long it goes on.
  void WaitUntilRecording(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ProcessAlive(pid) && std::chrono::steady_clock::now() < deadline) {
      const fs::path recording = dir_.path() / "r.script";
      // (A FIFO planted there is not read: the test would wait on it.)
      if (fs::is_regular_file(fs::symlink_status(recording)) &&
          FileBytes(recording).find("\nclock ") != std::string::npos) {
        return;
      }
      if (FileBytes(dir_.path() / "err.txt").find("the desktop goes on") != std::string::npos) return;
      std::this_thread::sleep_for(2ms);
    }
  }

  // A run in which the window is closed once the recording has begun.
  Outcome RunAndClose(const std::vector<std::string>& environment) {
    const pid_t pid = Start(environment);
    WaitUntilRecording(pid);
    kill(pid, SIGTERM);
    return Collect(pid);
  }

  // The recording is the earlier one, or a whole new one: the mark, then clock and wait lines,
  // and (unless it was cut short: `short_ok`) the shot of the last picture. A kill inside a write
  // may leave a last line without its end, which a replay does not run.
  void ExpectRecordingWhole(bool short_ok, bool killed) {
    std::string text = FileBytes(dir_.path() / "r.script");
    if (text == earlier_recording_) return;
    if (killed && !text.empty() && !text.ends_with('\n')) text.erase(text.rfind('\n') + 1);
    ASSERT_TRUE(text.ends_with('\n')) << text;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "# desk16 recording: replay it with desk16 --headless FILE, watch it with "
                    "--play FILE");
    static const std::regex kMiddle("clock \\d\\d:\\d\\d:\\d\\d\\.\\d\\d \\d\\d-\\d\\d-\\d{4}|wait \\d+");
    bool closed = false;
    while (std::getline(lines, line)) {
      EXPECT_FALSE(closed) << "a line after the last shot: " << line;
      closed = line == "shot r.last.png pointer";
      EXPECT_TRUE(closed || std::regex_match(line, kMiddle)) << line;
    }
    EXPECT_TRUE(closed || short_ok) << text;
  }

  // The remembered window is the earlier one, or one the next start takes without a word.
  void ExpectStateWhole() {
    const std::string text = FileBytes(StateFile());
    if (text == earlier_state_) return;
    std::string problem;
    EXPECT_TRUE(host::ReadRememberedWindow(StateFile(), problem).has_value()) << text;
    EXPECT_EQ(problem, "") << text;
  }

  // No file is left beside the recording or the remembered window.
  void ExpectNothingHidden() {
    for (const fs::path& dir : {dir_.path(), StateFile().parent_path()}) {
      for (const std::string& name : NamesIn(dir)) EXPECT_NE(name.front(), '.') << dir / name;
    }
  }

  // The next run, from the files as a faulty one left them: it starts and closes saying nothing,
  // and leaves both files whole and nothing hidden.
  void ExpectNextRunClean() {
    const Outcome next = RunAndClose({});
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.err, "");
    ExpectRecordingWhole(false, false);
    ExpectStateWhole();
    ExpectNothingHidden();
  }

  ScratchDir dir_;
  std::string earlier_recording_, earlier_state_;
  std::map<std::string, long> counts_;
};

// One line, naming what failed and why: the recording (status 2), the remembered window (status
// 0: the session was recorded, only the window's place is not kept), or the desktop's error
// report for an icon file it could not read (status 1).
void ExpectOneLineForTheFault(const Outcome& run, const std::string& reason) {
  const std::string& err = run.err;
  ASSERT_TRUE(err.empty() || (err.starts_with("desk16: ") && err.find('\n') == err.size() - 1))
      << err;
  switch (run.status) {
    case 0:
      EXPECT_TRUE(err.empty() || err.find("remember") != std::string::npos) << err;
      EXPECT_TRUE(err.empty() || err.find(reason) != std::string::npos) << err;
      break;
    case 1: EXPECT_NE(err, "") << "the error report says its line"; break;
    case 2:
      // Not "lost": no other program put its own file in the recording's name.
      EXPECT_TRUE(err.starts_with("desk16: cannot write the recording r.script: ")) << err;
      EXPECT_NE(err.find(reason), std::string::npos) << err;
      break;
    default: ADD_FAILURE() << "status " << run.status << "; it said: " << err;
  }
}

TEST_F(WindowFilesFaultTest, EveryCallThatFailsIsOneLineAndLeavesBothFilesWhole) {
  for (const FaultCall& c : kFaultCalls) {
    const std::string reason = std::strerror(c.error);
    for (long n = 1; n <= counts_[c.call] + 1; ++n) {
      SCOPED_TRACE(std::string(c.call) + " number " + std::to_string(n) + " fails with " + reason);
      Restore();
      const Outcome run = RunAndClose({"DESK16_FAULT_CALL=" + std::string(c.call),
                                       "DESK16_FAULT_AT=" + std::to_string(n),
                                       "DESK16_FAULT_ERRNO=" + std::to_string(c.error)});
      ExpectOneLineForTheFault(run, reason);
      ExpectRecordingWhole(run.status == 2, false);
      ExpectStateWhole();
      ExpectNothingHidden();
    }
  }
}

// A write cut short and then a kill, at every write; the next run removes what the killed one
// left beside the files.
TEST_F(WindowFilesFaultTest, AKillAfterAShortWriteLeavesBothFilesWhole) {
  for (const std::string call : {"write", "pwrite"}) {
    for (long n = 1; n <= counts_[call]; ++n) {
      SCOPED_TRACE(call + " number " + std::to_string(n) + " is cut short by a kill");
      Restore();
      const Outcome run = RunAndClose(
          {"DESK16_FAULT_KILL=1", "DESK16_FAULT_CALL=" + call, "DESK16_FAULT_AT=" + std::to_string(n)});
      EXPECT_EQ(run.status, kKilled) << run.err;
      ExpectRecordingWhole(true, true);
      ExpectStateWhole();
      Restore();
      ExpectNextRunClean();
    }
  }
}

// A link or a FIFO planted in the recording's name or the remembered window's, or someone else's
// file in the remembered window's, is refused in one line: never followed (its target and the name it points to are as they were), never opened
// or waited on, and left in its place. The remembered window's is said at the start and left
// alone at the close.
TEST_F(WindowFilesFaultTest, ALinkOrAFifoInEitherNameIsRefusedInOneLine) {
  const std::string state = StateFile().string();
  const std::string recording_rule = "; a recording replaces only an earlier recording\n";
  const std::string state_rule = "; desk16 replaces only its own remembered window\n";
  const struct {
    fs::path name;
    const char* planted;  // "fifo", "notes" (a file of someone else's), or a link's target
    int status;
    std::string err;
  } cases[] = {
      {"r.script", "fifo", 2,
       "desk16: cannot write the recording r.script: it is not a regular file" + recording_rule},
      {"r.script", "target", 2,
       "desk16: cannot write the recording r.script: it is a symbolic link" + recording_rule},
      {"r.script", "nowhere", 2,
       "desk16: cannot write the recording r.script: it is a symbolic link" + recording_rule},
      {StateFile(), "fifo", 0,
       "desk16: ignoring the remembered window in " + state + ": it is not a regular file" +
           state_rule},
      {StateFile(), "target", 0,
       "desk16: ignoring the remembered window in " + state + ": it is a symbolic link" +
           state_rule},
      {StateFile(), "nowhere", 0,
       "desk16: ignoring the remembered window in " + state + ": it is a symbolic link" +
           state_rule},
      {StateFile(), "notes", 0,
       "desk16: ignoring the remembered window in " + state +
           ": it is a file that is not a remembered window" + state_rule},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.string() + " holds " + c.planted);
    Restore();
    const fs::path name = dir_.path() / c.name;
    const fs::path target = dir_.path() / "target";
    const std::string earlier = FileBytes(name);
    dir_.Write("target", earlier);
    fs::remove(name);
    fs::remove(dir_.path() / "nowhere");
    const std::string planted = c.planted;
    if (planted == "fifo") {
      ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
    } else if (planted == "notes") {
      std::ofstream(name) << "notes\n";
    } else {
      fs::create_symlink(dir_.path() / c.planted, name);
    }
    const Outcome run = RunAndClose({});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    const fs::file_type kept = planted == "fifo"    ? fs::file_type::fifo
                               : planted == "notes" ? fs::file_type::regular
                                                    : fs::file_type::symlink;
    EXPECT_EQ(fs::symlink_status(name).type(), kept);
    if (planted == "notes") {
      EXPECT_EQ(FileBytes(name), "notes\n");
    }
    EXPECT_EQ(FileBytes(target), earlier);
    EXPECT_FALSE(fs::exists(dir_.path() / "nowhere"));
    fs::remove(name);
    ExpectNothingHidden();
  }
}

// SIGTERM at a random moment of start-up ends the run by the signal before the window is open
// and closes the window after; SIGKILL at a random moment of the window's close. The moments are
// drawn from a fixed seed, but where they land depends on the machine's pace, so each run says
// its delay.
TEST_F(WindowFilesFaultTest, AKillAtAnyMomentLeavesBothFilesWhole) {
  std::mt19937 random(16);
  std::uniform_int_distribution<int> startup_us(0, 15000), closing_us(0, 3000);
  for (int i = 0; i < 24; ++i) {
    const bool at_close = i % 2 == 1;
    const int delay = at_close ? closing_us(random) : startup_us(random);
    SCOPED_TRACE(std::string(at_close ? "SIGKILL " : "SIGTERM ") + std::to_string(delay) +
                 " us after " + (at_close ? "SIGTERM" : "the start"));
    Restore();
    const pid_t pid = Start({});
    if (at_close) {
      WaitUntilRecording(pid);
      kill(pid, SIGTERM);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(pid, at_close ? SIGKILL : SIGTERM);
    const Outcome run = Collect(pid);
    EXPECT_TRUE(run.status == 0 || run.status == (at_close ? kKilled : kTerminated)) << run.status;
    EXPECT_EQ(run.err, "");
    ExpectRecordingWhole(run.status != 0, at_close);
    ExpectStateWhole();
    Restore();
    ExpectNextRunClean();
  }
}

}  // namespace
