// desk16: the desktop in a window, or headless from a script.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/files/data_dir.h"
#include "host/shots/compare.h"
#include "host/script/headless_host.h"
#include "host/files/kept_file.h"
#include "host/text/message_text.h"
#include "host/program/options.h"
#include "host/programs/table.h"
#include "host/files/run_files.h"
#include "host/live/recorder.h"
#include "host/access/speech_file.h"
#include "host/access/transcript.h"
#include "host/access/voice.h"
#include "host/window/capture.h"
#include "host/window/window.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "desk16: " << message << "\n";
  return 2;
}

// Prints what --help or --version asked for; output that cannot be written is a failure.
int Answer(const std::string& text, const char* what) {
  if (host::WriteAll(std::cout, text)) return 0;
  return Fail(std::string("cannot write the ") + what +
              " to standard output: " + std::strerror(errno));
}

// What the program makes ready for a run, owned here: the session the host is given points into
// it. Its files are made beside their names now, in their names once the run has started
// (host/files/run_files.h).
struct Made {
  host::Session session;
  host::Script script;  // --headless SCRIPT
  host::RunFiles run_files;
  host::Transcript transcript;
  host::Voice voice;
  host::SpeechFile speech_file;
  host::KeptFile recording;
  host::Script played, demo;
  std::optional<host::programs::Table> programs;
};

// The programs table the Run dialog starts from: --programs FILE, relative to where desk16 was
// started, or the user's own table when there is one. 0, or the status to end with: a table
// named but unreadable, and any bad line, refuse to start.
int ReadPrograms(const host::Options& options, Made& made) {
  std::filesystem::path file = host::programs::UsersTable();
  if (options.programs) {
    const auto named = host::FromStart(*options.programs, made.session.started_in);
    if (!named) {
      return Fail("cannot use " + host::Shown(*options.programs) + ": " +
                  std::string(host::kStartGone));
    }
    file = *named;
  } else {
    std::error_code code;
    if (file.empty() || !std::filesystem::exists(file, code)) return 0;
  }
  std::string error;
  made.programs = host::programs::Table::Read(file, error);
  if (!made.programs) return Fail(error);
  made.session.programs = &*made.programs;
  return 0;
}

// Reads a script the window is to show (--play, --demo), when one is given, before the window
// opens: named as given, relative to where desk16 was started ("-" is standard input), into
// `script`, and `shown` points at it. 0, or the status to end with; `recorded` tells whether it
// is a recording, which is shown at the pace its clock lines keep.
template <class ScriptPointer>  // what the window keeps it as: Script* or const Script*
int ReadShownScript(const std::optional<std::string>& given,
                    const std::filesystem::path& started_in, host::Script& script,
                    ScriptPointer& shown, bool& recorded) {
  if (!given) return 0;
  const std::optional<std::filesystem::path> path =
      *given == "-" ? std::filesystem::path("-") : host::FromStart(*given, started_in);
  if (!path) {
    return Fail("cannot use " + host::Shown(*given) + ": " + std::string(host::kStartGone));
  }
  if (int status = host::ReadHeadlessScript(path->string(), script, std::cerr, &recorded, *given)) {
    return status;
  }
  shown = &script;
  return 0;
}

// The voice, when speech is asked for, and the speech file. Without espeak-ng, --speak says so in
// one line and the desktop starts silent; --speak-to, whose file cannot be made, is a failure. 0,
// or the status to end with.
int StartSpeech(const host::Options& options, Made& made) {
  if (!options.speak && !options.speak_to) return 0;
  host::VoiceSettings settings;
  settings.voice = options.speech_voice.value_or("");
  settings.language = options.speech_language.value_or("");
  settings.rate = options.speech_rate.value_or(host::VoiceSettings::kDefaultRate);
  std::string error;
  if (!made.voice.Start(settings, error)) {
    if (options.speak_to) {
      return Fail("cannot speak to " + host::Shown(*options.speak_to) + ": " + host::Shown(error));
    }
    std::cerr << "desk16: cannot speak: " << host::Shown(error) << "; the desktop starts silent\n";
    return 0;
  }
  made.session.voice = &made.voice;
  if (!options.speak_to) return 0;
  if (!made.speech_file.OpenGiven(*options.speak_to, made.session.started_in,
                                  made.voice.sample_rate(), error)) {
    return Fail(error);
  }
  made.run_files.Add(made.speech_file.file(), "the speech " + host::Shown(*options.speak_to));
  made.session.speech_file = &made.speech_file;
  return 0;
}

// The data directory becomes the current one: --data DIR, or the one found from where the
// program is. 0, or the status to end with.
int EnterDataDir(const host::Options& options, const char* argv0) {
  std::error_code code;
  if (options.data) {
    std::filesystem::current_path(*options.data, code);
    if (!code) return 0;
    return Fail("cannot use the data directory " + host::Shown(*options.data) + ": " +
                code.message());
  }
  std::vector<std::filesystem::path> tried;
  std::optional<std::filesystem::path> found =
      host::FindDataDir(host::RunningExecutable(argv0), tried);
  if (found) std::filesystem::current_path(*found, code);
  if (!found || code) {
    return Fail("no data directory (" + host::TriedList(tried) + "); name one with --data DIR");
  }
  return 0;
}

// What every run needs, in this order: the headless script read, the transcript made, the voice
// started, the data directory entered. 0, or the status to end with.
int Prepare(const host::Options& options, Made& made, const char* argv0) {
  if (options.headless) {
    bool recorded = false;
    if (int status = host::ReadHeadlessScript(*options.script, made.script, std::cerr, &recorded)) {
      return status;
    }
    made.session.script_dir = made.session.started_in;
    made.session.script_recorded = recorded;
    // A recording's relative names are its own folder's, so that it replays wherever it moved.
    if (recorded && *options.script != "-") {
      made.session.script_dir = host::FromStart(*options.script, made.session.started_in)
                                    .value_or(std::filesystem::path())
                                    .parent_path();
    }
  }
  if (options.transcript) {
    std::string failure;
    if (!made.transcript.OpenGiven(*options.transcript, made.session.started_in, failure)) {
      return Fail(failure);
    }
    made.run_files.Add(made.transcript.file(),
                       "the transcript " + host::Shown(*options.transcript));
    made.session.transcript = &made.transcript;
  }
  if (int status = StartSpeech(options, made)) return status;
  return EnterDataDir(options, argv0);
}

// Everything the window is to write or show is checked before it opens.
int RunInWindow(const host::Options& options, Made& made) {
  host::Session& session = made.session;
  std::string failure;
  const std::optional<std::filesystem::path> shots =
      host::ShotDirectory(options.shot_dir, session.started_in, failure);
  if (!shots) return Fail(failure);
  session.shot_dir = *shots;
  if (options.record) {
    if (!host::OpenRecording(made.recording, *options.record, session.started_in, failure)) {
      return Fail(failure);
    }
    made.run_files.Add(made.recording, "the recording " + host::Shown(*options.record), false);
    session.recording = &made.recording;
  }
  if (int status = ReadShownScript(options.play, session.started_in, made.played, session.play,
                                   session.play_recorded)) {
    return status;
  }
  if (int status = ReadShownScript(options.demo, session.started_in, made.demo, session.demo,
                                   session.demo_recorded)) {
    return status;
  }
  if (int status = ReadPrograms(options, made)) return status;
  return made.run_files.Finish(host::RunWindow(options, session, std::cerr), std::cerr);
}

std::string HelpText() {
  std::ostringstream help;
  host::PrintHelp(help);
  return help.str();
}

int Compare(const host::Options& options) {
  const std::optional<std::filesystem::path> diff =
      options.diff ? std::optional<std::filesystem::path>(*options.diff) : std::nullopt;
  return host::ComparePictures(options.pictures[0], options.pictures[1], diff, std::cout,
                               std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  Made made;
  made.session.started = std::chrono::steady_clock::now();
  made.session.run_files = &made.run_files;
  // Past a file size limit a write then fails with "File too large", which a shot reports and
  // survives, instead of the signal ending the program with a truncated file.
  std::signal(SIGXFSZ, SIG_IGN);
  host::Options options;
  const std::string bad =
      host::ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc), options);
  // The reason may quote an argument: any byte in it that is not printable is shown escaped.
  if (!bad.empty()) return Fail(host::Shown(bad) + "; try desk16 --help");
  if (options.help) return Answer(HelpText(), "usage");
  if (options.version) return Answer(std::string(host::VersionLine()) + "\n", "version");
  if (options.compare) return Compare(options);
  std::error_code code;
  made.session.started_in = std::filesystem::current_path(code);
  if (int status = Prepare(options, made, argc > 0 ? argv[0] : nullptr)) return status;
  if (!options.headless) return RunInWindow(options, made);
  const int status = host::RunHeadless(std::move(made.script), options, made.session, std::cerr);
  return made.run_files.Finish(status, std::cerr);
}
