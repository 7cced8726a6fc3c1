// The recorded regression test (tests/recorded/): a session worked in a real window, replayed
// headless, where every screenshot the window took must come out the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "host/live/recorder.h"
#include "host/run/run.h"
#include "host/script/headless_host.h"
#include "tests/support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

// The recorder as the window drives it, poll by poll, here around the headless host's polls:
// what it writes of a run is a recording of that run.
class RecordedPolls : public platform::HostPort {
 public:
  RecordedPolls(host::HeadlessHost& host, std::string& lines)
      : host_(host), recorder_([&lines](std::string_view line) {
          lines += line;
          return true;
        }) {}
  void Start() {
    host_.Start();
    recorder_.Start(platform::TheMachine().clock().reading());
  }
  bool Poll() override {
    recorder_.BeginPoll();
    const bool going = host_.Poll();
    recorder_.EndPoll();
    return going;
  }

 private:
  host::HeadlessHost& host_;
  host::Recorder recorder_;
};

// Runs `script` headless, recorded; returns the recording.
std::string Recorded(const std::string& script) {
  host::ScriptReader reader;
  EXPECT_TRUE(reader.Feed(script) && reader.Finish()) << reader.error();
  std::ostringstream err;
  host::HeadlessHost headless(std::move(reader.script()), fs::current_path(), err);
  std::string lines;
  RecordedPolls polls(headless, lines);
  host::RunDesktop(polls, [&polls] { polls.Start(); });
  EXPECT_EQ(err.str(), "");
  return lines;
}

// A press and its release one poll apart, then two: the recording says so, and its replay
// answers the very same polls, so that a recording of the replay is the recording itself. (A
// replay a poll late or early would hold the button for another number of polls.)
TEST_F(HeadlessRunTest, APressAndReleaseAPollOrTwoApartReplayAtThosePolls) {
  const std::string recording = Recorded(
      "wait 40\nmove 320 240\nwait 3\npress left\nwait 1\nrelease left\nwait 20\n"
      "press left\nwait 2\nrelease left\nwait 20\n");
  EXPECT_NE(recording.find("press left\nwait 1\nrelease left\n"), std::string::npos)
      << recording;
  EXPECT_NE(recording.find("press left\nwait 2\nrelease left\n"), std::string::npos)
      << recording;
  EXPECT_EQ(Recorded(recording), recording);
}

// A person's screenshot is named in the recording relative to the recording's folder, so that
// the two move together, with a name of the replay's own, so that a replay never writes over it.
TEST(ReplayShotNameTest, NamesTheReplaysOwnFileFromTheRecordingsFolder) {
  const struct {
    const char* shot;
    const char* recording_dir;
    const char* name;
  } cases[] = {
      {"/home/u/rec/desk16-1.png", "/home/u/rec", "desk16-1.replay.png"},
      {"/home/u/rec/shots/desk16-1.png", "/home/u/rec", "shots/desk16-1.replay.png"},
      {"/home/u/rec/./shots/../desk16-1.png", "/home/u/rec/", "desk16-1.replay.png"},
      // Outside the folder: the replay's file lands beside the recording.
      {"/home/u/Pictures/desk16-1.png", "/home/u/rec", "desk16-1.replay.png"},
      {"/home/u/recordings/desk16-1.png", "/home/u/rec", "desk16-1.replay.png"},
      // Both relative to one folder.
      {"desk16-1.png", ".", "desk16-1.replay.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::ReplayShotName(c.shot, c.recording_dir), c.name) << c.shot;
  }
}

TEST_F(HeadlessRunTest, TheRecordedSessionReplaysAsTheWindowShowedIt) {
  const fs::path recorded = fs::path(DESK16_SOURCE_DIR) / "tests" / "recorded";
  std::ifstream in(recorded / "session.script", std::ios::binary);
  const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(script.rfind("# desk16 recording", 0), 0u);
  std::size_t expects = 0;
  for (std::size_t at = script.find("\nexpect "); at != std::string::npos;
       at = script.find("\nexpect ", at + 1)) {
    ++expects;
  }
  ASSERT_GE(expects, 10u) << "the recording has lost its expect lines";
  // Replayed in the scratch directory, with copies of the pictures, so that a mismatch writes
  // its .actual and .diff pictures there and not into the checkout.
  for (const auto& entry : fs::directory_iterator(recorded)) {
    if (entry.path().extension() == ".png") {
      fs::copy_file(entry.path(), dir_.path() / entry.path().filename());
    }
  }
  EXPECT_EQ(Run(script), 0) << errors_;
  EXPECT_EQ(errors_, "");
}

}  // namespace
