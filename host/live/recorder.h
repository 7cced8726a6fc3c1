// A session recorded as a headless script that replays it exactly: the window and the page tell
// the recorder, poll by poll, what they handed the machine, and it writes the lines.
//
// Timing, as the replay sees it:
//   start        "clock" with the reading the desktop started with, then "wait" up to the first
//                poll that took input: lines before the first wait run before start-up
//   each poll    the pointer's position and buttons as the host left them at the end of the
//                poll (moves the desktop made itself are not input), the keys pushed, a "clock"
//                line when the clock's text differs from what the replay's virtual clock would
//                show, a "shot" for a screenshot taken at the poll; preceded by "wait N", N the
//                polls since the last poll written: the replay's virtual time is one millisecond
//                a poll, so it answers the same polls with the same input
//   the end      closed by the host: "wait" up to the last poll and a shot of the last picture;
//                ended by the desktop itself (Shutdown): a wait that outlasts its last poll
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/script/script.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace host {

struct FileKind;
class KeptFile;

class Recorder {
 public:
  // `write` takes each whole line, line end included, and returns false when it could not be
  // written; the recorder then stops writing.
  explicit Recorder(std::function<bool(std::string_view)> write) : write_(std::move(write)) {}

  // The first lines: the recording's mark and the clock the desktop starts with. Call it once
  // the host has set the clock, before the desktop starts.
  void Start(const platform::ClockReading& clock);

  // At the start of each poll, before the host hands over any input.
  void BeginPoll();
  // A key the host pushed during this poll (even one a full buffer dropped: so does the replay).
  void Key(platform::Key key);
  // A screenshot written at the end of this poll, to `file`, each pixel `scale` x `scale`.
  void Shot(const std::string& file, int scale = 1);
  // At the end of each poll: writes what changed.
  void EndPoll();

  // The host ended the run at its last poll (window closed): a shot of the last picture to
  // `last_shot`, pointer included.
  void FinishClosed(const std::string& last_shot);
  // The desktop ended itself after the last poll.
  void FinishEnded();
  // The lines FinishClosed would write now, for a copy of the recording taken while it goes on
  // (the page's download); the recording itself is left as it is.
  std::string ClosingLines(const std::string& last_shot) const;

  bool failed() const { return failed_; }
  long long polls() const { return poll_; }

  // The line that begins every recording.
  static constexpr std::string_view kMark = kRecordingMark;

 private:
  std::vector<std::string> InputLines();
  void Line(const std::string& line);
  void WaitToThisPoll();
  std::string ShownTime(const platform::ClockReading& reading) const;

  std::function<bool(std::string_view)> write_;
  bool failed_ = false;
  long long poll_ = 0;          // polls so far, the current one included
  long long written_poll_ = 0;  // the poll the last lines were written at (0: none yet)
  int x_ = 0, y_ = 0, buttons_ = 0;
  std::vector<platform::Key> keys_;
  std::vector<std::pair<std::string, int>> shots_;
  platform::ClockReading clock_start_;
  long long clock_set_at_ = 0;  // the replay's virtual time when its clock was last set
};

// A recording's file: it begins with kRecordingMark (host/files/kept_file.h).
extern const FileKind kRecordingKind;
// Opens `file` for the recording named `given` on the command line (host/files/run_files.h:
// FromStart). False with the whole message in `failure`.
bool OpenRecording(KeptFile& file, const std::string& given,
                   const std::filesystem::path& started_in, std::string& failure);

// The name a recording's `shot` line gives a screenshot the person took, `shot`, for a recording
// in `recording_dir` (both absolute, or both relative to one folder): its replay writes a file
// of its own beside the person's, `.replay` before the extension, named relative to the
// recording's folder so that a recording and its screenshots replay anywhere once moved
// together. A screenshot outside that folder is named by its file name alone: its replay lands
// beside the recording.
std::string ReplayShotName(const std::filesystem::path& shot,
                           const std::filesystem::path& recording_dir);

// True when `word` can stand as one word of a script line (no blank, no control character).
bool IsScriptWord(std::string_view word);


}  // namespace host
