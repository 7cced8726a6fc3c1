#include "host/headless_host.h"

#include <new>
#include <utility>

#include "host/png.h"
#include "host/pointer.h"
#include "host/run.h"

namespace host {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

bool EndsStartUp(const ScriptLine& line) {
  return std::holds_alternative<WaitStep>(line.step) || std::holds_alternative<ShotStep>(line.step);
}

}  // namespace

HeadlessHost::HeadlessHost(std::vector<ScriptLine> lines, std::filesystem::path shot_base,
                           std::ostream& err)
    : lines_(std::move(lines)), shot_base_(std::move(shot_base)), err_(err) {}

void HeadlessHost::Start() {
  SetClock();
  while (next_ < lines_.size() && !EndsStartUp(lines_[next_])) RunLine(lines_[next_++]);
}

bool HeadlessHost::Poll() {
  if (ended_ || !RunPending()) {
    ended_ = true;
    return false;
  }
  ++now_ms_;
  SetClock();
  return true;
}

// Runs lines up to the next wait that has not elapsed. False when the script has run out or a
// shot failed.
bool HeadlessHost::RunPending() {
  for (;;) {
    if (waiting_) {
      if (now_ms_ - wait_start_ms_ < wait_ms_) return true;
      waiting_ = false;
    }
    if (next_ == lines_.size()) return false;
    if (!RunLine(lines_[next_++])) return false;
  }
}

bool HeadlessHost::RunLine(const ScriptLine& line) {
  platform::Machine& machine = platform::TheMachine();
  return std::visit(Overloaded{
                        [&](const ClockStep& step) {
                          clock_start_ = step.reading;
                          clock_set_at_ms_ = now_ms_;
                          SetClock();
                          return true;
                        },
                        [&](const MoveStep& step) {
                          machine.mouse().HostMove(step.x, step.y);
                          return true;
                        },
                        [&](const ButtonStep& step) {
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
                        [&](const ShotStep& step) { return Shoot(step); },
                    },
                    line.step);
}

bool HeadlessHost::Shoot(const ShotStep& shot) {
  platform::Machine& m = platform::TheMachine();
  const std::uint8_t* screen = m.video().pixels();
  std::vector<std::uint8_t> pixels(screen,
                                   screen + platform::kScreenWidth * platform::kScreenHeight);
  if (shot.pointer && m.mouse().visible()) DrawPointer(pixels.data(), m.mouse().x(), m.mouse().y());
  std::string error;
  if (!WriteIndexedPng(shot_base_ / shot.file, pixels.data(), platform::kScreenWidth,
                       platform::kScreenHeight, error)) {
    err_ << "desk16: cannot write " << shot.file.string() << ": " << error << "\n";
    shot_failed_ = true;
    return false;
  }
  return true;
}

void HeadlessHost::SetClock() {
  // Worked out afresh from the last reading set, not added up tick by tick, so calling it twice at
  // the same virtual time changes nothing.
  platform::TheMachine().clock().Set(
      platform::AdvanceClock(clock_start_, now_ms_ - clock_set_at_ms_));
}

int RunHeadlessScript(std::string_view script_text, std::ostream& err,
                      const std::filesystem::path& shot_base) {
  std::vector<ScriptLine> lines;
  std::string error;
  // Each character of a `type` line becomes two steps, so a script of some hundred megabytes can
  // need more memory than there is.
  try {
    if (!ParseScript(script_text, lines, error)) {
      err << "desk16: " << error << "\n";
      return 2;
    }
  } catch (const std::bad_alloc&) {
    err << "desk16: the script is too big to hold in memory\n";
    return 2;
  }
  HeadlessHost headless(std::move(lines), shot_base, err);
  int status = RunDesktop(headless, [&headless] { headless.Start(); });
  return headless.shot_failed() ? 2 : status;
}

}  // namespace host
