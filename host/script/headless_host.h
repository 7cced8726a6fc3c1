// The headless host: input from a script, time from a virtual clock, the screen to PNG files.
//
// Timing, poll by poll:
//   before start   the lines before the first `wait`, `shot` or `expect` run (Start)
//   each poll      pending lines run in order up to the next `wait` that has not yet elapsed;
//                  with no lines left the poll asks the run to end
//   after it       virtual time advances by 1 ms and the machine clock follows
// A `wait MS` begun at virtual time t has elapsed at the first poll at which time >= t + MS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/frame/frame.h"
#include "host/frame/kept_frame.h"
#include "host/programs/table.h"
#include "host/script/film_options.h"
#include "host/run/options.h"
#include "host/script/script.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace host {

class Film;
class RunFiles;
class SpeechFile;
class Transcript;
class Voice;

struct HeadlessOptions {
  // `expect` lines write their files (the screen as it is then) instead of comparing.
  bool update_expected = false;
  // Shots and expects are not run: the script is being watched in the window (--play).
  bool watch_only = false;
  // A recording's pace is its clock lines (see pace_ms).
  bool paced_by_clock = false;
  // The script is a recording replayed: an older recording's shots are written beside the
  // person's and the recording (host/shots/headless_files.cpp).
  bool replaying = false;
  // Where to write a film of the run (an animated GIF; see host/shots/film.h), relative to
  // film_base (the shots' base when not given); empty for none.
  std::filesystem::path film;
  std::optional<std::filesystem::path> film_base;
  FilmOptions film_options;
  // Where the run's announcements go (host/access/announcer.h); nullptr for none.
  Transcript* transcript = nullptr;
  // The announcements spoken by `voice` (started) into `speech_file`, by the virtual clock
  // (host/access/speech_file.h); nullptr for none.
  Voice* voice = nullptr;
  SpeechFile* speech_file = nullptr;
  // The files the command line asked for, put in their names once the expected screens are read
  // and the film is open (host/files/run_files.h); nullptr for none.
  RunFiles* run_files = nullptr;
};

class HeadlessHost : public platform::HostPort {
 public:
  // Shot and expected files named by relative paths are under `shot_base` (when it is empty, the
  // directory desk16 was started in is gone, and they fail); a shot that cannot be
  // written, or an `expect` that does not match, is reported on `err`. Defined with the steps
  // that touch files, in host/shots/headless_files.cpp.
  HeadlessHost(Script script, std::filesystem::path shot_base, std::ostream& err,
               HeadlessOptions options = {});
  // A host only for watching a script (options.watch_only): it writes no files and no messages,
  // so the page can show a script without the C++ streams.
  HeadlessHost(Script script, HeadlessOptions options);

  // Sets the virtual clock to its start and runs the lines before the first `wait`, `shot` or
  // `expect`.
  // Call it on the powered-on machine, before the system starts.
  void Start();

  bool Poll() override;

  long long virtual_ms() const { return now_ms_; }
  // How far into the script a watcher should be in real time at this poll: its virtual time; or,
  // paced_by_clock, the time its clock lines have moved on since the first (the polls between
  // them go as fast as the desktop makes them).
  long long pace_ms() const { return options_.paced_by_clock ? clock_pace_ms_ : now_ms_; }
  // True once a shot could not be written: the run ends and its status is 2.
  bool shot_failed() const { return shot_failed_; }
  // True once an `expect` found the screen different: the run ends and its status is 3.
  bool expect_failed() const { return expect_failed_; }
  // True once the run has said that its film ends early.
  bool film_failure_said() const { return film_failure_said_; }
  // How many `expect` lines the run has reached (they come in the script's order).
  int expects_reached() const { return expects_reached_; }

  // The programs tables the script's `expect-start` lines name, read before the run, by the name
  // the script gives each.
  using Tables = std::map<std::filesystem::path, programs::Table>;
  void CheckStartsWith(const Tables* tables) { tables_ = tables; }
  // The Run dialog closed keeping `kept` (host/access/announcer.h): what `expect-start` checks.
  void RunClosed(const std::string& kept) { run_kept_ = kept; }

  // Films every picture of the run, at the polls, from the first on; `name` is how messages
  // call the file.
  void FilmTo(Film* film, std::string name) {
    film_ = film;
    film_name_ = std::move(name);
  }

 private:
  bool RunPending();
  bool RunLine(const ScriptLine& line);
  void RunClock(const ClockStep& step);
  bool Shoot(const ShotStep& shot);
  bool Expect(const ExpectStep& expect, int line_number);
  bool ExpectStart(const ExpectStartStep& expect, int line_number);
  bool Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& pixels,
             int scale = 1);
  void SetClock();
  void FilmPicture();

  // The steps that touch files, defined with the films and PNG shots in host/shots/ and put in
  // place by the constructor that writes shots. A host only watching has none, and its shots,
  // expects and film do nothing, so that this room needs nothing of the shots' room.
  struct FileSteps {
    bool (HeadlessHost::*shoot)(const ShotStep&);
    bool (HeadlessHost::*expect)(const ExpectStep&, int);
    bool (HeadlessHost::*expect_start)(const ExpectStartStep&, int);
    void (HeadlessHost::*film_picture)();
  };
  static const FileSteps kFileSteps;
  const FileSteps* file_steps_ = nullptr;
  bool Watching() const { return options_.watch_only || file_steps_ == nullptr; }

  Script script_;
  Script::Cursor next_;
  std::filesystem::path shot_base_;
  std::ostream* err_;  // nullptr when only watching
  HeadlessOptions options_;

  long long now_ms_ = 0;
  bool waiting_ = false;
  long long wait_start_ms_ = 0, wait_ms_ = 0;
  platform::ClockReading clock_start_;
  long long clock_set_at_ms_ = 0;
  bool clock_line_seen_ = false;
  long long first_clock_ms_ = 0, clock_pace_ms_ = 0;
  int buttons_ = 0;
  bool ended_ = false;
  bool shot_failed_ = false;
  bool expect_failed_ = false;
  const Tables* tables_ = nullptr;
  std::optional<std::string> run_kept_;  // since the last expect-start
  int last_expect_start_ = 0;            // its line, or 0
  int expects_reached_ = 0;
  Film* film_ = nullptr;
  std::string film_name_;
  bool film_failure_said_ = false;
  LastShown filmed_;      // the picture last put in the film
  KeptFrame film_frame_;  // that picture, composed
};

// Reads the script from the file `name`, or standard input for "-", checking it line by line as it
// arrives. Returns 0, or 2 with one line on `err` for a script that cannot be read or a bad line.
// A recording cut off inside its last line runs up to the line before, and the cut is said on
// `err`; `recording` (when given) tells whether the script is a recording. Messages name the
// file `shown_as` when that is given.
int ReadHeadlessScript(const std::string& name, Script& script, std::ostream& err,
                       bool* recording = nullptr, std::string_view shown_as = {});
// The same, its message lines (each ending in a line feed) appended to `messages`.
int ReadScriptFile(const std::string& name, Script& script, std::string& messages,
                   bool* recording = nullptr, std::string_view shown_as = {});

// Runs a script read whole: 0 when the script ran out or the system shut down, 1 after the error
// report, 2 for an expected file that cannot be used (nothing is run) or a shot that could not
// be written, 3 when an `expect` found the screen different. Messages go to `err`, each as one
// line beginning "desk16: ".
int RunHeadlessScript(Script script, std::ostream& err, const std::filesystem::path& shot_base,
                      const HeadlessOptions& options = {});

// The same for the program's run of --headless SCRIPT: what `options` ask of it, with the files
// and the voice made ready in `session`; shots are under the directory desk16 was started in.
int RunHeadless(Script script, const Options& options, const Session& session, std::ostream& err);

// Parses and runs the text of a script; a bad line is 2 and nothing runs.
int RunHeadlessScript(std::string_view script_text, std::ostream& err,
                      const std::filesystem::path& shot_base, const HeadlessOptions& options = {});

}  // namespace host
