#include "host/live/recorder.h"

#include <cstdio>
#include <optional>

#include "host/files/kept_file.h"
#include "host/files/run_files.h"
#include "host/text/message_text.h"
#include "host/script/script.h"
#include "platform/machine.h"

namespace host {

const FileKind kRecordingKind = {kRecordingMark, "a desk16 recording",
                                 "a recording replaces only an earlier recording", true};
namespace {

std::string ClockLine(const platform::ClockReading& r) {
  char text[64];
  std::snprintf(text, sizeof text, "clock %02d:%02d:%02d.%02d %02d-%02d-%04d", r.hour, r.minute,
                r.second, r.hundredths, r.month, r.day, r.year);
  return text;
}

}  // namespace

std::string ReplayShotName(const std::filesystem::path& shot,
                           const std::filesystem::path& recording_dir) {
  std::filesystem::path name = shot.lexically_normal().lexically_relative(recording_dir.lexically_normal());
  if (name.empty() || *name.begin() == "..") name = shot.filename();
  return name.replace_extension(".replay" + shot.extension().string()).string();
}

bool IsScriptWord(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127) return false;
  }
  return true;
}

void Recorder::Line(const std::string& line) {
  if (failed_) return;
  if (!write_(line + "\n")) failed_ = true;
}

std::string Recorder::ShownTime(const platform::ClockReading& reading) const {
  platform::Clock clock;
  clock.Set(reading);
  return clock.TimeText() + " " + clock.DateText();
}

void Recorder::Start(const platform::ClockReading& clock) {
  Line(std::string(kMark) + ": replay it with desk16 --headless FILE, watch it with --play FILE");
  Line(ClockLine(clock));
  clock_start_ = clock;
  clock_set_at_ = 0;
  const platform::MouseDriver& mouse = platform::TheMachine().mouse();
  x_ = mouse.x(), y_ = mouse.y(), buttons_ = mouse.buttons();
}

void Recorder::BeginPoll() {
  ++poll_;
  // What the desktop did to the pointer itself since the last poll happens in the replay too.
  const platform::MouseDriver& mouse = platform::TheMachine().mouse();
  x_ = mouse.x(), y_ = mouse.y(), buttons_ = mouse.buttons();
}

void Recorder::Key(platform::Key key) { keys_.push_back(key); }

void Recorder::Shot(const std::string& file, int scale) { shots_.emplace_back(file, scale); }

void Recorder::WaitToThisPoll() {
  // The first wait ends start-up, so it is written even when it is 0.
  if (written_poll_ == 0) {
    Line("wait " + std::to_string(poll_ - 1));
  } else if (poll_ > written_poll_) {
    Line("wait " + std::to_string(poll_ - written_poll_));
  }
  written_poll_ = poll_;
}

// The input of this poll as lines: the pointer's position and buttons as the host left them, the
// keys pushed.
std::vector<std::string> Recorder::InputLines() {
  const platform::MouseDriver& mouse = platform::TheMachine().mouse();
  std::vector<std::string> lines;
  if (mouse.x() != x_ || mouse.y() != y_) {
    lines.push_back("move " + std::to_string(mouse.x()) + " " + std::to_string(mouse.y()));
  }
  static const char* const kButtons[] = {"left", "right", "middle"};
  for (int i = 0; i < 3; ++i) {
    const int bit = 1 << i;
    if ((mouse.buttons() & bit) != (buttons_ & bit)) {
      lines.push_back(std::string((mouse.buttons() & bit) != 0 ? "press " : "release ") +
                      kButtons[i]);
    }
  }
  for (platform::Key key : keys_) {
    const std::string word = KeyWord(key);
    lines.push_back(word.empty() ? "# a key the script cannot name (" + std::to_string(key.code) +
                                       ":" + std::to_string(key.scan) + ")"
                                 : "key " + word);
  }
  keys_.clear();
  return lines;
}

void Recorder::EndPoll() {
  platform::Machine& machine = platform::TheMachine();
  std::vector<std::string> lines = InputLines();
  // After this poll the replay's clock reads the last clock line plus its virtual time since.
  // A clock line puts it right when the desktop would see another time; and with every input,
  // so that the recording also says when each input came, for --play to keep the pace.
  const platform::ClockReading& real = machine.clock().reading();
  const platform::ClockReading replayed = platform::AdvanceClock(clock_start_, poll_ - clock_set_at_);
  const bool same_reading = replayed.hundredths == real.hundredths &&
                            replayed.second == real.second && ShownTime(replayed) == ShownTime(real);
  if (ShownTime(replayed) != ShownTime(real) || (!lines.empty() && !same_reading)) {
    lines.push_back(ClockLine(real));
    clock_start_ = real;
    clock_set_at_ = poll_ - 1;
  }
  for (const auto& [file, scale] : shots_) {
    const std::string at_scale = scale > 1 ? " scale " + std::to_string(scale) : "";
    lines.push_back(IsScriptWord(file) ? "shot " + file + " pointer" + at_scale
                                       : "# a screenshot whose name a script cannot hold");
  }
  shots_.clear();
  if (lines.empty()) return;
  WaitToThisPoll();
  for (const std::string& line : lines) Line(line);
}

std::string Recorder::ClosingLines(const std::string& last_shot) const {
  std::string lines;
  // As WaitToThisPoll would write it.
  if (written_poll_ == 0) {
    lines += "wait " + std::to_string(poll_ - 1) + "\n";
  } else if (poll_ > written_poll_) {
    lines += "wait " + std::to_string(poll_ - written_poll_) + "\n";
  }
  lines += IsScriptWord(last_shot)
               ? "shot " + last_shot + " pointer\n"
               : "# the last picture is not shot: its file's name cannot be a script's word\n";
  return lines;
}

void Recorder::FinishClosed(const std::string& last_shot) {
  const std::string lines = ClosingLines(last_shot);
  written_poll_ = poll_;
  if (!failed_ && !write_(lines)) failed_ = true;
}

void Recorder::FinishEnded() {
  // Any wait past the last poll: the desktop ends first, as it did in the window.
  Line("wait " + std::to_string(poll_ - written_poll_ + 1));
  Line("# the desktop ended itself here");
}

}  // namespace host

namespace host {

bool OpenRecording(KeptFile& file, const std::string& given,
                   const std::filesystem::path& started_in, std::string& failure) {
  const std::optional<std::filesystem::path> path = FromStart(given, started_in);
  if (!path) {
    failure = "cannot use " + Shown(given) + ": " + std::string(kStartGone);
    return false;
  }
  std::string error;
  if (file.Open(*path, kRecordingKind, error)) return true;
  failure = "cannot write the recording " + Shown(given) + ": " + error;
  return false;
}

}  // namespace host
