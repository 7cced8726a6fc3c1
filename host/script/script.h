// The headless script reader: the language's lines, read as a stream, checked line by line and
// kept as steps (host/script/script_step.h) in a compact Script (host/script/script_store.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/script_step.h"
#include "host/script/script_store.h"

namespace host {

// Reads a script as it arrives, in pieces of any size, checking each line as soon as it is
// complete (a line too long as soon as it is), and keeps the steps compactly in a Script. The
// first bad line ends the reading: every later piece is ignored.
// The first line of every recording (host/live/recorder.h) begins so.
constexpr std::string_view kRecordingMark = "# desk16 recording";

class ScriptReader {
 public:
  // Adds the next piece of the text. False once a line is bad (see error()).
  bool Feed(std::string_view piece);
  // Ends the text; its last line need not have a line end. False when a line is bad.
  bool Finish();
  // True when the first line is a recording's mark. A recording is written line by line, each
  // whole, so a last line without its line end was cut off (a copy in part, a file system that
  // lost its end): Finish drops it instead of reading it, and says so in cut_off().
  bool recording() const { return recording_; }
  bool cut_off() const { return cut_off_; }
  // "script line N: <what is wrong>", or empty.
  const std::string& error() const { return error_; }
  // The steps of the lines read so far; take them once Finish has returned true.
  Script& script() { return script_; }

 private:
  bool EndLine(std::string_view line);
  bool Refuse(const std::string& what);

  Script script_;
  std::string partial_;  // the line being read, until its line end arrives
  int number_ = 1;       // the number of the line being read
  std::size_t bytes_ = 0;
  long long script_ms_ = 0;
  std::string error_;
  bool recording_ = false, cut_off_ = false;
};

// Parses the whole script and reads its steps into `lines` (for tests and tools; the host keeps
// the compact Script). On the first bad line returns false with `error` set to
// "script line N: <what is wrong>" and `lines` unspecified.
bool ParseScript(std::string_view text, std::vector<ScriptLine>& lines, std::string& error);

// The word a `key` line names `key` by ("enter", "f5", "a"), from the same table the reader
// uses, or "" for a key the language has no word for.
std::string KeyWord(platform::Key key);

}  // namespace host
