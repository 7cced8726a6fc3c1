#include "host/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/access/announcer.h"
#include "host/frame/frame.h"
#include "host/live/keyboard_pointer.h"
#include "host/live/key_queue.h"
#include "host/live/local_clock.h"
#include "host/live/recorder.h"
#include "host/web/page_capture.h"
#include "host/live/pointer_queue.h"
#include "host/run/run.h"
#include "host/web/dom_keys.h"
#include "host/web/page.h"
#include "host/web/show.h"
#include "platform/machine.h"

namespace host::web {
namespace {

// The longest stretch of work between two turns of the browser: input is still handled and the
// canvas still painted while the desktop is busy.
constexpr double kSliceMs = 10;

// What a poll looks at, besides the screen, to tell whether anything happened since the poll
// before.
struct Seen {
  std::uint64_t pointer = 0, keys_taken = 0;
  bool operator==(const Seen&) const = default;
};

Seen SeenNow() {
  platform::Machine& machine = platform::TheMachine();
  return {machine.mouse().generation(), machine.keyboard().taken()};
}

// What a present looks at: the real changes of the screen (not passes that drew the same pixels
// again) and the pointer.
struct Shown {
  std::uint64_t screen_changes = 0, pointer = 0;
  bool operator==(const Shown&) const = default;
};

std::array<std::uint32_t, 16> RgbaPalette() {
  std::array<std::uint32_t, 16> rgba{};
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    rgba[i] = 0xff000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | c.r;
  }
  return rgba;
}

// The clock: the local time, or a reading given to the page, which runs on from when it opened.
class PageClock {
 public:
  void Start(std::optional<platform::ClockReading> start) { clock_.Start(start, page::Now()); }
  platform::ClockReading Now() const { return clock_.Now(page::Now()); }
  std::uint64_t MsToNextStep() const { return clock_.MsToNextStep(page::Now()); }

 private:
  HostClock clock_;
};

class WebHost : public platform::HostPort {
 public:
  PageClock& clock() { return clock_; }
  void Begin();
  void Finish() { running_ = false; }
  bool Poll() override;

  // The browser's input, queued until the next poll hands it over. The pointer comes from the
  // page's script in screen pixels, with the state of all its buttons. Key returns whether the
  // key was taken (and the browser's own handling of it is to be suppressed).
  void Pointer(int x, int y, int buttons);
  void ReleaseButtons();
  bool Key(platform::Key key);
  // F2, Shift+F2, F3, F4 and F8 while the keys work the pointer; true when `key` was one.
  bool PointerKey(std::string_view key, bool shift, bool repeat);
  void SetKeyboardPointer(KeyboardPointer* keyboard) { keyboard_pointer_ = keyboard; }
  // One character of a paste; false once the paste is full and the rest is to be dropped.
  bool PasteCharacter(unsigned code);

 private:
  bool HandOver();
  bool ScreenChanged();
  Shown ShownNow();
  void PresentIfChanged();
  void Capture();
  std::string CaptureName() const;
  bool PlayPoll();

 private:
  bool stop_play_ = false;
  std::unique_ptr<Show> player_;
  double play_started_ms_ = 0;

  bool running_ = false;
  PageClock clock_;
  PointerQueue pointer_queue_;
  KeyQueue keys_;
  int buttons_ = 0;
  int queued_x_ = -1, queued_y_ = -1;  // the position last given to the pointer queue
  Seen seen_at_last_poll_;
  std::uint64_t driver_calls_at_last_poll_ = 0;
  bool keys_wanted_ = false;
  KeyboardPointer* keyboard_pointer_ = nullptr;
  ScreenAtPoll screen_at_last_poll_;
  std::uint64_t screen_changes_ = 0;
  LastShown last_shown_;
  Shown shown_at_present_;
  double slice_start_ms_ = 0;
  std::array<std::uint32_t, 16> palette_ = RgbaPalette();
  // The frame as colour indices, then as the canvas's pixels: each is written whole before it
  // is read, so neither is cleared when made (clearing 1.5 MB is a good part of the page's
  // start-up before its first frame).
  std::unique_ptr<std::uint8_t[]> composed_{new std::uint8_t[kFramePixels]};
  std::unique_ptr<std::uint32_t[]> frame_{new std::uint32_t[kFramePixels]};
  // The session, recorded from the start of each run for the "Save recording" button.
  std::string recording_;
  std::unique_ptr<Recorder> recorder_;
};

// The longest recording kept: some hours of steady use.
constexpr std::size_t kLongestRecording = 64u << 20;

void WebHost::Begin() {
  pointer_queue_ = PointerQueue();
  keys_.Clear();
  buttons_ = 0;
  queued_x_ = queued_y_ = -1;
  seen_at_last_poll_ = SeenNow();
  driver_calls_at_last_poll_ = 0;
  keys_wanted_ = false;
  page::KeysWanted(false);
  screen_at_last_poll_.Forget();
  last_shown_.Forget();
  slice_start_ms_ = page::Now();
  platform::TheMachine().clock().Set(clock_.Now());
  recording_.clear();
  recorder_.reset();
  player_ = TakeShow();
  if (player_) {
    stop_play_ = false;
    player_->Start();
    play_started_ms_ = page::Now();
    running_ = true;
    return;
  }
  recorder_ = std::make_unique<Recorder>([this](std::string_view line) {
    if (recording_.size() + line.size() > kLongestRecording) {
      std::printf("desk16: the recording is full; it ends here, and the desktop goes on\n");
      return false;
    }
    recording_.append(line);
    return true;
  });
  recorder_->Start(platform::TheMachine().clock().reading());
  running_ = true;
}

// desk16-YYYYMMDD-HHMMSS from the page's clock.
std::string WebHost::CaptureName() const {
  const platform::ClockReading& r = platform::TheMachine().clock().reading();
  char name[48];
  std::snprintf(name, sizeof name, "desk16-%04d%02d%02d-%02d%02d%02d", r.year, r.month, r.day,
                r.hour, r.minute, r.second);
  return name;
}

// At the end of a poll: the screenshot (the picture `shot FILE pointer` writes, also put in the
// recording) and the recording so far, as the page asked for them.
void WebHost::Capture() {
  const int wanted = capture::TakeWanted();
  if ((wanted & capture::kScreenshotWanted) != 0) {
    const std::string name = CaptureName() + ".png";
    ComposeFrame(composed_.get(), true);
    capture::DownloadScreenshot(name, composed_.get());
    if (recorder_) recorder_->Shot(name);
  }
  if (!recorder_) {
    if ((wanted & capture::kRecordingWanted) != 0) {
      std::printf("desk16: nothing is recorded in a run that began by showing a script\n");
    }
    return;
  }
  recorder_->EndPoll();
  if ((wanted & capture::kRecordingWanted) != 0) {
    const std::string name = CaptureName();
    capture::DownloadText(name + ".script", recording_ + recorder_->ClosingLines(name + ".last.png"));
  }
}

// Table of one poll:
//   1. hand the machine the input that has arrived: the pointer's moves, at most one button
//      change, the keys
//   2. if anything happened since the last poll (input handed over, the screen or the pointer
//      changed, a key was taken, a key waits for the key poll being made, or a button change
//      waits for driver calls that are being made),
//      go on at once; but once 10 ms of such work have run, present and let the browser have a
//      turn
//   3. if nothing happened, the desktop is only polling: present, rest until an input event or
//      the clock's next half second, and hand over what arrived meanwhile. A rest in a poll
//      that no "get" made is the desktop waiting for a key (the Run field, the error report):
//      the page is told, to bring up a phone's keyboard
//   4. set the clock
// A button change that waits while only the keyboard is polled (the Run field waiting for a key)
// is no news: it goes through at the driver's next calls.
// A poll while a script plays (?play=): its lines run at the polls as headless; each poll waits
// until the script's pace has come in real time, resting so that the browser runs meanwhile.
bool WebHost::PlayPoll() {
  if (!stop_play_ && player_->Poll()) {
    for (;;) {
      const double ahead = static_cast<double>(player_->pace_ms()) - (page::Now() - play_started_ms_);
      if (ahead <= 0 || stop_play_) break;
      PresentIfChanged();
      page::Rest(static_cast<int>(ahead) + 1);
      slice_start_ms_ = page::Now();
    }
    if (page::Now() - slice_start_ms_ >= kSliceMs) {
      PresentIfChanged();
      page::Yield();
      slice_start_ms_ = page::Now();
    }
    Capture();
    return true;
  }
  // The desktop goes on live, from the input that comes next and the page's clock.
  player_.reset();
  pointer_queue_ = PointerQueue();
  keys_.Clear();
  buttons_ = 0;
  queued_x_ = queued_y_ = -1;
  platform::TheMachine().clock().Set(clock_.Now());
  PresentIfChanged();
  Capture();
  return true;
}

bool WebHost::Poll() {
  if (player_) return PlayPoll();
  platform::Machine& machine = platform::TheMachine();
  if (recorder_) recorder_->BeginPoll();
  bool news = HandOver();
  news = ScreenChanged() || news;
  Seen now = SeenNow();
  news = news || now != seen_at_last_poll_;
  seen_at_last_poll_ = now;
  std::uint64_t calls = machine.mouse().calls();
  const bool made_by_get = calls != driver_calls_at_last_poll_;
  news = news || (!pointer_queue_.empty() && made_by_get);
  // A key poll returns the key waiting in the buffer at once.
  news = news || (!made_by_get && machine.keyboard().waiting() > 0);
  driver_calls_at_last_poll_ = calls;
  if (!news) {
    if (keys_wanted_ == made_by_get) {
      keys_wanted_ = !made_by_get;
      page::KeysWanted(keys_wanted_);
    }
    PresentIfChanged();
    page::Rest(static_cast<int>(clock_.MsToNextStep()));
    HandOver();
    slice_start_ms_ = page::Now();
  } else if (page::Now() - slice_start_ms_ >= kSliceMs) {
    PresentIfChanged();
    page::Yield();
    HandOver();
    slice_start_ms_ = page::Now();
  }
  machine.clock().Set(clock_.Now());
  Capture();
  return true;
}

bool WebHost::HandOver() {
  platform::Machine& machine = platform::TheMachine();
  bool handed = pointer_queue_.Apply(machine.mouse());
  handed = keys_.HandOver(machine.keyboard(),
                          [this](platform::Key key) {
                            if (recorder_) recorder_->Key(key);
                          }) ||
           handed;
  return handed;
}

bool WebHost::ScreenChanged() {
  if (!screen_at_last_poll_.Changed(platform::TheMachine().video())) return false;
  ++screen_changes_;
  return true;
}

Shown WebHost::ShownNow() {
  ScreenChanged();
  return {screen_changes_, platform::TheMachine().mouse().generation()};
}

// A pass that drew the same pixels again moves the video memory's counter but leaves nothing to
// present: the real changes since the last present decide.
void WebHost::PresentIfChanged() {
  if (!last_shown_.Changed() || ShownNow() == shown_at_present_) return;
  const PictureState picture = PictureNow();
  ComposeFrame(composed_.get(), true);
  const std::uint8_t* indices = composed_.get();
  std::uint32_t* rgba = frame_.get();
  for (std::size_t i = 0; i < kFramePixels; ++i) rgba[i] = palette_[indices[i] & 15];
  page::Present(frame_.get());
  last_shown_.Shown(picture);
  shown_at_present_ = ShownNow();
}

void WebHost::Pointer(int x, int y, int buttons) {
  if (!running_ || player_) return;
  // A move to where the pointer was last sent is none: it would only keep the page awake.
  const bool moved = x != queued_x_ || y != queued_y_;
  if (moved) {
    queued_x_ = x;
    queued_y_ = y;
    pointer_queue_.Move(x, y);
  }
  if (buttons != buttons_) {
    buttons_ = buttons;
    pointer_queue_.Buttons(buttons_);
  } else if (!moved) {
    return;
  }
  page::WakeUp();
}

// A release that happens while the page has lost focus never reaches it.
void WebHost::ReleaseButtons() {
  if (!running_ || player_ || buttons_ == 0) return;
  buttons_ = 0;
  pointer_queue_.Buttons(0);
  page::WakeUp();
}

bool WebHost::Key(platform::Key key) {
  if (!running_) return false;
  // While a script plays only Escape counts: it ends the showing.
  if (player_) {
    if (key.code == platform::kEscape && key.scan == 0) {
      stop_play_ = true;
      page::WakeUp();
    }
    return true;
  }
  keys_.Type(key);
  page::WakeUp();
  return true;
}

bool WebHost::PasteCharacter(unsigned code) {
  if (!running_ || player_) return false;
  page::WakeUp();
  return keys_.PasteCharacter(code);
}

bool WebHost::PointerKey(std::string_view key, bool shift, bool repeat) {
  if (!running_ || player_ || keyboard_pointer_ == nullptr || !page::KeyboardPointer()) return false;
  PointerCommand command;
  if (key == "F2") {
    command = shift ? PointerCommand::kPrevious : PointerCommand::kNext;
  } else if (key == "F3") {
    command = PointerCommand::kClick;
  } else if (key == "F4") {
    command = PointerCommand::kHold;
  } else if (key == "F8") {
    command = PointerCommand::kReadClock;
  } else {
    return false;
  }
  if (repeat) return true;  // a key held down does its work once
  if (keyboard_pointer_->Do(command, pointer_queue_, buttons_)) {
    queued_x_ = queued_y_ = -1;  // the next move of the real pointer is news again
  }
  page::WakeUp();
  return true;
}

WebHost& Host(void* user_data) { return *static_cast<WebHost*>(user_data); }

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* user_data) {
  if (event->ctrlKey == 0 && event->altKey == 0 && event->metaKey == 0 &&
      Host(user_data).PointerKey(event->key, event->shiftKey != 0, event->repeat != 0)) {
    return true;
  }
  auto key = KeyFromDom(event->key, {event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0,
                                     event->shiftKey != 0});
  return key && Host(user_data).Key(*key);
}

// Keys reach the desktop only while it has the focus: the canvas (after a click or a tap on
// it), or the hidden field that brings up a phone's keyboard. The pointer comes through the
// page's script (page.js), which turns mouse, pen and touch into the desktop's pointer.
void Listen(WebHost& host) {
  void* data = &host;
  emscripten_set_keydown_callback("#screen", data, true, OnKeyDown);
  emscripten_set_keydown_callback("#keys", data, true, OnKeyDown);
}

// What the screen shows, to the live region beside the canvas; the taskbar's buttons to its list
// as the start-up names them.
void SayOnPage(const Announcer& announcer, const std::string& said) {
  page::Say(said);
  if (said.starts_with("Taskbar: ")) page::Taskbar(announcer.TaskbarButtons());
}

WebHost& TheHost() {
  static WebHost host;
  return host;
}

}  // namespace

void RunPage(std::optional<platform::ClockReading> start, bool kiosk) {
  page::Open();
  WebHost& host = TheHost();
  host.clock().Start(start);
  Listen(host);
  for (;;) {
    std::optional<Announcer> announcer;
    announcer.emplace([&announcer](const std::string& said) { SayOnPage(*announcer, said); });
    KeyboardPointer keyboard(*announcer);
    host.SetKeyboardPointer(&keyboard);
    int status = RunDesktop(host, [&host] { host.Begin(); }, &*announcer);
    host.SetKeyboardPointer(nullptr);
    host.Finish();
    // At a show, Shutdown and the error report's key start the desktop afresh, as at power-on.
    if (!kiosk) page::AwaitRestart(status);
  }
}

}  // namespace host::web

// What the page's script calls: the pointer in screen pixels with all its buttons (1 left,
// 2 right, 4 middle), the buttons let go when the page loses focus, a key typed through the
// phone's keyboard (a character code, or 0 and a scan code), and a paste, one character at a
// time until it answers 0: the rest is dropped.
extern "C" {
EMSCRIPTEN_KEEPALIVE void desk16_pointer(int x, int y, int buttons) {
  host::web::TheHost().Pointer(x, y, buttons & 7);
}
EMSCRIPTEN_KEEPALIVE void desk16_release_buttons() { host::web::TheHost().ReleaseButtons(); }
EMSCRIPTEN_KEEPALIVE void desk16_key(int code, int scan) {
  host::web::TheHost().Key({static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(scan)});
}
EMSCRIPTEN_KEEPALIVE int desk16_paste(unsigned code) {
  return host::web::TheHost().PasteCharacter(code) ? 1 : 0;
}
}
