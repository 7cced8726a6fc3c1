// The headless host's steps that touch files: shots, expects and films, and the whole headless
// run that checks the expected files first and writes the film. A host that only shows a script
// (the page's ?play=, the window's --play) has none of them.
#include "host/script/headless_host.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/access/announcer.h"
#include "host/script/expect.h"
#include "host/shots/film.h"
#include "host/frame/frame.h"
#include "host/text/message_text.h"
#include "host/shots/png.h"
#include "host/files/run_files.h"
#include "host/run/run.h"
#include "host/access/speech_file.h"
#include "host/access/transcript.h"
#include "host/access/voice.h"

namespace host {
namespace {

constexpr const char* kStartGone = "the directory desk16 was started in is gone";

// Where a file the script names lies: a relative name under `base`, the directory desk16 was
// started in. When that is unknown (the directory was removed before the start) a relative name
// fails, rather than landing in the data directory.
bool Place(const std::filesystem::path& base, const std::filesystem::path& file,
           std::filesystem::path& placed, std::string& error) {
  if (file.is_relative() && base.empty()) {
    error = kStartGone;
    return false;
  }
  placed = base / file;
  return true;
}

// An expect that passes leaves no FILE.actual.png or FILE.diff.png of an earlier failure behind
// to be taken for this run's. Only regular files are removed: a link or anything else there is
// not desk16's.
void RemoveStalePictures(const std::filesystem::path& expected) {
  for (const std::filesystem::path& stale : {ActualFile(expected), DiffFile(expected)}) {
    std::error_code code;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(stale, code))) {
      std::filesystem::remove(stale, code);
    }
  }
}

// Where a recording's replay writes the shot it names `file`. A recording names the replay's own
// file relative to its folder (as named), and the picture of its end `NAME.last.png` beside it.
// One made before recordings named their replays' files named the person's screenshot by its
// absolute name, and its end by the recording's name as given to --record, perhaps through a
// folder: the screenshot's replay writes beside it, `.replay` before the extension, never over
// it, and the end's beside the recording, wherever the recording was replayed from.
std::filesystem::path ReplayedShot(const std::filesystem::path& file) {
  const std::string stem = file.stem().string();
  if (stem.ends_with(".last")) return file.filename();
  if (file.is_relative() || stem.ends_with(".replay")) return file;
  return file.parent_path() / (stem + ".replay" + file.extension().string());
}

}  // namespace

const HeadlessHost::FileSteps HeadlessHost::kFileSteps = {
    &HeadlessHost::Shoot, &HeadlessHost::Expect, &HeadlessHost::ExpectStart,
    &HeadlessHost::FilmPicture};

HeadlessHost::HeadlessHost(Script script, std::filesystem::path shot_base, std::ostream& err,
                           HeadlessOptions options)
    : file_steps_(&kFileSteps),
      script_(std::move(script)),
      shot_base_(std::move(shot_base)),
      err_(&err),
      options_(options) {}

bool HeadlessHost::Write(const std::filesystem::path& file,
                         const std::vector<std::uint8_t>& pixels, int scale) {
  std::string error;
  std::filesystem::path placed;
  if (!Place(shot_base_, file, placed, error) ||
      !WriteIndexedPng(placed, pixels.data(), platform::kScreenWidth, platform::kScreenHeight,
                       error, scale)) {
    *err_ << "desk16: cannot write " << Shown(file.string()) << ": " << error << "\n";
    shot_failed_ = true;
    return false;
  }
  return true;
}

bool HeadlessHost::Shoot(const ShotStep& shot) {
  const std::filesystem::path& file = options_.replaying ? ReplayedShot(shot.file) : shot.file;
  return Write(file, FrameNow(shot.pointer), shot.scale);
}

// Compares the screen with the expected file; on a mismatch writes FILE.actual.png and
// FILE.diff.png beside it and ends the run. With update_expected, writes the file instead when it
// is missing or shows something else.
bool HeadlessHost::Expect(const ExpectStep& expect, int line_number) {
  ++expects_reached_;
  const std::string where = "desk16: script line " + std::to_string(line_number) + ": ";
  std::vector<std::uint8_t> actual = FrameNow(expect.pointer), expected;
  std::string error;
  std::filesystem::path placed;
  const bool read = Place(shot_base_, expect.file, placed, error) &&
                    ReadScreenPng(placed, expected, error);
  if (options_.update_expected) {
    if (!read || Compare(actual, expected, {}).count != 0) {
      if (!Write(expect.file, actual)) return false;
      *err_ << where << "wrote " << expect.file.string() << "\n";
    }
    RemoveStalePictures(placed);
    return true;
  }
  if (!read) {
    *err_ << where << "cannot use " << expect.file.string() << " as the expected screen: " << error
         << "\n";
    shot_failed_ = true;
    return false;
  }
  const ScreenDifference difference = Compare(actual, expected, expect.box);
  if (difference.count == 0) {
    RemoveStalePictures(placed);
    return true;
  }
  expect_failed_ = true;
  const std::filesystem::path actual_file = ActualFile(expect.file);
  const std::filesystem::path diff_file = DiffFile(expect.file);
  *err_ << where << "the screen is not " << expect.file.string() << ": " << Describe(difference)
       << "; see " << actual_file.string() << " and " << diff_file.string() << "\n";
  Write(actual_file, actual) && Write(diff_file, DifferencePicture(actual, expected, expect.box));
  return false;
}

// Checks what the Run dialog's last closing would have started against the line; a mismatch, or
// no closing since the last such line, ends the run (status 3, as for `expect`).
bool HeadlessHost::ExpectStart(const ExpectStartStep& expect, int line_number) {
  const std::string where = "desk16: script line " + std::to_string(line_number) + ": ";
  const programs::Table& table = tables_->at(expect.table);
  const std::optional<std::string> kept = std::exchange(run_kept_, std::nullopt);
  const int since = std::exchange(last_expect_start_, line_number);
  if (!kept) {
    *err_ << where << "the Run dialog has not closed since "
          << (since == 0 ? std::string("the script began") : "line " + std::to_string(since))
          << "\n";
    expect_failed_ = true;
    return false;
  }
  const programs::Program* started = table.Find(*kept);
  const programs::Program* wanted = expect.name.empty() ? nullptr : table.Find(expect.name);
  if (started == wanted) return true;
  const auto named = [](const programs::Program* p) { return p ? Shown(p->name) : "nothing"; };
  *err_ << where << "the Run dialog kept \"" << Shown(*kept) << "\", which starts "
        << named(started) << ", not " << named(wanted) << "\n";
  expect_failed_ = true;
  return false;
}

// The picture as the poll is answered goes to the film when it may have changed: the screen or
// the pointer moved on since the last one filmed. The film's frame is kept composed, and only
// what changed is compared and composed again: the rows video memory marks as changed and the
// pointer's old and new places. The desktop may draw a picture again as it was (the Control
// Panel while its button is held, at every pass): the rows it drew are compared, and nothing is
// composed.
void HeadlessHost::FilmPicture() {
  if (film_ == nullptr || film_->failed()) return;
  if (!filmed_.Changed()) return;
  filmed_.Shown(PictureNow());
  const MayDiffer may_differ = film_frame_.Update();
  if (may_differ.count == 0) return;
  if (!film_->Picture(film_frame_.pixels(), may_differ, now_ms_)) {
    *err_ << FilmEndsEarly(film_name_, *film_) << "\n";
    film_failure_said_ = true;
  }
}

namespace {

// The script lines of the `expect` steps, in order.
std::vector<int> ExpectLines(const Script& script) {
  std::vector<int> lines;
  Script::Cursor cursor;
  for (ScriptLine line; script.Next(cursor, line);) {
    if (std::holds_alternative<ExpectStep>(line.step)) lines.push_back(line.number);
  }
  return lines;
}

// The `expect` lines after the first `reached` ones: the run ended before them, so they compared
// nothing (and wrote nothing). One line says so, naming the first; false when there are any.
bool AllExpectsReached(const std::vector<int>& lines, int reached, std::ostream& err) {
  const std::size_t missed = lines.size() - std::min<std::size_t>(lines.size(), reached);
  if (missed == 0) return true;
  err << "desk16: script line " << lines[lines.size() - missed]
      << ": the run ended before this expect line"
      << (missed > 1 ? " and " + std::to_string(missed - 1) + " more" : std::string()) << ", so "
      << (missed > 1 ? "they" : "it") << " checked nothing\n";
  return false;
}

// Every expected file must be a 640x480 picture in the desktop's colours before anything runs;
// with update_expected they are written, so they need not exist yet.
bool CheckExpectedFiles(const Script& script, const std::filesystem::path& base, std::ostream& err) {
  Script::Cursor cursor;
  for (ScriptLine line; script.Next(cursor, line);) {
    const auto* expect = std::get_if<ExpectStep>(&line.step);
    if (expect == nullptr) continue;
    std::vector<std::uint8_t> pixels;
    std::string error;
    std::filesystem::path placed;
    if (!Place(base, expect->file, placed, error) || !ReadScreenPng(placed, pixels, error)) {
      err << "desk16: script line " << line.number << ": cannot use " << expect->file.string()
          << " as the expected screen: " << error << "\n";
      return false;
    }
  }
  return true;
}

// Every programs table an `expect-start` line names must be read whole before anything runs, and
// the name the line expects must be in it.
bool ReadStartTables(const Script& script, const std::filesystem::path& base,
                     HeadlessHost::Tables& tables, std::ostream& err) {
  Script::Cursor cursor;
  for (ScriptLine line; script.Next(cursor, line);) {
    const auto* expect = std::get_if<ExpectStartStep>(&line.step);
    if (expect == nullptr) continue;
    const std::string where = "desk16: script line " + std::to_string(line.number) + ": ";
    std::string error;
    std::filesystem::path placed;
    if (!tables.contains(expect->table)) {
      std::optional<programs::Table> table;
      if (Place(base, expect->table, placed, error)) table = programs::Table::Read(placed, error);
      if (!table) {
        err << where << error << "\n";
        return false;
      }
      tables.emplace(expect->table, std::move(*table));
    }
    if (!expect->name.empty() && tables.at(expect->table).Find(expect->name) == nullptr) {
      err << where << Shown(expect->name) << " is not a name in the programs table "
          << Shown(expect->table.string()) << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int RunHeadlessScript(Script script, std::ostream& err, const std::filesystem::path& shot_base,
                      const HeadlessOptions& options) {
  if (!options.update_expected && !CheckExpectedFiles(script, shot_base, err)) return 2;
  HeadlessHost::Tables tables;
  if (!ReadStartTables(script, shot_base, tables, err)) return 2;
  const std::vector<int> expect_lines = ExpectLines(script);
  HeadlessHost headless(std::move(script), shot_base, err, options);
  headless.CheckStartsWith(&tables);
  Film film(options.film_options);
  if (!options.film.empty()) {
    std::string error;
    if (!film.Open(options.film_base.value_or(shot_base) / options.film, error)) {
      err << "desk16: cannot write the film " << options.film.string() << ": " << error << "\n";
      return 2;
    }
    headless.FilmTo(&film, options.film.string());
  }
  if (options.run_files != nullptr && !options.run_files->Keep(err)) return 2;
  std::optional<Announcer> announcer;
  const bool spoken = options.voice != nullptr && options.speech_file != nullptr;
  if (options.transcript != nullptr || spoken || !tables.empty()) {
    announcer.emplace([&options, &err, &headless, spoken](const std::string& said) {
      if (options.transcript != nullptr) options.transcript->Say(said, err);
      if (spoken) options.speech_file->Add(headless.virtual_ms(), options.voice->Sound(said), err);
    });
    if (!tables.empty())
      announcer->WhenRunCloses([&headless](const std::string& kept) { headless.RunClosed(kept); });
  }
  int status = RunDesktop(headless, [&headless] { headless.Start(); },
                          announcer ? &*announcer : nullptr);
  if (spoken) options.speech_file->Finish(headless.virtual_ms(), err);
  if (film.is_open() && !film.Finish(headless.virtual_ms()) && !headless.film_failure_said()) {
    err << FilmEndsEarly(options.film.string(), film) << "\n";
  }
  if (headless.expect_failed()) return 3;
  if (headless.shot_failed()) return 2;
  if (!AllExpectsReached(expect_lines, headless.expects_reached(), err)) return 3;
  // The run went on without the rest of its film; it did not do all it was asked.
  return status == 0 && film.failed() ? 2 : status;
}

int RunHeadless(Script script, const Options& options, const Session& session, std::ostream& err) {
  HeadlessOptions headless;
  headless.update_expected = options.update_expected;
  if (options.film) headless.film = *options.film;
  headless.film_options.every_picture = options.film_every_picture;
  headless.transcript = session.transcript;
  headless.voice = session.voice;
  headless.speech_file = session.speech_file;
  headless.run_files = session.run_files;
  headless.film_base = session.started_in;
  headless.replaying = session.script_recorded;
  return RunHeadlessScript(std::move(script), err, session.script_dir, headless);
}

int RunHeadlessScript(std::string_view script_text, std::ostream& err,
                      const std::filesystem::path& shot_base, const HeadlessOptions& options) {
  ScriptReader reader;
  try {
    if (!reader.Feed(script_text) || !reader.Finish()) {
      err << "desk16: " << reader.error() << "\n";
      return 2;
    }
  } catch (const std::bad_alloc&) {
    err << "desk16: the script is too big to hold in memory\n";
    return 2;
  }
  return RunHeadlessScript(std::move(reader.script()), err, shot_base, options);
}

int ReadHeadlessScript(const std::string& name, Script& script, std::ostream& err,
                       bool* recording, std::string_view shown_as) {
  std::string messages;
  const int status = ReadScriptFile(name, script, messages, recording, shown_as);
  err << messages;
  return status;
}

}  // namespace host
