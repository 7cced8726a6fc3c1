#include "host/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/access/announcer.h"
#include "host/files/pictures_dir.h"
#include "host/live/keyboard_pointer.h"
#include "host/live/live_host.h"
#include "host/live/recorder.h"
#include "host/run/run.h"
#include "host/web/dom_keys.h"
#include "host/web/page.h"
#include "host/web/page_capture.h"
#include "host/web/show.h"
#include "platform/machine.h"

namespace host::web {
namespace {

// The longest stretch of work between two turns of the browser: input is still handled and the
// canvas still painted while the desktop is busy.
constexpr std::chrono::milliseconds kSlice{10};

std::array<std::uint32_t, 16> RgbaPalette() {
  std::array<std::uint32_t, 16> rgba{};
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    rgba[i] = 0xff000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | c.r;
  }
  return rgba;
}

// The page's side of the live host (host/live/live_host.h): the browser's input, which arrives
// between the program's turns, into the live host; frames onto the canvas; rests that the next
// input ends; the recording and the screenshot the page asks for.
class WebHost : public LiveAdapter {
 public:
  // The live host, made once the page knows its clock and whether it is a kiosk.
  LiveHost& Start(std::optional<platform::ClockReading> start, bool kiosk);
  LiveHost* live() { return live_ ? &*live_ : nullptr; }

  // The browser's input. The pointer comes from the page's script in screen pixels, with the
  // state of all its buttons. Key returns whether the key was taken (and the browser's own
  // handling of it is to be suppressed).
  void Pointer(int x, int y, int buttons);
  void ReleaseButtons();
  bool Key(platform::Key key);
  // F2, Shift+F2, F3, F4 and F8 while the keys work the pointer; true when `key` was one.
  bool PointerKey(std::string_view key, bool shift, bool repeat);
  // One character of a paste; false once the paste is full and the rest is to be dropped.
  bool PasteCharacter(unsigned code);
  // A taskbar button of the page pressed (`target`: 0 the first, the clock last), through the
  // keyboard pointer: clicked, or with `hold` held down until pressed again. Whether the button
  // is held after it, or nothing when the press was not taken.
  std::optional<bool> TaskbarPress(int target, bool hold);
  // Who reads the clock for the page's clock button, and the keyboard pointer (nullptr between
  // runs).
  void SetAnnouncer(const Announcer* announcer, KeyboardPointer* keyboard) {
    announcer_ = announcer;
    keyboard_pointer_ = keyboard;
  }

  bool Pump() override { return false; }  // the browser's events come through its callbacks
  bool Present(const std::uint8_t* frame, bool whole) override;
  bool Rest(int timeout_ms) override;
  LiveClock::time_point Now() const override;
  void Yield() override { page::Yield(); }
  void KeysWanted(bool wanted) override { page::KeysWanted(wanted); }
  void Started() override;
  void BeginPoll() override {
    if (recorder_) recorder_->BeginPoll();
  }
  void KeyPushed(platform::Key key) override {
    if (recorder_) recorder_->Key(key);
  }
  void EndPoll() override { Capture(); }

 private:
  void Capture();
  std::string CaptureName() const;

  std::optional<LiveHost> live_;
  const Announcer* announcer_ = nullptr;
  KeyboardPointer* keyboard_pointer_ = nullptr;
  std::string clock_shown_;
  std::array<std::uint32_t, 16> palette_ = RgbaPalette();
  // The frame as the canvas's pixels: written whole before it is read, so not cleared when made
  // (clearing is a good part of the page's start-up before its first frame).
  std::unique_ptr<std::uint32_t[]> frame_{new std::uint32_t[kFramePixels]};
  // The session, recorded from the start of each live run for the "Save recording" button.
  std::string recording_;
  std::unique_ptr<Recorder> recorder_;
};

// The longest recording kept: some hours of steady use.
constexpr std::size_t kLongestRecording = 64u << 20;

LiveHost& WebHost::Start(std::optional<platform::ClockReading> start, bool kiosk) {
  LiveOptions options;
  options.clock = start;
  options.pace.turn_every = kSlice;
  options.kiosk = kiosk;
  options.play = TakeShow();
  return live_.emplace(*this, std::move(options));
}

LiveClock::time_point WebHost::Now() const {
  return LiveClock::time_point(std::chrono::duration_cast<LiveClock::duration>(
      std::chrono::duration<double, std::milli>(page::Now())));
}

// The page cannot tell what ended a rest.
bool WebHost::Rest(int timeout_ms) {
  page::Rest(timeout_ms);
  return false;
}

void WebHost::Started() {
  recording_.clear();
  recorder_ = std::make_unique<Recorder>([this](std::string_view line) {
    if (recording_.size() + line.size() > kLongestRecording) {
      std::printf("desk16: the recording is full; it ends here, and the desktop goes on\n");
      return false;
    }
    recording_.append(line);
    return true;
  });
  recorder_->Start(platform::TheMachine().clock().reading());
}

// desk16-YYYYMMDD-HHMMSS from the page's clock.
std::string WebHost::CaptureName() const {
  return CaptureStem(platform::TheMachine().clock().reading());
}

// At the end of a poll: the screenshot (the picture `shot FILE pointer scale N` writes at the
// page's shot scale, also put in the recording) and the recording so far, as the page asked for them.
void WebHost::Capture() {
  const int wanted = capture::TakeWanted();
  if ((wanted & capture::kScreenshotWanted) != 0) {
    const std::string name = CaptureName();
    const std::vector<std::uint8_t> shot = FrameNow(true);
    const int scale = capture::ShotScale();
    capture::DownloadScreenshot(name + ".png", shot.data(), scale);
    // The recording and the screenshot download into one folder: as the window's does, the
    // recording names the replay's own file beside the download, never the download itself.
    if (recorder_) recorder_->Shot(name + ".replay.png", scale);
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
    capture::DownloadText(name + ".script",
                          recording_ + recorder_->ClosingLines(name + ".last.png"));
  }
}

bool WebHost::Present(const std::uint8_t* frame, bool) {
  std::uint32_t* rgba = frame_.get();
  for (std::size_t i = 0; i < kFramePixels; ++i) rgba[i] = palette_[frame[i] & 15];
  page::Present(rgba);
  // The clock's reading, as the page's clock button names it.
  if (announcer_ && announcer_->ClockText() != clock_shown_) {
    clock_shown_ = announcer_->ClockText();
    page::Clock(clock_shown_);
  }
  return true;
}

std::optional<bool> WebHost::TaskbarPress(int target, bool hold) {
  if (!live_ || keyboard_pointer_ == nullptr || !live_->PointAt(target)) return std::nullopt;
  live_->PointerKey(hold ? PointerCommand::kHold : PointerCommand::kClick, false);
  page::WakeUp();
  return keyboard_pointer_->holding();
}

void WebHost::Pointer(int x, int y, int buttons) {
  if (live_ == std::nullopt) return;
  bool news = live_->Move(x, y);
  news = live_->Buttons(buttons) || news;
  if (news) page::WakeUp();
}

// A release that happens while the page has lost focus never reaches it.
void WebHost::ReleaseButtons() {
  if (live_ && live_->Buttons(0)) page::WakeUp();
}

// While a script plays every key is taken, and only Escape counts: it ends the showing.
bool WebHost::Key(platform::Key key) {
  if (!live_ || !live_->running()) return false;
  if (live_->Key(key)) page::WakeUp();
  return true;
}

bool WebHost::PasteCharacter(unsigned code) {
  if (!live_ || !live_->takes_input()) return false;
  page::WakeUp();
  return live_->PasteCharacter(code);
}

bool WebHost::PointerKey(std::string_view key, bool shift, bool repeat) {
  if (!live_ || !page::KeyboardPointer() || key.size() != 2 || key[0] != 'F') return false;
  const std::optional<PointerCommand> command = PointerCommandOnF(key[1] - '0', shift);
  if (!command || !live_->PointerKey(*command, repeat)) return false;
  if (!repeat) page::WakeUp();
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
  LiveHost& live = host.Start(start, kiosk);
  Listen(host);
  for (;;) {
    std::optional<Announcer> announcer;
    announcer.emplace([&announcer](const std::string& said) { SayOnPage(*announcer, said); });
    announcer->WhenRunCloses([](const std::string& kept) { page::RunClosed(kept); });
    KeyboardPointer keyboard(*announcer);
    live.SetKeyboardPointer(&keyboard);
    host.SetAnnouncer(&*announcer, &keyboard);
    int status = RunDesktop(live, [&live] { live.BeforeStart(); }, &*announcer);
    host.SetAnnouncer(nullptr, nullptr);
    live.SetKeyboardPointer(nullptr);
    live.RunEnded();
    // At a show, Shutdown and the error report's key start the desktop afresh, as at power-on.
    std::string why;
    if (!live.StartAfresh(status, why)) page::AwaitRestart(status);
  }
}

}  // namespace host::web

// What the page's script calls: the pointer in screen pixels with all its buttons (1 left,
// 2 right, 4 middle), the buttons let go when the page loses focus, a key typed through the
// phone's keyboard (a character code, or 0 and a scan code), and a paste, one character at a
// time until it answers 0: the rest is dropped; a taskbar button of the page pressed.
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
// A taskbar button of the page: -1 not taken, else 1 while the button is held.
EMSCRIPTEN_KEEPALIVE int desk16_taskbar_press(int target, int hold) {
  const std::optional<bool> held = host::web::TheHost().TaskbarPress(target, hold != 0);
  return held ? (*held ? 1 : 0) : -1;
}
}
