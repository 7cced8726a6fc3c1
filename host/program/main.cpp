// desk16: the desktop in a window, or headless from a script.
#include <unistd.h>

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
#include "host/files/pictures_dir.h"
#include "host/files/run_files.h"
#include "host/live/recorder.h"
#include "host/access/speech_file.h"
#include "host/access/transcript.h"
#include "host/access/voice.h"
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

// Reads a script the window is to show (--play, --demo), when one is given, before the window
// opens: named as given, relative to where desk16 was started ("-" is standard input), into
// `script`, and `shown` points at it. 0, or the status to end with; `recorded` tells whether it
// is a recording, which is shown at the pace its clock lines keep.
template <class ScriptPointer>  // what the window keeps it as: Script* or const Script*
int ReadShownScript(const std::optional<std::string>& given,
                    const std::filesystem::path& started_in, host::Script& script,
                    ScriptPointer& shown, bool& recorded) {
  if (!given) return 0;
  const std::string name = *given == "-" ? "-" : (started_in / *given).string();
  if (int status = host::ReadHeadlessScript(name, script, std::cerr, &recorded, *given)) {
    return status;
  }
  shown = &script;
  return 0;
}

// The voice, when speech is asked for, and the speech file, made beside its name. Without
// espeak-ng, --speak says so in one line and the desktop starts silent; --speak-to, whose file
// cannot be made, is a failure. 0, or the status to end with; `started` tells whether the voice
// has started.
int StartSpeech(const host::Options& options, const std::filesystem::path& started_in,
                host::Voice& voice, host::SpeechFile& file, bool& started) {
  started = false;
  if (!options.speak && !options.speak_to) return 0;
  host::VoiceSettings settings;
  settings.voice = options.speech_voice.value_or("");
  settings.language = options.speech_language.value_or("");
  settings.rate = options.speech_rate.value_or(host::VoiceSettings::kDefaultRate);
  std::string error;
  if (!voice.Start(settings, error)) {
    if (options.speak_to) {
      return Fail("cannot speak to " + host::Shown(*options.speak_to) + ": " + host::Shown(error));
    }
    std::cerr << "desk16: cannot speak: " << host::Shown(error) << "; the desktop starts silent\n";
    return 0;
  }
  started = true;
  if (!options.speak_to) return 0;
  const std::filesystem::path path = std::filesystem::path(*options.speak_to).is_relative()
                                         ? started_in / *options.speak_to
                                         : std::filesystem::path(*options.speak_to);
  if ((started_in.empty() && path.is_relative()) || !file.Open(path, voice.sample_rate(), error)) {
    if (error.empty()) error = "the directory desk16 was started in is gone";
    return Fail("cannot write the speech " + host::Shown(*options.speak_to) + ": " + error);
  }
  file.name = *options.speak_to;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  // Past a file size limit a write then fails with "File too large", which a shot reports and
  // survives, instead of the signal ending the program with a truncated file.
  std::signal(SIGXFSZ, SIG_IGN);
  host::Options options;
  std::string bad =
      host::ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc), options);
  // The reason may quote an argument: any byte in it that is not printable is shown escaped.
  if (!bad.empty()) return Fail(host::Shown(bad) + "; try desk16 --help");
  if (options.help) {
    std::ostringstream help;
    host::PrintHelp(help);
    return Answer(help.str(), "usage");
  }
  if (options.version) return Answer(std::string(host::VersionLine()) + "\n", "version");
  if (options.compare) {
    const std::optional<std::filesystem::path> diff =
        options.diff ? std::optional<std::filesystem::path>(*options.diff) : std::nullopt;
    return host::ComparePictures(options.pictures[0], options.pictures[1], diff, std::cout,
                                 std::cerr);
  }
  std::error_code code;
  std::filesystem::path started_in = std::filesystem::current_path(code);
  host::Script script;
  if (options.headless) {
    if (int status = host::ReadHeadlessScript(*options.script, script, std::cerr)) return status;
  }
  // Made beside their names now, in their names once the run has started.
  host::RunFiles run_files;
  host::Transcript transcript;
  if (options.transcript) {
    std::string error;
    const std::filesystem::path path = std::filesystem::path(*options.transcript).is_relative()
                                           ? started_in / *options.transcript
                                           : std::filesystem::path(*options.transcript);
    if ((started_in.empty() && path.is_relative()) || !transcript.Open(path, error)) {
      if (error.empty()) error = "the directory desk16 was started in is gone";
      return Fail("cannot write the transcript " + host::Shown(*options.transcript) + ": " + error);
    }
    transcript.name = *options.transcript;
    run_files.Add(transcript.file(), "the transcript " + host::Shown(*options.transcript));
  }
  host::Transcript* transcribed = options.transcript ? &transcript : nullptr;
  host::Voice voice;
  host::SpeechFile speech_file;
  bool voiced = false;
  if (int status = StartSpeech(options, started_in, voice, speech_file, voiced)) return status;
  if (options.speak_to) {
    run_files.Add(speech_file.file(), "the speech " + host::Shown(*options.speak_to));
  }
  if (options.data) {
    std::filesystem::current_path(*options.data, code);
    if (code) {
      return Fail("cannot use the data directory " + host::Shown(*options.data) + ": " +
                  code.message());
    }
  } else {
    std::vector<std::filesystem::path> tried;
    std::optional<std::filesystem::path> found =
        host::FindDataDir(host::RunningExecutable(argc > 0 ? argv[0] : nullptr), tried);
    if (found) std::filesystem::current_path(*found, code);
    if (!found || code) {
      return Fail("no data directory (" + host::TriedList(tried) + "); name one with --data DIR");
    }
  }
  if (options.headless) {
    host::HeadlessOptions headless;
    headless.update_expected = options.update_expected;
    if (options.film) headless.film = *options.film;
    headless.film_options.every_picture = options.film_every_picture;
    headless.transcript = transcribed;
    headless.voice = voiced ? &voice : nullptr;
    headless.speech_file = options.speak_to ? &speech_file : nullptr;
    headless.run_files = &run_files;
    return run_files.Finish(
        host::RunHeadlessScript(std::move(script), std::cerr, started_in, headless), std::cerr);
  }
  host::WindowOptions window;
  window.scale = options.scale.value_or(0);
  window.fullscreen = options.fullscreen;
  window.stats = options.stats;
  window.film_every_picture = options.film_every_picture;
  window.shot_scale = options.shot_scale.value_or(1);
  window.clock = options.clock;
  window.transcript = transcribed;
  window.keyboard_pointer = options.keyboard_pointer;
  window.speak = options.speak;
  window.voice = voiced ? &voice : nullptr;
  window.speech_file = options.speak_to ? &speech_file : nullptr;
  window.started = started;
  window.started_in = started_in;
  // Everything the window is to write is checked before it opens.
  auto from_start = [&](const std::string& name) { return started_in / name; };
  for (const auto* name : {&options.record, &options.play, &options.demo, &options.shot_dir}) {
    if (*name && started_in.empty() && std::filesystem::path(**name).is_relative() &&
        **name != "-") {
      return Fail("cannot use " + host::Shown(**name) +
                  ": the directory desk16 was started in is gone");
    }
  }
  window.shot_dir =
      options.shot_dir ? from_start(*options.shot_dir) : host::PicturesDirectory(started_in);
  if (options.shot_dir) {
    if (!std::filesystem::is_directory(window.shot_dir, code)) {
      return Fail("cannot use the screenshot directory " + host::Shown(*options.shot_dir) + ": " +
                  (code ? code.message() : "not a directory"));
    }
    if (::access(window.shot_dir.c_str(), W_OK) != 0) {
      return Fail("cannot use the screenshot directory " + host::Shown(*options.shot_dir) + ": " +
                  std::strerror(errno));
    }
  }
  host::KeptFile recording;
  if (options.record) {
    std::string error;
    if (!recording.Open(from_start(*options.record), host::kRecordingKind, error)) {
      return Fail("cannot write the recording " + host::Shown(*options.record) + ": " + error);
    }
    run_files.Add(recording, "the recording " + host::Shown(*options.record));
    window.record = &recording;
    window.record_name = *options.record;
  }
  host::Script played;
  if (int status = ReadShownScript(options.play, started_in, played, window.play,
                                   window.play_paced_by_clock)) {
    return status;
  }
  window.kiosk = options.kiosk;
  window.forget = options.forget;
  const double idle_minutes = options.idle_reset_minutes.value_or(options.kiosk ? 5 : 0);
  window.idle_reset = std::chrono::milliseconds(static_cast<long long>(idle_minutes * 60000));
  host::Script demo;
  if (int status = ReadShownScript(options.demo, started_in, demo, window.demo,
                                   window.demo_paced_by_clock)) {
    return status;
  }
  window.run_files = &run_files;
  return run_files.Finish(host::RunWindow(window, std::cerr), std::cerr);
}
