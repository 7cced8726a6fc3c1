#include "host/live/live_host.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

double Ms(LiveClock::time_point at) {
  return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

}  // namespace

bool ScreenAtPoll::Changed(const platform::Video& video) {
  const bool known = pixels_.known();
  const bool changed = pixels_.Update(video).count > 0 || !known;
  const bool mode_changed = known && video.graphics_mode() != graphics_;
  graphics_ = video.graphics_mode();
  return changed || mode_changed;
}

LiveHost::LiveHost(LiveAdapter& adapter, LiveOptions options)
    : adapter_(adapter),
      options_(std::move(options)),
      latency_(options_.latency),
      idle_(options_.idle_reset) {
  player_ = std::move(options_.play);
  demo_next_ = static_cast<bool>(options_.demo);
  clock_.Start(options_.clock, Ms(adapter_.Now()));
}

void LiveHost::BeforeStart() {
  ResetForRun();
  // A played script is shown in the first run only; a demo stopped halfway is gone.
  if (runs_++ > 0) player_.reset();
  demo_round_ = demo_next_;
  demo_next_ = false;
  if (demo_round_) player_ = options_.demo();
  running_ = true;
  if (player_) {
    player_->Start();
    play_started_ = adapter_.Now();
    return;
  }
  SetClock();
  adapter_.Started();
}

// What a new run of the desktop starts from: no input queued or held, nothing known of the
// screen, the whole picture to present, nobody at the desktop yet.
void LiveHost::ResetForRun() {
  pointer_queue_ = PointerQueue();
  keys_.Clear();
  buttons_ = 0;
  queued_x_ = queued_y_ = -1;
  screen_.Forget();
  driver_calls_at_last_poll_ = 0;
  seen_at_last_poll_ = {};
  last_shown_.Forget();
  whole_ = true;
  stop_play_ = false;
  const LiveClock::time_point now = adapter_.Now();
  idle_.Restart(now);
  slice_start_ = now;
  keys_wanted_ = false;
  adapter_.KeysWanted(false);
}

bool LiveHost::StartAfresh(int& status, std::string& why) {
  if (quit_) {
    // A kiosk ends only by its way out or a signal, and that is a good end.
    if (options_.kiosk) status = 0;
    return false;
  }
  if (afresh_) {
    afresh_ = false;
    why = why_afresh_;
    return true;
  }
  // The desktop ended itself: Shutdown, or the error report's key.
  why = status == 0 ? "Starting again after Shutdown." : "Starting again after the error report.";
  return options_.kiosk;
}

// At each poll: the adapter's way out due ends the program; the idle time run out starts the
// desktop afresh (with the demo, when there is one). True when the run is to end.
bool LiveHost::EndsNow() {
  const LiveClock::time_point now = adapter_.Now();
  if (adapter_.OutDue(now)) {
    quit_ = true;
    return true;
  }
  if (demo_round_ || !idle_.Due(now)) return false;
  if (!options_.demo && !idle_.touched()) {
    idle_.Restart(now);  // as it was: nothing to start afresh
    return false;
  }
  afresh_ = true;
  why_afresh_ = idle_.WhyAfresh();
  demo_next_ = static_cast<bool>(options_.demo);
  return true;
}

// A rest of `timeout_ms` cut short to end when the way out or the idle time is due.
int LiveHost::MsToDue(int timeout_ms) const {
  const LiveClock::time_point now = adapter_.Now();
  if (auto out = adapter_.MsToOut(now)) timeout_ms = std::min(timeout_ms, *out);
  if (!demo_round_) {
    if (auto idle = idle_.MsToDue(now)) timeout_ms = std::min(timeout_ms, *idle);
  }
  return timeout_ms;
}

// Table of one poll:
//   1. take the system's events; hand the machine the pointer's moves, at most one button
//      change and the keys; set the clock
//   2. if nothing happened since the last poll (no event, no input handed over, no pixel or
//      pointer change, no key taken), no button change waits for driver calls that are being
//      made and no key waits for the key poll being made (a poll that no driver call made,
//      which takes it at once): tell whether the desktop waits for a key, present what is not
//      yet shown, rest until the next event or the clock's next half second, then do step 1
//      again
//   3. otherwise go on at once; but where the system needs turns, once a turn's worth of work
//      has run, present, give the system its turn and do step 1 again
//   4. present if the picture or the pointer changed and a frame time has passed since the last
// The desktop sees the same at each poll as without the rests: they only let time pass. A button
// change that waits while only the keyboard is polled (the Run field waiting for a key) does not
// keep the host awake: it goes through at the driver's next calls.
bool LiveHost::Poll() {
  ++stats_.polls;
  if (player_) return PlayPoll();
  if (EndsNow()) return false;
  adapter_.BeginPoll();
  bool news = TakeInput();
  const Seen now = SeenNow();
  news = news || now != seen_at_last_poll_;
  seen_at_last_poll_ = now;
  const bool input_waits = InputWaits();
  if (!news && !input_waits && !quit_) {
    Rest();
    TakeInput();
    slice_start_ = adapter_.Now();
  } else {
    if (!news && !quit_ && !PresentPending() && platform::TheMachine().keyboard().waiting() == 0) {
      // Settled but for the waiting input: what was handed over before it changed nothing.
      if (latency_) latency_->Settled();
    }
    if (TurnDue()) {
      TakeTurn();
      TakeInput();
    }
  }
  PresentIfDue();
  adapter_.EndPoll();
  return !quit_;
}

// A poll while a script plays: the script's lines run at the polls as headless, its clock is the
// machine's, and each poll is held until as many real milliseconds have passed as the script's
// pace counts, so its waits last as long as they say. The host takes no input meanwhile but
// Escape, which ends the playing; at the script's end the desktop goes on live.
bool LiveHost::PlayPoll() {
  adapter_.Pump();
  if (EndsNow() || afresh_) return false;
  if (stop_play_ || quit_ || !player_->Poll()) return PlayEnded();
  PaceThePlay();
  PresentIfDue();
  if (TurnDue()) TakeTurn();
  adapter_.EndPoll();
  return !quit_ && !afresh_ && !EndsNow();
}

void LiveHost::PaceThePlay() {
  for (;;) {
    const LiveClock::time_point now = adapter_.Now();
    const long long real =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - play_started_).count();
    long long ahead = player_->pace_ms() - real;
    if (quit_ || stop_play_ || afresh_) break;
    PresentIfDue();
    // A picture waiting for its frame time is presented before the script moves on, also when
    // a busy machine has put the play behind its pace: no picture of the session is skipped.
    if (options_.pace.frame_time && PresentPending()) {
      const long long left = std::chrono::ceil<std::chrono::milliseconds>(
                                 *options_.pace.frame_time - (adapter_.Now() - last_present_))
                                 .count();
      const long long limit = ahead > 0 ? ahead : std::max<long long>(left, 1);
      ahead = std::clamp<long long>(left, 1, limit);
    } else if (ahead <= 0) {
      break;
    } else {
      PresentNow();
    }
    // The way out and the idle time are kept while the script waits.
    ahead = MsToDue(static_cast<int>(std::min<long long>(ahead, 1 << 30)));
    if (adapter_.Rest(static_cast<int>(ahead))) adapter_.Pump();
    slice_start_ = adapter_.Now();
  }
}

bool LiveHost::PlayEnded() {
  player_.reset();
  // The demo played to its end: it starts again on a fresh desktop.
  if (demo_round_ && !quit_) {
    afresh_ = true;
    why_afresh_ = stop_play_ ? "Demo stopped. Starting again." : "The demo starts again.";
    demo_next_ = !stop_play_;
    return false;
  }
  // The desktop goes on live, from the input that comes next and the host's clock.
  pointer_queue_ = PointerQueue();
  keys_.Clear();
  buttons_ = 0;
  queued_x_ = queued_y_ = -1;
  SetClock();
  if (options_.pace.frame_time) {
    PresentIfDue();
  } else {
    PresentNow();
  }
  adapter_.EndPoll();
  return !quit_;
}

bool LiveHost::TakeInput() {
  bool news = adapter_.Pump();
  news = HandOverPointer() || news;
  news = keys_.HandOver(platform::TheMachine().keyboard(), [this](platform::Key key) {
    adapter_.KeyPushed(key);
  }) || news;
  SetClock();
  return news;
}

bool LiveHost::HandOverPointer() {
  platform::MouseDriver& mouse = platform::TheMachine().mouse();
  const PictureState before = PictureNow();
  const int buttons_before = mouse.buttons();
  if (!pointer_queue_.Apply(mouse)) return false;
  if (latency_) {
    latency_->PointerHandedOver(pointer_queue_.empty(), mouse.buttons() != buttons_before, before,
                                PictureNow());
  }
  return true;
}

LiveHost::Seen LiveHost::SeenNow() {
  platform::Machine& machine = platform::TheMachine();
  if (screen_.Changed(machine.video())) ++screen_changes_;
  return {screen_changes_, machine.mouse().generation(), machine.keyboard().taken()};
}

// True when the pointer queue holds an input and the desktop has called the driver since the
// last poll: the next calls hand it over. Or when a key waits in the buffer and the poll is a
// key poll (one that no driver call made), which takes it at once.
bool LiveHost::InputWaits() {
  platform::Machine& machine = platform::TheMachine();
  const std::uint64_t calls = machine.mouse().calls();
  made_by_get_ = calls != driver_calls_at_last_poll_;
  driver_calls_at_last_poll_ = calls;
  return (!pointer_queue_.empty() && made_by_get_) ||
         (!made_by_get_ && machine.keyboard().waiting() > 0);
}

// Nothing changed at the last poll, so the picture is settled: what it shows is presented now,
// without waiting for the frame time, and then the host sleeps. A rest in a poll that no driver
// call made is the desktop waiting for a key (the Run field, the error report).
void LiveHost::Rest() {
  if (keys_wanted_ == made_by_get_) {
    keys_wanted_ = !made_by_get_;
    adapter_.KeysWanted(keys_wanted_);
  }
  PresentNow();
  if (latency_) latency_->Settled();
  if (!pointer_queue_.empty()) ++stats_.rests_with_input_waiting;
  const int timeout = MsToDue(static_cast<int>(clock_.MsToNextStep(Ms(adapter_.Now()))));
  stats_.Rested(adapter_.Rest(timeout) ? RestEnd::kEvent : RestEnd::kClockStep);
}

bool LiveHost::TurnDue() const {
  return options_.pace.turn_every && adapter_.Now() - slice_start_ >= *options_.pace.turn_every;
}

void LiveHost::TakeTurn() {
  PresentNow();
  adapter_.Yield();
  slice_start_ = adapter_.Now();
}

// A pass that drew the same pixels again moves the video memory's counter but leaves nothing to
// present: the real changes since the last present decide, so a rest while Control Panel is held
// composes and compares no frame.
bool LiveHost::PresentPending() {
  if (whole_) return true;
  if (!last_shown_.Changed()) return false;
  const Seen now = SeenNow();
  return now.screen_changes != seen_at_present_.screen_changes ||
         now.pointer != seen_at_present_.pointer;
}

void LiveHost::PresentNow() {
  if (PresentPending() && Present()) last_present_ = adapter_.Now();
}

void LiveHost::PresentIfDue() {
  if (!options_.pace.frame_time || !PresentPending()) return;
  const LiveClock::time_point now = adapter_.Now();
  if (now - last_present_ < *options_.pace.frame_time) return;
  if (Present()) last_present_ = now;
}

// True when a frame reached the screen.
bool LiveHost::Present() {
  ComposeFrame(frame_.get(), true);
  const bool shown = adapter_.Present(frame_.get(), whole_);
  const PictureState presented = PictureNow();
  last_shown_.Shown(presented);
  seen_at_present_ = SeenNow();
  whole_ = false;
  if (shown) {
    const LiveClock::time_point now = adapter_.Now();
    stats_.Presented(now);
    if (latency_) latency_->Presented(now, presented);
  }
  return shown;
}

void LiveHost::SetClock() { platform::TheMachine().clock().Set(clock_.Now(Ms(adapter_.Now()))); }

bool LiveHost::Move(int x, int y) {
  if (!takes_input() || (x == queued_x_ && y == queued_y_)) return false;
  queued_x_ = x;
  queued_y_ = y;
  pointer_queue_.Move(x, y);
  if (latency_) latency_->PointerArrived(adapter_.Now(), false);
  return true;
}

bool LiveHost::Buttons(int bits) {
  if (!takes_input() || bits == buttons_) return false;
  buttons_ = bits;
  pointer_queue_.Buttons(bits);
  if (latency_) latency_->PointerArrived(adapter_.Now(), true);
  return true;
}

// The key goes into the keyboard buffer at the next hand-over (behind a paste that is still
// going in), and is recorded then.
bool LiveHost::Key(platform::Key key) {
  if (!running_) return false;
  if (player_) {
    if (key.code != platform::kEscape || key.scan != 0) return false;
    stop_play_ = true;
    return true;
  }
  keys_.Type(key);
  if (latency_) latency_->KeyArrived(adapter_.Now(), PictureNow());
  return true;
}

bool LiveHost::PasteCharacter(unsigned code) { return takes_input() && keys_.PasteCharacter(code); }

void LiveHost::Paste(std::string_view text) {
  if (takes_input()) keys_.Paste(text);
}

bool LiveHost::PointerKey(PointerCommand command, bool repeat) {
  if (!takes_input() || keyboard_pointer_ == nullptr) return false;
  if (repeat) return true;
  const int before = buttons_;
  if (keyboard_pointer_->Do(command, pointer_queue_, buttons_)) {
    queued_x_ = queued_y_ = -1;  // the next move of the real pointer is news again
  }
  if (latency_ && buttons_ != before) latency_->PointerArrived(adapter_.Now(), true);
  return true;
}

bool LiveHost::PointAt(int target) {
  if (!takes_input() || keyboard_pointer_ == nullptr) return false;
  const int before = buttons_;
  if (!keyboard_pointer_->PointAt(target, pointer_queue_, buttons_)) return false;
  queued_x_ = queued_y_ = -1;  // the next move of the real pointer is news again
  if (latency_ && buttons_ != before) latency_->PointerArrived(adapter_.Now(), true);
  return true;
}

bool LiveHost::StopDemo() {
  if (!demo_round_ || !player_ || afresh_) return false;
  afresh_ = true;
  why_afresh_ = "Demo stopped. Starting again.";
  demo_next_ = false;
  return true;
}

}  // namespace host
