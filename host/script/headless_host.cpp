/*
 * Plays a script's lines into the machine's mouse, keyboard and clock, with one millisecond of
 * virtual time to a poll. Start runs the opening lines; after it, Poll has RunPending feed lines
 * to RunLine until a wait holds them back, then moves now_ms_ on, and both waits and the machine
 * clock are reckoned from that count. ReadScriptFile stands apart from the host: it fills a Script
 * from a file or standard input, piece by piece through a ScriptReader.
 */
#include "host/script/headless_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/files/system_files.h"
#include "host/frame/frame.h"
#include "host/text/message_text.h"

namespace host {
namespace {

// Milliseconds since 1 January 1970 of a reading (days from the civil date, 400-year eras).
long long ReadingMs(const platform::ClockReading& r) {
  // The year is counted from March, so a leap day falls at its end: January and February belong to
  // the year before.
  const long long y = r.year - (r.month <= 2 ? 1 : 0);
  const long long era = y / 400, year_of_era = y - era * 400;
  // 1 March gives day 0 and 1 January day 306.
  const long long day_of_year = (153 * (r.month + (r.month > 2 ? -3 : 9)) + 2) / 5 + r.day - 1;
  // For 1 January 1970 the sum is 584388 + 134685 + 92 - 3 + 306 = 719468, so the result is day 0.
  const long long days =
      era * 146097 + year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year - 719468;
  return ((days * 24 + r.hour) * 60 + r.minute) * 60000LL + r.second * 1000LL + r.hundredths * 10LL;
}

bool EndsStartUp(const ScriptLine& line) {
  return std::holds_alternative<WaitStep>(line.step) ||
         std::holds_alternative<ShotStep>(line.step) ||
         std::holds_alternative<ExpectStep>(line.step) ||
         std::holds_alternative<ExpectStartStep>(line.step);
}

}  // namespace

HeadlessHost::HeadlessHost(Script script, HeadlessOptions options)
    : script_(std::move(script)), err_(nullptr), options_(options) {
  // Set whatever the caller passed: with no file_steps_ and no err_, this host has nothing to run
  // a shot or an expect with.
  options_.watch_only = true;
}

// Reads ahead with a copy of the cursor and moves next_ only past lines it runs, so the line that
// stops it is still there for the first poll.
void HeadlessHost::Start() {
  SetClock();
  for (;;) {
    Script::Cursor after = next_;
    ScriptLine line;
    if (!script_.Next(after, line) || EndsStartUp(line)) return;
    next_ = after;
    RunLine(line);
  }
}

// The picture is filmed before the time moves on, so it belongs to the millisecond its lines ran
// in. At the end it is filmed once more, and ended_ keeps later polls from running or filming
// anything.
bool HeadlessHost::Poll() {
  if (ended_ || !RunPending()) {
    if (!ended_ && file_steps_ != nullptr) (this->*file_steps_->film_picture)();
    ended_ = true;
    return false;
  }
  if (file_steps_ != nullptr) (this->*file_steps_->film_picture)();
  ++now_ms_;
  SetClock();
  return true;
}

// Runs lines up to the next wait that has not elapsed. False when the script has run out or a
// shot failed.
bool HeadlessHost::RunPending() {
  for (;;) {
    if (waiting_) {
      // A wait of 5 begun at 10 holds the polls at 10 to 14 and lets go at 15; a wait of 0 lets go
      // in the same poll.
      if (now_ms_ - wait_start_ms_ < wait_ms_) return true;
      waiting_ = false;
    }
    ScriptLine line;
    if (!script_.Next(next_, line) || !RunLine(line)) return false;
  }
}

// The clock set to the reading; the pace a recording keeps follows its clock lines.
void HeadlessHost::RunClock(const ClockStep& step) {
  clock_start_ = step.reading;
  clock_set_at_ms_ = now_ms_;
  const long long at = ReadingMs(step.reading);
  if (!clock_line_seen_) first_clock_ms_ = at;
  clock_line_seen_ = true;
  // The pace never goes back: clock lines at 10:00:00, 10:00:05 and 10:00:02 give 0, 5000 and
  // 5000.
  clock_pace_ms_ = std::max(clock_pace_ms_, at - first_clock_ms_);
  SetClock();
}

// False ends the run. Only shots and expects can return it; a wait merely notes its start here,
// and RunPending does the holding.
bool HeadlessHost::RunLine(const ScriptLine& line) {
  platform::Machine& machine = platform::TheMachine();
  return std::visit(Overloaded{
                        [&](const ClockStep& step) {
                          RunClock(step);
                          return true;
                        },
                        [&](const MoveStep& step) {
                          machine.mouse().HostMove(step.x, step.y);
                          return true;
                        },
                        [&](const ButtonStep& step) {
                          // The mouse is told of all the buttons held, not of the change: left (1)
                          // then right (2) gives 3, and releasing left leaves 2.
                          buttons_ =
                              step.down ? (buttons_ | step.button) : (buttons_ & ~step.button);
                          machine.mouse().HostButtons(buttons_);
                          return true;
                        },
                        [&](const KeyStep& step) {
                          machine.keyboard().Push(step.key);  // a full buffer drops the key
                          return true;
                        },
                        [&](const WaitStep& step) {
                          waiting_ = true;
                          wait_start_ms_ = now_ms_;
                          wait_ms_ = step.ms;
                          return true;
                        },
                        [&](const ShotStep& step) {
                          // Watching must be asked first, as it is what keeps a null file_steps_
                          // from being followed.
                          return Watching() || (this->*file_steps_->shoot)(step);
                        },
                        [&](const ExpectStep& step) {
                          return Watching() || (this->*file_steps_->expect)(step, line.number);
                        },
                        [&](const ExpectStartStep& step) {
                          return Watching() ||
                                 (this->*file_steps_->expect_start)(step, line.number);
                        },
                    },
                    line.step);
}

// Reckoned from the last clock line and the whole time since, not by adding a millisecond to the
// reading before.
void HeadlessHost::SetClock() {
  platform::TheMachine().clock().Set(
      platform::AdvanceClock(clock_start_, now_ms_ - clock_set_at_ms_));
}

// `script` and `recording` are written only on success; on a failure they keep what they held.
int ReadScriptFile(const std::string& path, Script& script, std::string& messages,
                   bool* recording, std::string_view shown_as) {
  const std::string& name = path;
  const std::string shown_name = shown_as.empty() ? path : std::string(shown_as);
  const bool from_stdin = name == "-";
  // A named script is a regular file: a FIFO or a device is refused at once, never waited on
  // (standard input, "-", is where a pipe goes).
  std::string refusal;
  const int fd = from_stdin ? STDIN_FILENO : files::OpenToRead(name, true, refusal);
  if (fd < 0) {
    if (refusal.ends_with("not a regular file")) refusal += "; give a piped script as -";
    messages += "desk16: cannot read " + Shown(shown_name) + ": " + refusal + "\n";
    return 2;
  }
  ScriptReader reader;
  std::string failure;
  bool too_big = false;
  std::vector<char> buffer(1 << 16);
  try {
    for (;;) {
      const ssize_t got = read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failure = std::strerror(errno);
      // The order matters: a negative count must not reach the string_view as a length. Feed's
      // false means a refused line, whose reason is in reader.error().
      if (got <= 0 || !reader.Feed(std::string_view(buffer.data(), got))) break;
    }
    // After a refused line this changes nothing, since Finish returns at once when an error
    // stands.
    if (failure.empty()) reader.Finish();
  } catch (const std::bad_alloc&) {
    // Caught here rather than passed up, so that the file is still closed below.
    too_big = true;
  }
  if (!from_stdin) close(fd);
  if (too_big) {
    messages += "desk16: the script is too big to hold in memory\n";
    return 2;
  }
  if (!failure.empty()) {
    messages += "desk16: cannot read " + Shown(shown_name) + ": " + failure + "\n";
    return 2;
  }
  if (!reader.error().empty()) {
    messages += "desk16: " + reader.error() + "\n";
    return 2;
  }
  if (reader.cut_off()) {
    messages += "desk16: " + Shown(shown_name) + ": the recording's last line is cut off; it is not run\n";
  }
  if (recording != nullptr) *recording = reader.recording();
  script = std::move(reader.script());
  return 0;
}

}  // namespace host
