// What the command line asks of a run, as the hosts read it, and what the program made ready for
// the run. The one table of options (host/program/options.h) sets the fields of Options; the
// window and the headless run each read the ones they need, so a new option is one entry there, a
// field here where it carries a setting, and its use.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace host {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<std::string> data;
  std::optional<int> scale;
  bool fullscreen = false;
  bool fill = false;             // --fill (host/window/layout.h)
  std::optional<int> display;    // --display N
  bool stats = false;
  bool update_expected = false;
  std::optional<std::string> film;
  bool film_every_picture = false;
  std::optional<int> shot_scale;
  std::optional<std::string> record, play, shot_dir;
  std::optional<platform::ClockReading> clock;
  std::optional<std::string> transcript;
  bool keyboard_pointer = false;
  bool kiosk = false;
  std::optional<double> idle_reset_minutes;  // 0: off
  std::optional<std::string> demo;
  std::optional<std::string> programs;
  bool forget = false;
  bool speak = false;
  std::optional<std::string> speak_to;
  std::optional<std::string> speech_voice, speech_language;
  std::optional<int> speech_rate;
  std::optional<std::string> script;
  bool compare = false;
  std::vector<std::string> pictures;  // --compare's two
  std::optional<std::string> diff;
};

namespace programs {
class Table;
}

class KeptFile;
class RunFiles;
class Script;
class SpeechFile;
class Transcript;
class Voice;

// What the program made ready for a run before it starts, from its options: where and when
// desk16 started, the files made beside their names and the scripts read (all the program's;
// nullptr where the options asked for none).
struct Session {
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Where relative names in a played script, and the recording's last shot, are.
  std::filesystem::path started_in = ".";
  // Where relative names in the headless script are: a recording's folder for a recording (its
  // shots move with it), else where desk16 was started. The film named on the command line
  // stays under started_in.
  std::filesystem::path script_dir = ".";
  // Whether the headless script is a recording (its first line the recording's mark).
  bool script_recorded = false;
  // The files the command line asked for, put in their names once the run has started
  // (host/files/run_files.h).
  RunFiles* run_files = nullptr;
  Transcript* transcript = nullptr;
  // The voice, started (host/access/voice.h), and the file it speaks to (--speak-to).
  Voice* voice = nullptr;
  SpeechFile* speech_file = nullptr;
  // The window's: where PrintScreen's screenshots and Ctrl+F5's films go, the recording, the
  // script shown first (taken by the window when it starts) and the demo, each with whether it
  // is a recording, shown at the pace its clock lines keep.
  std::filesystem::path shot_dir = ".";
  KeptFile* recording = nullptr;
  Script* play = nullptr;
  bool play_recorded = false;
  const Script* demo = nullptr;
  bool demo_recorded = false;
  // The programs the Run dialog starts by name (host/programs/table.h).
  const programs::Table* programs = nullptr;
};

// The idle reset's time: --idle-reset, or five minutes for a kiosk; zero: never.
inline std::chrono::milliseconds IdleReset(const Options& options) {
  const double minutes = options.idle_reset_minutes.value_or(options.kiosk ? 5 : 0);
  return std::chrono::milliseconds(static_cast<long long>(minutes * 60000));
}

}  // namespace host
