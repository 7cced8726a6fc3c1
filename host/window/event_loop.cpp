#include "host/window/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "host/frame/frame.h"
#include "host/live/played_script.h"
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

int DefaultScale(int display) {
  SDL_Rect usable{};
  if (sdl.SDL_GetDisplayUsableBounds(display, &usable) != 0) return 1;
  int fits = std::min(usable.w / kScreenWidth, usable.h / kScreenHeight);
  return std::clamp(fits, 1, kLargestDefaultScale);
}

// The usable area of each display the window may go on (the one --display names, or every one):
// the screen less the panels a desktop keeps on it.
std::vector<ScreenArea> UsableAreas(std::optional<int> only) {
  std::vector<ScreenArea> areas;
  const int displays = sdl.SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect usable{};
    if ((!only || *only == i) && sdl.SDL_GetDisplayUsableBounds(i, &usable) == 0) {
      areas.push_back({usable.x, usable.y, usable.w, usable.h});
    }
  }
  return areas;
}

// A place centred on the display made the place it stands for: a window opened in full screen
// then has a real place to be remembered at and to go back to.
void CentreOn(int display, SDL_Rect& place) {
  SDL_Rect bounds{};
  if (!SDL_WINDOWPOS_ISCENTERED(place.x) || sdl.SDL_GetDisplayBounds(display, &bounds) != 0) {
    return;
  }
  place.x = bounds.x + (bounds.w - place.w) / 2;
  place.y = bounds.y + (bounds.h - place.h) / 2;
}

// --scale N, or the largest whole scale below it that the display's usable area takes, said in
// one line: a window larger than the display has its title bar or its taskbar out of reach,
// and would be remembered so.
int ScaleAsked(int asked, int display, std::ostream& err) {
  const std::vector<ScreenArea> areas = UsableAreas(display);
  if (areas.empty()) return asked;
  const int fits = ScaleThatFits(asked, areas[0]);
  if (fits < asked) {
    err << "desk16: --scale " << asked << " is larger than the display's work area ("
        << areas[0].width << "x" << areas[0].height << "); using --scale " << fits << "\n";
  }
  return fits;
}

// The live host's rules as the window keeps them: a frame at most every kFrameTime while the
// desktop is busy; a --play script in the first run, the demo whenever it is due.
LiveOptions LiveOptionsOf(const Options& options, const Session& session, std::ostream& err,
                          InputWatch* latency) {
  LiveOptions live;
  live.clock = options.clock;
  live.pace.frame_time = kFrameTime;
  live.latency = latency;
  live.kiosk = options.kiosk;
  live.idle_reset = IdleReset(options);
  if (session.play != nullptr) {
    live.play = std::make_unique<PlayedScript>(std::move(*session.play), session.started_in, err,
                                               session.play_recorded);
  }
  if (session.demo != nullptr) {
    live.demo = [demo = session.demo, in = session.started_in, &err,
                 paced = session.demo_recorded] {
      return std::make_unique<PlayedScript>(demo->Copy(), in, err, paced);
    };
  }
  return live;
}

}  // namespace

SdlHost::SdlHost(const Options& options, const Session& session, std::ostream& err)
    : options_(options),
      err_(err),
      capture_(options, session, err),
      live_(*this,
            LiveOptionsOf(options, session, err, options.stats ? &stats_.latency : nullptr)) {
  stats_.started = session.started;
}

// The display --display names, or the first when that is not there, said in one line; nothing
// without --display.
std::optional<int> SdlHost::AskedDisplay() {
  if (!options_.display) return std::nullopt;
  const int displays = sdl.SDL_GetNumVideoDisplays();
  if (*options_.display < displays) return options_.display;
  err_ << "desk16: there is no display " << *options_.display << " (the window system has "
       << displays << "); opening on the first\n";
  return 0;
}

// The display asked for, else the remembered display when it is there, else the first.
int SdlHost::ChosenDisplay(const std::optional<RememberedWindow>& kept) const {
  if (asked_display_) return *asked_display_;
  return kept && kept->display < sdl.SDL_GetNumVideoDisplays() ? kept->display : 0;
}

bool SdlHost::Open(std::string& error) {
  asked_display_ = AskedDisplay();
  const std::optional<RememberedWindow> kept =
      options_.kiosk || options_.forget ? std::nullopt : ReadRemembered();
  const int display = ChosenDisplay(kept);
  int scale = options_.scale.value_or(0) <= 0 ? DefaultScale(display)
              : options_.kiosk                 ? *options_.scale
                                               : ScaleAsked(*options_.scale, display, err_);
  SDL_Rect place{};
  const Uint32 flags = WhereToOpen(display, scale, kept, place);
  window_ = sdl.SDL_CreateWindow(title_.c_str(), place.x, place.y, place.w, place.h, flags);
  if (window_ == nullptr) {
    error = sdl.SDL_GetError();
    return false;
  }
  sdl.SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  picture_.Attach(window_);
  // --fill, or a remembered fill that no --scale overrides.
  fill_ = options_.fill || (kept && kept->fill && options_.scale.value_or(0) == 0);
  picture_.Fill(fill_);
  // On X the host rests on the connection itself, and learns from its events when something
  // else destroys the window.
  if (x_.Install(window_)) sdl.SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  clipboard_.Attach(window_, x_.DisplayName());
  capture_.CopyShotsTo(&clipboard_);
  if (kept) MaximiseAsRemembered(*kept);
  sdl.SDL_ShowCursor(SDL_DISABLE);
  sdl.SDL_StartTextInput();
  if (options_.kiosk) HoldInput(true);
  windowed_ = place;
  NoteWindowedPlace();
  return true;
}

// The window's flags and its place and size as it opens on `display` at `scale`: centred, or a
// kiosk over the whole display, or as remembered.
Uint32 SdlHost::WhereToOpen(int display, int scale, const std::optional<RememberedWindow>& kept,
                            SDL_Rect& place) {
  // The high-DPI drawable: on a scaled desktop the picture is then drawn in the display's own
  // pixels, at a whole factor of them, rather than enlarged by the desktop afterwards.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  place = {static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
           static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), kScreenWidth * scale,
           kScreenHeight * scale};
  // A kiosk covers the display from the start, without a border, even where no window manager
  // makes it full screen.
  if (options_.kiosk) {
    flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    if (sdl.SDL_GetDisplayBounds(display, &place) != 0) {
      place = {0, 0, kScreenWidth * scale, kScreenHeight * scale};
    }
  }
  if (kept) RestoreRemembered(*kept, place, flags, scale);
  CentreOn(display, place);
  return flags;
}

// The remembered window, unless the command line says otherwise: --scale gives the size (and the
// window is centred), --fullscreen full screen. Its place is restored only where its whole
// frame, title bar included, lies on one display's usable area; a window whose frame is larger
// than every display is not restored at all, and one line names the file. A name that holds
// something else than desk16's own file is said once, here, and left as it is at the close.
std::optional<RememberedWindow> SdlHost::ReadRemembered() {
  const std::filesystem::path file = RememberedWindowFile();
  if (file.empty()) return std::nullopt;
  std::string problem;
  remember_refused_ = !MayRememberIn(file, problem);
  std::optional<RememberedWindow> kept;
  if (!remember_refused_) kept = ReadRememberedWindow(file, problem);
  if (kept && FitRemembered(*kept, UsableAreas(asked_display_)) == RememberedFit::kTooLarge) {
    problem = "it is " + std::to_string(kept->width) + "x" + std::to_string(kept->height) +
              ", larger than the display's work area";
    kept.reset();
  }
  if (!problem.empty()) {
    err_ << "desk16: ignoring the remembered window in " << file.string() << ": " << problem
         << "\n";
  }
  return kept;
}

void SdlHost::RestoreRemembered(const RememberedWindow& kept, SDL_Rect& place, Uint32& flags,
                                int scale) {
  const bool scaled = options_.scale.value_or(0) > 0;
  place.w = scaled ? kScreenWidth * scale : std::max(kept.width, kScreenWidth);
  place.h = scaled ? kScreenHeight * scale : std::max(kept.height, kScreenHeight);
  if (!scaled && FitRemembered(kept, UsableAreas(asked_display_)) == RememberedFit::kWhole) {
    const bool client = NewWindowPlacedByClientArea();
    place.x = kept.x + (client ? kept.frame.left : 0);
    place.y = kept.y + (client ? kept.frame.top : 0);
  }
  if (kept.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Maximised once it is open, at its own size and place: that is where un-maximising it goes.
// Where no window manager runs on X nothing would maximise it, yet SDL would count it maximised
// from then on, and a move or a resize would no longer be remembered.
void SdlHost::MaximiseAsRemembered(const RememberedWindow& kept) {
  if (kept.maximised && !options_.fullscreen && !kept.fullscreen &&
      (!x_.installed() || x_.WindowManagerRuns())) {
    sdl.SDL_MaximizeWindow(window_);
  }
}

// The window's place and size out of full screen and maximised, and the frame around it: what
// is remembered, and where leaving full screen goes back to.
void SdlHost::NoteWindowedPlace() {
  if (window_ == nullptr || (sdl.SDL_GetWindowFlags(window_) &
                             (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) != 0) {
    return;
  }
  sdl.SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  sdl.SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  FrameExtents frame;
  if (sdl.SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom,
                                   &frame.right) == 0) {
    frame_ = frame;
  }
}

// The place is kept as the frame's corner, as it is restored.
void SdlHost::Remember() {
  if (options_.kiosk || destroyed_ || window_ == nullptr || remember_refused_) return;
  const std::filesystem::path file = RememberedWindowFile();
  if (file.empty()) return;
  const Uint32 flags = sdl.SDL_GetWindowFlags(window_);
  RememberedWindow kept;
  kept.scale = std::clamp(picture_.layout().scale, 1, 8);
  kept.x = windowed_.x - frame_.left;
  kept.y = windowed_.y - frame_.top;
  kept.width = windowed_.w;
  kept.height = windowed_.h;
  kept.fullscreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  kept.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  kept.frame = frame_;
  kept.fill = fill_;
  kept.display = std::max(sdl.SDL_GetWindowDisplayIndex(window_), 0);
  std::string error;
  if (!WriteRememberedWindow(file, kept, error)) {
    err_ << "desk16: cannot remember the window in " << file.string() << ": " << error << "\n";
  }
}

// The show's events, before anything else sees them: the kiosk's way out, and any real input,
// which the idle time counts from. True when the event is the way out's alone.
bool SdlHost::HandleShowEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      live_.Touched();
      if (event.type == SDL_KEYUP) drop_text_ = false;
      return options_.kiosk && guard_.Key(event.key, Now());
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
      live_.Touched();
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) guard_.Lost();
      return false;
    default:
      return false;
  }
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
               points(layout.picture_width, layout.point_width, layout.width),
               points(layout.picture_height, layout.point_height, layout.height)};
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
  if (destroyed_) x_.Gone();
  if (window_ != nullptr) sdl.SDL_DestroyWindow(window_);
  x_.Settle();
}

// The window's events into the live host's input, and the window's own changes of size and mode.
bool SdlHost::Pump() {
  bool news = TakePaste();
  if (size_may_have_changed_) FollowTheWindowsSize();
  SDL_Event event;
  // Once the demo is stopped, the events after the one that stopped it are the fresh desktop's.
  while (!live_.starting_afresh() && sdl.SDL_PollEvent(&event)) news = HandleEvent(event) || news;
  if (mode_change_wanted_) {
    mode_change_wanted_ = false;
    ToggleFullscreen();
  }
  if (size_may_have_changed_) FollowTheWindowsSize();
  if (door_ != nullptr) WatchStartedPrograms();
  FollowTitle();
  return news;
}

// A started program that ended gives the window back to the desktop. While one runs in a
// kiosk, the visitor's input to it is use, so the idle reset counts from the server's last input.
// A kiosk lets go of the pointer while the program is in front, and takes it back after.
void SdlHost::WatchStartedPrograms() {
  if (door_->Ended()) sdl.SDL_RaiseWindow(window_);
  if (!options_.kiosk) return;
  if (door_->running() != let_go_) {
    let_go_ = door_->running();
    HoldInput(!let_go_);
    pointer_box_ = {};
    if (let_go_) sdl.SDL_SetWindowMouseRect(window_, nullptr);
    if (!let_go_) KeepPointerOnPicture();
  }
  unsigned long idle_ms = 0;
  if (let_go_ && x_.ServerIdleMs(idle_ms))
    live_.TouchedElsewhere(Now() - std::chrono::milliseconds(idle_ms));
}

// A kiosk holds the pointer and the keyboard while it is shown (the window system's grab), so
// that the window manager's own keys (another desktop, show the desktop, a menu) never reach
// the window manager; it lets both go while a program it started is in front.
void SdlHost::HoldInput(bool hold) {
  sdl.SDL_SetWindowGrab(window_, hold ? SDL_TRUE : SDL_FALSE);
  sdl.SDL_SetWindowKeyboardGrab(window_, hold ? SDL_TRUE : SDL_FALSE);
}

void SdlHost::EndPoll() {
  capture_.EndPoll();
  FollowTitle();
}

void SdlHost::FollowTitle() {
  std::string title = capture_.Title(std::chrono::steady_clock::now());
  if (title == title_) return;
  title_ = std::move(title);
  sdl.SDL_SetWindowTitle(window_, title_.c_str());
}

// The keys that are the window's, never the desktop's: Alt+Enter, PrintScreen and F12 (which
// no desktop takes for its own screenshots, as most take PrintScreen), Ctrl+F5.
bool SdlHost::HandleCaptureKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool shot = sym == SDLK_PRINTSCREEN || sym == SDLK_F12;
  // A kiosk stays full screen, and a visitor writes no files: the keys do nothing.
  if (options_.kiosk) {
    return (sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0) || shot ||
           (sym == SDLK_F5 && (key.keysym.mod & KMOD_CTRL) != 0);
  }
  if (sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
    if (key.repeat == 0) mode_change_wanted_ = !mode_change_wanted_;
    return true;
  }
  if (shot) {
    if (key.repeat == 0) capture_.ScreenshotWanted();
    return true;
  }
  if (sym == SDLK_F5 && (key.keysym.mod & KMOD_CTRL) != 0) {
    if (key.repeat == 0) capture_.ToggleFilm();
    return true;
  }
  return false;
}

// True when the event was one the window handled.
bool SdlHost::HandleEvent(const SDL_Event& event) {
  if (HandleShowEvent(event)) return true;
  // The first real input stops the demo: the desktop starts afresh for the visitor, and the
  // characters of the key that stopped it are not typed.
  if (DemoStopper(event) && live_.StopDemo()) {
    if (event.type == SDL_KEYDOWN) drop_text_ = true;
    return true;
  }
  switch (event.type) {
    case SDL_QUIT:
      live_.Quit();
      return true;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      return true;
    case SDL_MOUSEMOTION:
      HandleMove(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleButton(event.button);
      return true;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      return true;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      return true;
    case SDL_SYSWMEVENT:
      return HandleSystemEvent(event.syswm.msg);
    default:
      return false;
  }
}

// X's own events: the window destroyed from outside, or its size changed by the window manager.
bool SdlHost::HandleSystemEvent(const SDL_SysWMmsg* message) {
  if (x_.IsDestroyed(message)) {
    destroyed_ = true;
    live_.Quit();
    return true;
  }
  if (!x_.IsReconfigured(message)) return false;
  size_may_have_changed_ = true;
  return true;
}

void SdlHost::HandleWindowEvent(const SDL_WindowEvent& window) {
  // A kiosk hidden from outside (iconified by a window manager's menu or a taskbar) takes itself
  // back at once, rather than leave the show a black screen.
  if (options_.kiosk && !let_go_ &&
      (window.event == SDL_WINDOWEVENT_MINIMIZED || window.event == SDL_WINDOWEVENT_HIDDEN) &&
      !x_.Activate()) {
    sdl.SDL_RestoreWindow(window_);
  }
  // A kiosk's window is not closed by the window system's own means.
  if (window.event == SDL_WINDOWEVENT_CLOSE && !options_.kiosk) live_.Quit();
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
      live_.PaintWhole();
      break;
  }
}

// The layout follows the size the window really has, which is not always what SDL believes: a
// full screen asked of no window manager (or refused by one) leaves the window as it was, while
// SDL hands out a surface of the whole display.
constexpr std::chrono::milliseconds kModeChangeSettles{500};

void SdlHost::PointerAt(int& window_x, int& window_y) const {
  if (StatsClock::now() - mode_changed_at_ > kModeChangeSettles) return;
  int x = 0, y = 0;
  if (x_.Pointer(x, y)) {
    window_x = x;
    window_y = y;
  }
}

void SdlHost::FollowTheWindowsSize() {
  size_may_have_changed_ = false;
  int width = 0, height = 0;
  if (x_.Size(width, height) && picture_.ShownAt(width, height)) live_.PaintWhole();
}

// The pointer goes to the screen pixel under it; positions off the picture are the driver's to
// clamp.
void SdlHost::HandleMove(int window_x, int window_y) {
  PointerAt(window_x, window_y);
  live_.Move(picture_.layout().ScreenXAtPoint(window_x),
             picture_.layout().ScreenYAtPoint(window_y));
}

void SdlHost::HandleButton(const SDL_MouseButtonEvent& button) {
  const int bit = ButtonBit(button.button);
  if (bit == 0) return;
  HandleMove(button.x, button.y);
  const int buttons = live_.buttons();
  live_.Buttons(button.state == SDL_PRESSED ? (buttons | bit) : (buttons & ~bit));
}

// F2, Shift+F2, F3, F4 and F8 with --keyboard-pointer (host/live/keyboard_pointer.h).
bool SdlHost::HandlePointerKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  if ((key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0 || sym < SDLK_F1 || sym > SDLK_F12) {
    return false;
  }
  const std::optional<PointerCommand> command =
      PointerCommandOnF(static_cast<int>(sym - SDLK_F1) + 1, (key.keysym.mod & KMOD_SHIFT) != 0);
  return command && live_.PointerKey(*command, key.repeat != 0);
}

void SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  if (HandleCaptureKey(key) || HandlePointerKey(key)) return;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0, alt = (key.keysym.mod & KMOD_ALT) != 0;
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  if ((key.keysym.sym == SDLK_v && ctrl && !alt) ||
      (key.keysym.sym == SDLK_INSERT && shift && !ctrl && !alt)) {
    Paste();
    return;
  }
  if (const platform::Key* extended = ExtendedKey(key.keysym.sym)) Type(*extended);
}

// Ctrl+V and Shift+Insert type the system clipboard's printable characters, as the desktop takes
// them (host/live/key_queue.h). On X the text is asked for here and typed as it comes, however
// long its owner takes; elsewhere SDL reads it at once.
void SdlHost::Paste() {
  if (!live_.takes_input()) return;
  if (clipboard_.AskForText()) {
    hold_keys_until_ = std::chrono::steady_clock::now() + kPasteHoldsKeys;
    return;
  }
  char* text = sdl.SDL_GetClipboardText();
  if (text == nullptr) return;
  live_.Paste(text);
  sdl.SDL_free(text);
}

// The clipboard's news: what other clients asked of it answered, and a paste that has come typed,
// then the keys held behind it.
bool SdlHost::TakePaste() {
  clipboard_.Pump();
  std::optional<std::string> text = clipboard_.TakeText();
  const bool typed = text && !text->empty() && live_.takes_input();
  if (typed) live_.Paste(*text);
  if (held_keys_.empty() || (Holding() && !text)) return typed;
  for (const platform::Key& key : held_keys_) live_.Key(key);
  held_keys_.clear();
  return true;
}

// Keys typed while a paste is coming wait behind it, for a while at most: an owner that never
// answers holds them no longer.
bool SdlHost::Holding() const {
  return clipboard_.pasting() && std::chrono::steady_clock::now() < hold_keys_until_;
}

void SdlHost::Type(const platform::Key& key) {
  if (Holding()) {
    held_keys_.push_back(key);
  } else {
    live_.Key(key);
  }
}

// Printable ASCII only: the bytes of any other character are dropped.
void SdlHost::HandleText(const char* text) {
  if (drop_text_) return;
  for (const char* c = text; *c != '\0'; ++c) {
    auto byte = static_cast<unsigned char>(*c);
    if (byte >= 32 && byte <= 126) Type({byte, 0});
  }
}

void SdlHost::ToggleFullscreen() {
  bool full = (sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  sdl.SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Out of full screen the window goes back to where it was and its size then, also where no
  // window manager keeps them for it (SDL leaves it as large as the display).
  if (full && (sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) == 0) {
    sdl.SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    sdl.SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  mode_changed_at_ = StatsClock::now();
  size_may_have_changed_ = true;
  live_.PaintWhole();
}

// True when a frame was handed to the window system.
bool SdlHost::Present(const std::uint8_t* frame, bool whole) {
  if (!picture_.Show(frame, whole)) return false;
  capture_.Presented();
  stats_.Sent(picture_.last_sent(), picture_.last_whole());
  stats_.layout = picture_.layout();
  if (options_.kiosk && !let_go_) KeepPointerOnPicture();
  return true;
}

// On X the host rests on the connection (WaitForX), for the reason given there; the events are
// then SDL's to take at the next pump.
bool SdlHost::Rest(int timeout_ms) {
  // The rest ends when the title's sign is due to go, for the next poll to take it away, and
  // when keys held behind a paste are to go in without it.
  const auto now = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> changes = capture_.TitleChangesAt(now);
  if (!held_keys_.empty() && (!changes || hold_keys_until_ < *changes)) changes = hold_keys_until_;
  if (changes) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*changes - now).count();
    const long long longest = timeout_ms < 0 ? left : timeout_ms;  // below 0: no end of its own
    timeout_ms = static_cast<int>(std::clamp<long long>(left, 0, longest));
  }
  if (x_.installed()) return WaitForX(timeout_ms);
  SDL_Event event;
  if (sdl.SDL_WaitEventTimeout(&event, timeout_ms) != 1) return false;
  HandleEvent(event);
  return true;
}

// Waits until the X server sends something (the events are then SDL's to take at the next poll),
// a signal comes (SIGTERM becomes SDL's quit event there) or the time is up. True unless the time
// ran out. SDL's own wait is not used on X: while it waits, every event it reads makes it send a
// wake-up message to the window through a second connection, and the last of those, sent as the
// click on Shutdown is read, could reach the server after the window was destroyed by the first.
// A started program's end wakes it too, and so does a request for what the clipboard holds.
bool SdlHost::WaitForX(int timeout_ms) {
  if (x_.EventsQueued() || clipboard_.EventsQueued()) return true;
  pollfd waits[3] = {{x_.fd(), POLLIN, 0},
                     {door_ ? door_->ended_fd() : -1, POLLIN, 0},
                     {clipboard_.fd(), POLLIN, 0}};
  return poll(waits, 3, timeout_ms) != 0;
}

}  // namespace host
