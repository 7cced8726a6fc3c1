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

// What a run of the desktop is given besides its options: where and when desk16 started, and what
// was made ready for it. Its files are made beside their names now, in their names once the run
// has started (host/files/run_files.h).
struct Session {
  std::chrono::steady_clock::time_point started;
  std::filesystem::path started_in;
  host::Script script;  // --headless SCRIPT
  host::RunFiles run_files;
  host::Transcript transcript;
  host::Voice voice;
  bool voiced = false;  // the voice has started
  host::SpeechFile speech_file;
  host::KeptFile recording;
  host::Script played, demo;
};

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
  if (!path) return Fail("cannot use " + host::Shown(*given) + ": " + std::string(host::kStartGone));
  if (int status = host::ReadHeadlessScript(path->string(), script, std::cerr, &recorded, *given)) {
    return status;
  }
  shown = &script;
  return 0;
}

// The voice, when speech is asked for, and the speech file. Without espeak-ng, --speak says so in
// one line and the desktop starts silent; --speak-to, whose file cannot be made, is a failure. 0,
// or the status to end with.
int StartSpeech(const host::Options& options, Session& session) {
  if (!options.speak && !options.speak_to) return 0;
  host::VoiceSettings settings;
  settings.voice = options.speech_voice.value_or("");
  settings.language = options.speech_language.value_or("");
  settings.rate = options.speech_rate.value_or(host::VoiceSettings::kDefaultRate);
  std::string error;
  if (!session.voice.Start(settings, error)) {
    if (options.speak_to) {
      return Fail("cannot speak to " + host::Shown(*options.speak_to) + ": " + host::Shown(error));
    }
    std::cerr << "desk16: cannot speak: " << host::Shown(error) << "; the desktop starts silent\n";
    return 0;
  }
  session.voiced = true;
  if (!options.speak_to) return 0;
  if (!session.speech_file.OpenGiven(*options.speak_to, session.started_in,
                                     session.voice.sample_rate(), error)) {
    return Fail(error);
  }
  session.run_files.Add(session.speech_file.file(),
                        "the speech " + host::Shown(*options.speak_to));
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
int Prepare(const host::Options& options, Session& session, const char* argv0) {
  if (options.headless) {
    if (int status = host::ReadHeadlessScript(*options.script, session.script, std::cerr)) {
      return status;
    }
  }
  if (options.transcript) {
    std::string failure;
    if (!session.transcript.OpenGiven(*options.transcript, session.started_in, failure)) {
      return Fail(failure);
    }
    session.run_files.Add(session.transcript.file(),
                          "the transcript " + host::Shown(*options.transcript));
  }
  if (int status = StartSpeech(options, session)) return status;
  return EnterDataDir(options, argv0);
}

int RunHeadless(const host::Options& options, Session& session) {
  host::HeadlessOptions headless;
  headless.update_expected = options.update_expected;
  if (options.film) headless.film = *options.film;
  headless.film_options.every_picture = options.film_every_picture;
  headless.transcript = options.transcript ? &session.transcript : nullptr;
  headless.voice = session.voiced ? &session.voice : nullptr;
  headless.speech_file = options.speak_to ? &session.speech_file : nullptr;
  headless.run_files = &session.run_files;
  const int status = host::RunHeadlessScript(std::move(session.script), std::cerr,
                                             session.started_in, headless);
  return session.run_files.Finish(status, std::cerr);
}

host::WindowOptions WindowOptionsOf(const host::Options& options, Session& session) {
  host::WindowOptions window;
  window.scale = options.scale.value_or(0);
  window.fullscreen = options.fullscreen;
  window.stats = options.stats;
  window.film_every_picture = options.film_every_picture;
  window.shot_scale = options.shot_scale.value_or(1);
  window.clock = options.clock;
  window.transcript = options.transcript ? &session.transcript : nullptr;
  window.keyboard_pointer = options.keyboard_pointer;
  window.speak = options.speak;
  window.voice = session.voiced ? &session.voice : nullptr;
  window.speech_file = options.speak_to ? &session.speech_file : nullptr;
  window.started = session.started;
  window.started_in = session.started_in;
  window.kiosk = options.kiosk;
  window.forget = options.forget;
  const double idle_minutes = options.idle_reset_minutes.value_or(options.kiosk ? 5 : 0);
  window.idle_reset = std::chrono::milliseconds(static_cast<long long>(idle_minutes * 60000));
  window.run_files = &session.run_files;
  return window;
}

// Everything the window is to write or show is checked before it opens.
int RunInWindow(const host::Options& options, Session& session) {
  host::WindowOptions window = WindowOptionsOf(options, session);
  std::string failure;
  const std::optional<std::filesystem::path> shots =
      host::ShotDirectory(options.shot_dir, session.started_in, failure);
  if (!shots) return Fail(failure);
  window.shot_dir = *shots;
  if (options.record) {
    if (!host::OpenRecording(session.recording, *options.record, session.started_in, failure)) {
      return Fail(failure);
    }
    session.run_files.Add(session.recording, "the recording " + host::Shown(*options.record));
    window.record = &session.recording;
    window.record_name = *options.record;
  }
  if (int status = ReadShownScript(options.play, session.started_in, session.played, window.play,
                                   window.play_paced_by_clock)) {
    return status;
  }
  if (int status = ReadShownScript(options.demo, session.started_in, session.demo, window.demo,
                                   window.demo_paced_by_clock)) {
    return status;
  }
  return session.run_files.Finish(host::RunWindow(window, std::cerr), std::cerr);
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
  Session session;
  session.started = std::chrono::steady_clock::now();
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
  session.started_in = std::filesystem::current_path(code);
  if (int status = Prepare(options, session, argc > 0 ? argv[0] : nullptr)) return status;
  return options.headless ? RunHeadless(options, session) : RunInWindow(options, session);
}
