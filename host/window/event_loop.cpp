#include "host/window/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

#include "host/frame/frame.h"
#include "host/live/local_clock.h"
#include "host/window/keys.h"
#include "host/window/sdl.h"

namespace host {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr int kLargestDefaultScale = 3;
// The least time between two presents: half a display refresh, so that a change waits at most
// that long for its frame, and a flood of pointer moves is still not presented move by move.
constexpr std::chrono::milliseconds kFrameTime{8};

double SteadyMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int DefaultScale() {
  SDL_Rect usable{};
  if (sdl.SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int fits = std::min(usable.w / kScreenWidth, usable.h / kScreenHeight);
  return std::clamp(fits, 1, kLargestDefaultScale);
}

}  // namespace

SdlHost::SdlHost(const WindowOptions& options, std::ostream& err)
    : options_(options), err_(err), capture_(options, err), idle_(options.idle_reset) {
  demo_next_ = options.demo != nullptr;
  stats_.started = options.started;
  clock_.Start(options.clock, SteadyMs());
  if (options.play != nullptr) {
    HeadlessOptions watch;
    watch.watch_only = true;
    watch.paced_by_clock = options.play_paced_by_clock;
    player_ =
        std::make_unique<HeadlessHost>(std::move(*options.play), options.started_in, err, watch);
  }
}

void SdlHost::BeforeStart() {
  ResetForRun();
  // A --play script is shown in the first run only; a demo stopped halfway is gone.
  if (runs_++ > 0) player_.reset();
  demo_round_ = demo_next_;
  demo_next_ = false;
  if (demo_round_) {
    HeadlessOptions watch;
    watch.watch_only = true;
    watch.paced_by_clock = options_.demo_paced_by_clock;
    player_ = std::make_unique<HeadlessHost>(options_.demo->Copy(), options_.started_in, err_,
                                             watch);
  }
  if (player_) {
    player_->Start();
    play_started_ = std::chrono::steady_clock::now();
    return;
  }
  SetClock();
  capture_.Started();
}

bool SdlHost::Open(std::string& error) {
  int scale = options_.scale > 0 ? options_.scale : DefaultScale();
  // The high-DPI drawable: on a scaled desktop the picture is then drawn in the display's own
  // pixels, at a whole factor of them, rather than enlarged by the desktop afterwards.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 kScreenWidth * scale, kScreenHeight * scale};
  // A kiosk covers the display from the start, without a border, even where no window manager
  // makes it full screen.
  if (options_.kiosk) {
    flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    if (sdl.SDL_GetDisplayBounds(0, &place) != 0) {
      place = {0, 0, kScreenWidth * scale, kScreenHeight * scale};
    }
  }
  if (!options_.kiosk && !options_.forget) RestoreRemembered(place, flags, scale);
  window_ = sdl.SDL_CreateWindow("Desk16", place.x, place.y, place.w, place.h, flags);
  if (window_ == nullptr) {
    error = sdl.SDL_GetError();
    return false;
  }
  sdl.SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  picture_.Attach(window_);
  // On X the host rests on the connection itself, and learns from its events when something
  // else destroys the window.
  if (x_.Install(window_)) sdl.SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  sdl.SDL_ShowCursor(SDL_DISABLE);
  sdl.SDL_StartTextInput();
  if (options_.kiosk) sdl.SDL_SetWindowGrab(window_, SDL_TRUE);
  windowed_ = place;
  NoteWindowedPlace();
  return true;
}

// The remembered window, unless the command line says otherwise: --scale gives the size (and the
// window is centred), --fullscreen full screen. A place where the whole window would not lie on
// one display is not restored.
void SdlHost::RestoreRemembered(SDL_Rect& place, Uint32& flags, int scale) {
  const std::filesystem::path file = RememberedWindowFile();
  if (file.empty()) return;
  std::string problem;
  const std::optional<RememberedWindow> kept = ReadRememberedWindow(file, problem);
  if (!problem.empty()) {
    err_ << "desk16: ignoring the remembered window in " << file.string() << ": " << problem
         << "\n";
  }
  if (!kept) return;
  if (options_.scale > 0) {
    place.w = kScreenWidth * scale;
    place.h = kScreenHeight * scale;
  } else {
    place.w = std::max(kept->width, kScreenWidth);
    place.h = std::max(kept->height, kScreenHeight);
    const int displays = sdl.SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
      SDL_Rect bounds{};
      if (sdl.SDL_GetDisplayBounds(i, &bounds) != 0) continue;
      if (kept->x >= bounds.x && kept->x + place.w <= bounds.x + bounds.w &&
          kept->y >= bounds.y && kept->y + place.h <= bounds.y + bounds.h) {
        place.x = kept->x;
        place.y = kept->y;
        break;
      }
    }
  }
  if (kept->fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlHost::NoteWindowedPlace() {
  if (window_ == nullptr ||
      (sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    return;
  }
  sdl.SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  sdl.SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
}

void SdlHost::Remember() {
  if (options_.kiosk || destroyed_ || window_ == nullptr) return;
  const std::filesystem::path file = RememberedWindowFile();
  if (file.empty()) return;
  RememberedWindow kept;
  kept.scale = std::clamp(picture_.layout().scale, 1, 8);
  kept.x = windowed_.x;
  kept.y = windowed_.y;
  kept.width = windowed_.w;
  kept.height = windowed_.h;
  kept.fullscreen = (sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  std::string error;
  if (!WriteRememberedWindow(file, kept, error)) {
    err_ << "desk16: cannot remember the window in " << file.string() << ": " << error << "\n";
  }
}

// What a new run of the desktop starts from on the host's side: no input queued or held, nothing
// known of the screen, the whole window to present, nobody at the desktop yet.
void SdlHost::ResetForRun() {
  pointer_queue_ = PointerQueue();
  keys_.Clear();
  buttons_ = 0;
  queued_x_ = queued_y_ = -1;
  screen_.Forget();
  driver_calls_at_last_poll_ = 0;
  seen_at_last_poll_ = {};
  last_shown_.Forget();
  window_needs_present_ = true;
  stop_play_ = false;
  idle_.Restart(KioskClock::now());
}

bool SdlHost::StartAfresh(int& status, std::string& why) {
  if (quit_) {
    // A kiosk ends only by its guard or a signal, and that is a good end.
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

// The show's events, before anything else sees them: the guard's keys, and any real input, which
// the idle time counts from. True when the event is the guard's alone.
bool SdlHost::HandleShowEvent(const SDL_Event& event, KioskClock::time_point at) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      idle_.Input(at);
      if (event.type == SDL_KEYUP) drop_text_ = false;
      return options_.kiosk && guard_.Key(event.key, at);
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
      idle_.Input(at);
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) guard_.Lost();
      return false;
    default:
      return false;
  }
}

// At each poll: the guard held long enough ends the program; the idle time run out starts the
// desktop afresh (with the demo, when there is one). True when the run is to end.
bool SdlHost::ShowDue(KioskClock::time_point now) {
  if (options_.kiosk && guard_.Due(now)) {
    quit_ = true;
    return true;
  }
  if (demo_round_ || !idle_.Due(now)) return false;
  if (options_.demo == nullptr && !idle_.touched()) {
    idle_.Restart(now);  // as it was: nothing to start afresh
    return false;
  }
  afresh_ = true;
  why_afresh_ = idle_.WhyAfresh();
  demo_next_ = options_.demo != nullptr;
  return true;
}

// A rest of `timeout_ms` cut short to end when the guard or the idle time is due.
int SdlHost::MsToShowDue(int timeout_ms) const {
  const KioskClock::time_point now = KioskClock::now();
  if (auto guard = guard_.MsToDue(now)) timeout_ms = std::min(timeout_ms, *guard);
  if (!demo_round_) {
    if (auto idle = idle_.MsToDue(now)) timeout_ms = std::min(timeout_ms, *idle);
  }
  return timeout_ms;
}

// A kiosk keeps the host's pointer on the picture, whatever the letterbox around it.
void SdlHost::KeepPointerOnPicture() {
  const WindowLayout& layout = picture_.layout();
  if (layout.width <= 0 || layout.height <= 0) return;
  auto points = [](int pixels, int in_points, int of_pixels) {
    return static_cast<int>(static_cast<long long>(pixels) * in_points / of_pixels);
  };
  SDL_Rect box{points(layout.left, layout.point_width, layout.width),
               points(layout.top, layout.point_height, layout.height),
               points(kScreenWidth * layout.scale, layout.point_width, layout.width),
               points(kScreenHeight * layout.scale, layout.point_height, layout.height)};
  box.x = std::max(box.x, 0);
  box.y = std::max(box.y, 0);
  box.w = std::min(box.w, layout.point_width - box.x);
  box.h = std::min(box.h, layout.point_height - box.y);
  if (box.x == pointer_box_.x && box.y == pointer_box_.y && box.w == pointer_box_.w &&
      box.h == pointer_box_.h) {
    return;
  }
  pointer_box_ = box;
  sdl.SDL_SetWindowMouseRect(window_, &pointer_box_);
}

// What stops the demo: a press of a button or a key, or the pointer moved.
bool SdlHost::DemoStopper(const SDL_Event& event) const {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      return true;
    case SDL_KEYDOWN:
      return event.key.repeat == 0;
    case SDL_MOUSEMOTION:
      return event.motion.xrel != 0 || event.motion.yrel != 0;
    default:
      return false;
  }
}

SdlHost::~SdlHost() {
  if (window_ != nullptr) sdl.SDL_DestroyWindow(window_);
  x_.Settle();
}

void SdlHost::SetClock() { platform::TheMachine().clock().Set(clock_.Now(SteadyMs())); }

// Table of one poll:
//   1. handle the window's events; hand the machine the pointer's moves and at most one button
//      change; set the clock
//   2. if nothing happened since the last poll (no event, no input handed over, no pixel or
//      pointer change, no key taken) and no input waits in the pointer queue for driver calls
//      that are being made: present what is not yet shown, rest until the next event or the
//      clock's next half second, then do step 1 again
//   3. present if the picture or the pointer changed and a frame time has passed since the last
// The desktop sees the same at each poll as without the rests: they only let time pass. A button
// change that waits while only the keyboard is polled (the Run field waiting for a key) does not
// keep the host awake: it goes through at the driver's next calls.
bool SdlHost::Poll() {
  ++stats_.polls;
  if (player_) return PlayPoll();
  if (ShowDue(KioskClock::now())) return false;
  capture_.BeginPoll();
  bool news = Update();
  Seen now = SeenNow();
  news = news || now != seen_at_last_poll_;
  seen_at_last_poll_ = now;
  const bool input_waits = InputWaits();
  if (!news && !quit_) {
    if (!input_waits) {
      Rest();
      Update();
    } else if (!PresentPending() && platform::TheMachine().keyboard().waiting() == 0) {
      // Settled but for the waiting input: what was handed over before it changed nothing.
      stats_.latency.Settled();
    }
  }
  PresentIfDue();
  capture_.EndPoll();
  return !quit_;
}

// A poll while a script plays (--play): the script's lines run at the polls as headless, its
// clock is the machine's, and each poll is held until as many real milliseconds have passed as
// the script's virtual time counts, so its waits last as long as they say. The window takes no
// input but its own (closing, Alt+Enter, the capture keys) and Escape, which ends the play; at
// the script's end the desktop goes on live.
bool SdlHost::PlayPoll() {
  SDL_Event event;
  // Once the demo is stopped, the events after the one that stopped it are the fresh desktop's.
  while (!afresh_ && sdl.SDL_PollEvent(&event)) HandlePlayEvent(event);
  if (ShowDue(KioskClock::now()) || afresh_) return false;
  if (!stop_play_ && !quit_ && player_->Poll()) {
    for (;;) {
      const long long real = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - play_started_)
                                 .count();
      long long ahead = player_->pace_ms() - real;
      if (quit_ || stop_play_ || afresh_) break;
      PresentIfDue();
      // A picture waiting for its frame time is presented before the script moves on, also when
      // a busy machine has put the play behind its pace: no picture of the session is skipped.
      if (PresentPending()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            kFrameTime - (StatsClock::now() - last_present_));
        const long long limit = ahead > 0 ? ahead : std::max<long long>(left.count(), 1);
        ahead = std::clamp<long long>(left.count(), 1, limit);
      } else if (ahead <= 0) {
        break;
      }
      // The kiosk's way out and the idle time are kept while the script waits.
      ahead = MsToShowDue(static_cast<int>(std::min<long long>(ahead, 1 << 30)));
      if (WaitEvent(event, static_cast<int>(ahead))) HandlePlayEvent(event);
    }
    PresentIfDue();
    capture_.EndPoll();
    return !quit_ && !afresh_ && !ShowDue(KioskClock::now());
  }
  player_.reset();
  // The demo played to its end: it starts again on a fresh desktop.
  if (demo_round_ && !quit_) {
    afresh_ = true;
    why_afresh_ = stop_play_ ? "Demo stopped. Starting again." : "The demo starts again.";
    demo_next_ = !stop_play_;
    return false;
  }
  queued_x_ = queued_y_ = -1;
  SetClock();
  PresentIfDue();
  capture_.EndPoll();
  return !quit_;
}

void SdlHost::HandlePlayEvent(const SDL_Event& event) {
  if (HandleShowEvent(event, KioskClock::now())) return;
  // The first real input stops the demo: the desktop starts afresh for the visitor, and the
  // characters of the key that stopped it are not typed.
  if (demo_round_ && DemoStopper(event)) {
    afresh_ = true;
    why_afresh_ = "Demo stopped. Starting again.";
    demo_next_ = false;
    if (event.type == SDL_KEYDOWN) drop_text_ = true;
    return;
  }
  if (event.type == SDL_QUIT || event.type == SDL_WINDOWEVENT || event.type == SDL_SYSWMEVENT) {
    HandleEvent(event);
    return;
  }
  if (event.type != SDL_KEYDOWN || HandleCaptureKey(event.key)) return;
  if (event.key.keysym.sym == SDLK_ESCAPE) stop_play_ = true;
}

// The keys that are the window's, never the desktop's: Alt+Enter, PrintScreen, Ctrl+F5.
bool SdlHost::HandleCaptureKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  // A kiosk stays full screen, and a visitor writes no files: the keys do nothing.
  if (options_.kiosk) {
    return (sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0) || sym == SDLK_PRINTSCREEN ||
           (sym == SDLK_F5 && (key.keysym.mod & KMOD_CTRL) != 0);
  }
  if (sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
    if (key.repeat == 0) mode_change_wanted_ = !mode_change_wanted_;
    return true;
  }
  if (sym == SDLK_PRINTSCREEN) {
    if (key.repeat == 0) capture_.ScreenshotWanted();
    return true;
  }
  if (sym == SDLK_F5 && (key.keysym.mod & KMOD_CTRL) != 0) {
    if (key.repeat == 0) capture_.ToggleFilm();
    return true;
  }
  return false;
}

Seen SdlHost::SeenNow() {
  platform::Machine& machine = platform::TheMachine();
  if (screen_.Changed(machine.video())) ++screen_changes_;
  return {screen_changes_, machine.mouse().generation(), machine.keyboard().taken()};
}

// True when the pointer queue holds an input and the desktop has called the driver since the
// last poll: the next calls hand it over.
// A button change waits for the driver's calls that are being made; a key in the buffer waits
// for the key poll being made (a poll that no driver call made), which takes it at once.
bool SdlHost::InputWaits() {
  platform::Machine& machine = platform::TheMachine();
  const std::uint64_t calls = machine.mouse().calls();
  const bool made_by_get = calls != driver_calls_at_last_poll_;
  const bool waits = (!pointer_queue_.empty() && made_by_get) ||
                     (!made_by_get && machine.keyboard().waiting() > 0);
  driver_calls_at_last_poll_ = calls;
  return waits;
}

bool SdlHost::Update() {
  events_handled_ = false;
  SDL_Event event;
  if (size_may_have_changed_) FollowTheWindowsSize();
  while (sdl.SDL_PollEvent(&event)) HandleEvent(event);
  if (mode_change_wanted_) {
    mode_change_wanted_ = false;
    ToggleFullscreen();
  }
  if (size_may_have_changed_) FollowTheWindowsSize();
  bool applied = ApplyPointerQueue();
  applied = keys_.HandOver(platform::TheMachine().keyboard(),
                           [this](platform::Key key) { capture_.KeyPushed(key); }) ||
            applied;
  SetClock();
  return events_handled_ || applied;
}

bool SdlHost::ApplyPointerQueue() {
  platform::MouseDriver& mouse = platform::TheMachine().mouse();
  const PictureState before = PictureNow();
  const int buttons_before = mouse.buttons();
  if (!pointer_queue_.Apply(mouse)) return false;
  if (options_.stats) {
    stats_.latency.PointerHandedOver(pointer_queue_.empty(), mouse.buttons() != buttons_before,
                                     before, PictureNow());
  }
  return true;
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  events_handled_ = true;
  const StatsClock::time_point at = StatsClock::now();
  if (HandleShowEvent(event, at)) return;
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      HandleMove(event.motion.x, event.motion.y, at);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleButton(event.button, at);
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key, at);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text, at);
      break;
    case SDL_SYSWMEVENT:
      if (x_.IsDestroyed(event.syswm.msg)) {
        destroyed_ = true;
        quit_ = true;
      } else if (x_.IsReconfigured(event.syswm.msg)) {
        size_may_have_changed_ = true;
      } else {
        events_handled_ = false;
      }
      break;
    default:
      events_handled_ = false;
      break;
  }
}

void SdlHost::HandleWindowEvent(const SDL_WindowEvent& window) {
  // A kiosk's window is not closed by the window system's own means.
  if (window.event == SDL_WINDOWEVENT_CLOSE && !options_.kiosk) quit_ = true;
  if (window.event == SDL_WINDOWEVENT_SIZE_CHANGED) picture_.Resized(window.data1, window.data2);
  if (window.event == SDL_WINDOWEVENT_SIZE_CHANGED || window.event == SDL_WINDOWEVENT_MOVED) {
    NoteWindowedPlace();
  }
  size_may_have_changed_ = true;
  // The whole window is painted again where its pixels may be gone or laid out anew; the pointer
  // coming in or going out and the focus moving lose none, and at scale 3 a whole present is
  // over 10 MB for the X server to copy.
  switch (window.event) {
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_TAKE_FOCUS:
      break;
    default:
      window_needs_present_ = true;
      break;
  }
}

// The layout follows the size the window really has, which is not always what SDL believes: a
// full screen asked of no window manager (or refused by one) leaves the window as it was, while
// SDL hands out a surface of the whole display.
constexpr std::chrono::milliseconds kModeChangeSettles{500};

void SdlHost::PointerAt(int& window_x, int& window_y, StatsClock::time_point at) const {
  if (at - mode_changed_at_ > kModeChangeSettles) return;
  int x = 0, y = 0;
  if (x_.Pointer(x, y)) {
    window_x = x;
    window_y = y;
  }
}

void SdlHost::FollowTheWindowsSize() {
  size_may_have_changed_ = false;
  int width = 0, height = 0;
  if (x_.Size(width, height) && picture_.ShownAt(width, height)) window_needs_present_ = true;
}

// The pointer goes to the screen pixel under it; positions off the picture are the driver's to
// clamp.
void SdlHost::HandleMove(int window_x, int window_y, StatsClock::time_point at) {
  PointerAt(window_x, window_y, at);
  const int x = picture_.layout().ScreenXAtPoint(window_x);
  const int y = picture_.layout().ScreenYAtPoint(window_y);
  if (x == queued_x_ && y == queued_y_) return;
  queued_x_ = x;
  queued_y_ = y;
  pointer_queue_.Move(x, y);
  if (options_.stats) stats_.latency.PointerArrived(at, false);
}

void SdlHost::HandleButton(const SDL_MouseButtonEvent& button, StatsClock::time_point at) {
  int bit = ButtonBit(button.button);
  if (bit == 0) return;
  buttons_ = button.state == SDL_PRESSED ? (buttons_ | bit) : (buttons_ & ~bit);
  HandleMove(button.x, button.y, at);
  pointer_queue_.Buttons(buttons_);
  if (options_.stats) stats_.latency.PointerArrived(at, true);
}

// F2, Shift+F2, F3, F4 and F8 with --keyboard-pointer (host/live/keyboard_pointer.h); a key held
// down does its work once.
bool SdlHost::HandlePointerKey(const SDL_KeyboardEvent& key) {
  if (keyboard_pointer_ == nullptr || (key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0) return false;
  PointerCommand command;
  switch (key.keysym.sym) {
    case SDLK_F2:
      command = (key.keysym.mod & KMOD_SHIFT) != 0 ? PointerCommand::kPrevious
                                                   : PointerCommand::kNext;
      break;
    case SDLK_F3: command = PointerCommand::kClick; break;
    case SDLK_F4: command = PointerCommand::kHold; break;
    case SDLK_F8: command = PointerCommand::kReadClock; break;
    default: return false;
  }
  if (key.repeat != 0) return true;
  const int before = buttons_;
  if (keyboard_pointer_->Do(command, pointer_queue_, buttons_)) {
    queued_x_ = queued_y_ = -1;  // the next move of the real mouse is news again
  }
  if (options_.stats && buttons_ != before) stats_.latency.PointerArrived(StatsClock::now(), true);
  return true;
}

void SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key, StatsClock::time_point at) {
  if (HandleCaptureKey(key) || HandlePointerKey(key)) return;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0, alt = (key.keysym.mod & KMOD_ALT) != 0;
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  if ((key.keysym.sym == SDLK_v && ctrl && !alt) ||
      (key.keysym.sym == SDLK_INSERT && shift && !ctrl && !alt)) {
    Paste();
    return;
  }
  if (const platform::Key* extended = ExtendedKey(key.keysym.sym)) PushKey(*extended, at);
}

// Ctrl+V and Shift+Insert type the system clipboard's printable characters, as the desktop takes
// them (host/live/key_queue.h).
void SdlHost::Paste() {
  char* text = sdl.SDL_GetClipboardText();
  if (text == nullptr) return;
  keys_.Paste(text);
  sdl.SDL_free(text);
}

// Printable ASCII only: the bytes of any other character are dropped.
void SdlHost::HandleText(const char* text, StatsClock::time_point at) {
  if (drop_text_) return;
  for (const char* c = text; *c != '\0'; ++c) {
    auto byte = static_cast<unsigned char>(*c);
    if (byte >= 32 && byte <= 126) PushKey({byte, 0}, at);
  }
}

// The key goes into the keyboard buffer at the end of the poll's update (behind a paste that
// is still going in), and is recorded then.
void SdlHost::PushKey(platform::Key key, StatsClock::time_point at) {
  keys_.Type(key);
  if (options_.stats) stats_.latency.KeyArrived(at, PictureNow());
}

void SdlHost::ToggleFullscreen() {
  bool full = (sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  sdl.SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  mode_changed_at_ = StatsClock::now();
  size_may_have_changed_ = true;
  window_needs_present_ = true;
}

// A pass that drew the same pixels again moves the video memory's counter but leaves nothing to
// present: the real changes since the last present decide, so a rest while Control Panel is held
// composes and compares no frame.
bool SdlHost::PresentPending() {
  if (window_needs_present_) return true;
  if (!last_shown_.Changed()) return false;
  const Seen now = SeenNow();
  return now.screen_changes != seen_at_present_.screen_changes ||
         now.pointer != seen_at_present_.pointer;
}

void SdlHost::PresentIfDue() {
  if (!PresentPending()) return;
  const StatsClock::time_point now = StatsClock::now();
  if (now - last_present_ < kFrameTime) return;
  if (Present()) last_present_ = now;
}

// True when a frame was handed to the window system.
bool SdlHost::Present() {
  ComposeFrame(composed_.data(), true);
  const bool shown = picture_.Show(composed_.data(), window_needs_present_);
  if (shown) capture_.Presented(composed_.data());
  const PictureState presented = PictureNow();
  last_shown_.Shown(presented);
  seen_at_present_ = SeenNow();
  window_needs_present_ = false;
  if (shown) {
    stats_.Presented(StatsClock::now(), presented);
    stats_.Sent(picture_.last_sent(), picture_.last_whole());
    stats_.layout = picture_.layout();
    if (options_.kiosk) KeepPointerOnPicture();
  }
  return shown;
}

// Nothing changed at the last poll, so the picture is settled: what it shows is presented now,
// without waiting for the frame time, and then the host sleeps.
void SdlHost::Rest() {
  if (PresentPending() && Present()) last_present_ = StatsClock::now();
  stats_.latency.Settled();
  if (!pointer_queue_.empty()) ++stats_.rests_with_input_waiting;
  RestEnd end = RestEnd::kClockStep;
  const int timeout = MsToShowDue(static_cast<int>(clock_.MsToNextStep(SteadyMs())));
  if (x_.installed()) {
    if (WaitForX(timeout)) end = RestEnd::kEvent;
  } else {
    SDL_Event event;
    if (sdl.SDL_WaitEventTimeout(&event, timeout) == 1) {
      end = RestEnd::kEvent;
      HandleEvent(event);
    }
  }
  stats_.Rested(end);
}

// Waits until the X server sends something (the events are then SDL's to take at the next poll),
// a signal comes (SIGTERM becomes SDL's quit event there) or the time is up. True unless the time
// ran out. SDL's own wait is not used on X: while it waits, every event it reads makes it send a
// wake-up message to the window through a second connection, and the last of those, sent as the
// click on Shutdown is read, could reach the server after the window was destroyed by the first.
// The window's next event, waited for at most `timeout_ms`; false if none came. On X it waits by
// the connection (WaitForX), for the reason given there.
bool SdlHost::WaitEvent(SDL_Event& event, int timeout_ms) {
  if (!x_.installed()) return sdl.SDL_WaitEventTimeout(&event, timeout_ms) == 1;
  return WaitForX(timeout_ms) && sdl.SDL_PollEvent(&event) == 1;
}

bool SdlHost::WaitForX(int timeout_ms) {
  if (x_.EventsQueued()) return true;
  pollfd connection{x_.fd(), POLLIN, 0};
  return poll(&connection, 1, timeout_ms) != 0;
}

}  // namespace host
