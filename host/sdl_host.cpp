#include "host/sdl_host.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/local_clock.h"
#include "host/pointer.h"
#include "host/pointer_queue.h"
#include "host/run.h"
#include "host/window_layout.h"
#include "host/window_stats.h"
#include "platform/machine.h"

namespace host {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// The SDL functions the window uses, looked up only when a window is wanted: a headless run then
// never loads SDL and the dozens of libraries behind it, some 4 MB of memory.
// clang-format off
#define DESK16_SDL_FUNCTIONS(X) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_FillRect) \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetError) \
  X(SDL_GetWindowFlags) \
  X(SDL_GetWindowSize) \
  X(SDL_GetWindowSurface) \
  X(SDL_Init) \
  X(SDL_LockSurface) \
  X(SDL_MapRGB) \
  X(SDL_PollEvent) \
  X(SDL_Quit) \
  X(SDL_SetHint) \
  X(SDL_SetWindowFullscreen) \
  X(SDL_SetWindowMinimumSize) \
  X(SDL_ShowCursor) \
  X(SDL_StartTextInput) \
  X(SDL_UnlockSurface) \
  X(SDL_UpdateWindowSurface) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WaitEventTimeout)
// clang-format on

struct SdlFunctions {
#define DESK16_SDL_POINTER(name) decltype(&::name) name = nullptr;
  DESK16_SDL_FUNCTIONS(DESK16_SDL_POINTER)
#undef DESK16_SDL_POINTER
};
SdlFunctions sdl;

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

bool LoadSdl(std::string& error) {
  void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    error = dlerror();
    return false;
  }
#define DESK16_SDL_LOOKUP(name)                                           \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name)); \
  if (sdl.name == nullptr) {                                              \
    error = std::string(kSdlLibrary) + " has no " #name;                  \
    return false;                                                         \
  }
  DESK16_SDL_FUNCTIONS(DESK16_SDL_LOOKUP)
#undef DESK16_SDL_LOOKUP
  return true;
}

constexpr const char* kNoDisplay =
    "desk16: no display available; run it under xvfb-run, or use --headless SCRIPT";
constexpr int kLargestDefaultScale = 3;
// The least time between two presents: half a display refresh, so that a change waits at most
// that long for its frame, and a flood of pointer moves is still not presented move by move.
constexpr std::chrono::milliseconds kFrameTime{8};

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The video driver to ask SDL for: the one the environment names (nullptr: SDL's own choice), or
// else for the display it names. Left to itself, SDL falls back to an invisible off-screen driver
// when the display named cannot be opened, and tries Wayland (which complains on standard
// error) where only an X display is named. False when no display is named at all.
bool ChooseVideoDriver(const char*& driver) {
  driver = nullptr;
  if (Named("SDL_VIDEODRIVER")) return true;
  if (Named("WAYLAND_DISPLAY")) {
    driver = Named("DISPLAY") ? "wayland,x11" : "wayland";
    return true;
  }
  driver = "x11";
  return Named("DISPLAY");
}

struct ExtendedKey {
  SDL_Keycode sym;
  platform::Key key;
};
constexpr std::array<ExtendedKey, 27> kKeyTable = {{
    {SDLK_RETURN, {platform::kEnter, 0}},
    {SDLK_KP_ENTER, {platform::kEnter, 0}},
    {SDLK_ESCAPE, {platform::kEscape, 0}},
    {SDLK_BACKSPACE, {platform::kBackspace, 0}},
    {SDLK_TAB, {platform::kTab, 0}},
    {SDLK_UP, {0, platform::scan::kUp}},
    {SDLK_DOWN, {0, platform::scan::kDown}},
    {SDLK_LEFT, {0, platform::scan::kLeft}},
    {SDLK_RIGHT, {0, platform::scan::kRight}},
    {SDLK_HOME, {0, platform::scan::kHome}},
    {SDLK_END, {0, platform::scan::kEnd}},
    {SDLK_PAGEUP, {0, platform::scan::kPageUp}},
    {SDLK_PAGEDOWN, {0, platform::scan::kPageDown}},
    {SDLK_INSERT, {0, platform::scan::kInsert}},
    {SDLK_DELETE, {0, platform::scan::kDelete}},
    {SDLK_F1, {0, platform::scan::kF1}},
    {SDLK_F2, {0, platform::scan::kF1 + 1}},
    {SDLK_F3, {0, platform::scan::kF1 + 2}},
    {SDLK_F4, {0, platform::scan::kF1 + 3}},
    {SDLK_F5, {0, platform::scan::kF1 + 4}},
    {SDLK_F6, {0, platform::scan::kF1 + 5}},
    {SDLK_F7, {0, platform::scan::kF1 + 6}},
    {SDLK_F8, {0, platform::scan::kF1 + 7}},
    {SDLK_F9, {0, platform::scan::kF1 + 8}},
    {SDLK_F10, {0, platform::scan::kF10}},
    {SDLK_F11, {0, platform::scan::kF11}},
    {SDLK_F12, {0, platform::scan::kF12}},
}};

int ButtonBit(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

// What a poll looks at to tell whether anything happened since the poll before.
struct Seen {
  std::uint64_t video = 0, pointer = 0, keys_taken = 0;
  bool operator==(const Seen&) const = default;
  PictureState picture() const { return {video, pointer}; }
};

Seen SeenNow() {
  platform::Machine& machine = platform::TheMachine();
  return {machine.video().generation(), machine.mouse().generation(), machine.keyboard().taken()};
}

// A rectangle of screen pixels, [left, right) x [top, bottom).
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
};

// The smallest box holding every pixel in which the two pictures differ.
Box ChangedBox(const std::uint8_t* now, const std::uint8_t* before) {
  Box box{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = now + y * kScreenWidth;
    const std::uint8_t* b = before + y * kScreenWidth;
    if (std::memcmp(a, b, kScreenWidth) == 0) continue;
    int first = 0, last = kScreenWidth - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    box = {std::min(box.left, first), std::min(box.top, y), std::max(box.right, last + 1), y + 1};
  }
  return box;
}

// The picture in the window's own surface: colour indices mapped to the surface's pixels, each
// screen pixel written as a scale x scale block, the letterbox black. After the first showing
// only the box that changed is written and handed to the window system.
class WindowPicture {
 public:
  void Attach(SDL_Window* window);
  void Resized(int width, int height) { layout_ = WindowLayout::For(width, height); }
  const WindowLayout& layout() const { return layout_; }
  // Shows `composed` (640x480 colour indices). False when nothing needed showing.
  bool Show(const std::uint8_t* composed, bool whole);

 private:
  template <class Pixel>
  void Write(SDL_Surface* surface, const std::uint8_t* composed, const Box& box) const;
  bool UseSurface(SDL_Surface* surface);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  WindowLayout layout_;
  std::array<std::uint32_t, 16> mapped_{};
  std::vector<std::uint8_t> shown_ =
      std::vector<std::uint8_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
};

void WindowPicture::Attach(SDL_Window* window) {
  window_ = window;
  int width = 0, height = 0;
  sdl.SDL_GetWindowSize(window, &width, &height);
  Resized(width, height);
}

// A new or resized surface is painted whole. False for a pixel format the picture cannot write.
bool WindowPicture::UseSurface(SDL_Surface* surface) {
  if (surface == surface_ && surface->w == layout_.width && surface->h == layout_.height) {
    return false;
  }
  surface_ = surface;
  Resized(surface->w, surface->h);
  for (std::size_t i = 0; i < mapped_.size(); ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    mapped_[i] = sdl.SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  return true;
}

template <class Pixel>
void WindowPicture::Write(SDL_Surface* surface, const std::uint8_t* composed,
                          const Box& box) const {
  const int scale = layout_.scale;
  const std::size_t row_bytes = sizeof(Pixel) * static_cast<std::size_t>(box.right - box.left) *
                                static_cast<std::size_t>(scale);
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = box.top; y < box.bottom; ++y) {
    std::uint8_t* first_row =
        pixels + static_cast<std::ptrdiff_t>(layout_.top + y * scale) * surface->pitch +
        static_cast<std::ptrdiff_t>(layout_.left + box.left * scale) * sizeof(Pixel);
    auto* out = reinterpret_cast<Pixel*>(first_row);
    for (int x = box.left; x < box.right; ++x) {
      const auto value = static_cast<Pixel>(mapped_[composed[y * kScreenWidth + x] & 15]);
      for (int k = 0; k < scale; ++k) *out++ = value;
    }
    for (int k = 1; k < scale; ++k)
      std::memcpy(first_row + k * surface->pitch, first_row, row_bytes);
  }
}

bool WindowPicture::Show(const std::uint8_t* composed, bool whole) {
  SDL_Surface* surface = sdl.SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  whole = UseSurface(surface) || whole;
  Box box = whole ? Box{0, 0, kScreenWidth, kScreenHeight} : ChangedBox(composed, shown_.data());
  box = {std::max(box.left, layout_.first_x()), std::max(box.top, layout_.first_y()),
         std::min(box.right, layout_.end_x()), std::min(box.bottom, layout_.end_y())};
  if (box.empty() && !whole) return false;
  if (SDL_MUSTLOCK(surface) && sdl.SDL_LockSurface(surface) != 0) return false;
  if (whole) sdl.SDL_FillRect(surface, nullptr, sdl.SDL_MapRGB(surface->format, 0, 0, 0));
  if (!box.empty()) {
    switch (surface->format->BytesPerPixel) {
      case 4:
        Write<std::uint32_t>(surface, composed, box);
        break;
      case 2:
        Write<std::uint16_t>(surface, composed, box);
        break;
      default:
        Write<std::uint8_t>(surface, composed, box);
        break;
    }
  }
  if (SDL_MUSTLOCK(surface)) sdl.SDL_UnlockSurface(surface);
  for (int y = box.top; y < box.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    std::copy(composed + row + box.left, composed + row + box.right,
              shown_.begin() + row + box.left);
  }
  if (whole) return sdl.SDL_UpdateWindowSurface(window_) == 0;
  const int scale = layout_.scale;
  SDL_Rect changed{layout_.left + box.left * scale, layout_.top + box.top * scale,
                   (box.right - box.left) * scale, (box.bottom - box.top) * scale};
  return sdl.SDL_UpdateWindowSurfaceRects(window_, &changed, 1) == 0;
}

class SdlHost : public platform::HostPort {
 public:
  explicit SdlHost(const WindowOptions& options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool Open(std::string& error);
  void SetClock() { platform::TheMachine().clock().Set(LocalClock()); }
  bool Poll() override;
  std::string StatsReport() const { return stats_.Report(StatsClock::now(), ProcessCpuSeconds()); }

 private:
  bool Update();
  bool ApplyPointerQueue();
  void HandleEvent(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& window);
  void HandleMove(int window_x, int window_y, StatsClock::time_point at);
  void HandleButton(const SDL_MouseButtonEvent& button, StatsClock::time_point at);
  void HandleKeyDown(const SDL_KeyboardEvent& key, StatsClock::time_point at);
  void HandleText(const char* text, StatsClock::time_point at);
  void PushKey(platform::Key key, StatsClock::time_point at);
  void ToggleFullscreen();
  bool PresentPending() const;
  void PresentIfDue();
  bool Present();
  void Rest();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  WindowPicture picture_;
  std::vector<std::uint8_t> composed_ =
      std::vector<std::uint8_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);

  PointerQueue pointer_queue_;
  int buttons_ = 0;
  int queued_x_ = -1, queued_y_ = -1;  // the position last given to the pointer queue
  bool quit_ = false;
  bool events_handled_ = false;
  Seen seen_at_last_poll_;
  Seen presented_;
  bool window_needs_present_ = true;
  StatsClock::time_point last_present_;
  WindowStats stats_;
};

int DefaultScale() {
  SDL_Rect usable{};
  if (sdl.SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int fits = std::min(usable.w / kScreenWidth, usable.h / kScreenHeight);
  return std::clamp(fits, 1, kLargestDefaultScale);
}

SdlHost::SdlHost(const WindowOptions& options) : options_(options) {
  stats_.started = options.started;
}

bool SdlHost::Open(std::string& error) {
  int scale = options_.scale > 0 ? options_.scale : DefaultScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = sdl.SDL_CreateWindow("Desk16", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kScreenWidth * scale, kScreenHeight * scale, flags);
  if (window_ == nullptr) {
    error = sdl.SDL_GetError();
    return false;
  }
  sdl.SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  picture_.Attach(window_);
  sdl.SDL_ShowCursor(SDL_DISABLE);
  sdl.SDL_StartTextInput();
  return true;
}

SdlHost::~SdlHost() {
  if (window_ != nullptr) sdl.SDL_DestroyWindow(window_);
}

// Table of one poll:
//   1. handle the window's events; hand the machine the pointer's moves and at most one button
//      change; set the clock
//   2. if nothing happened since the last poll (no event, no input handed over, no pixel or
//      pointer change, no key taken): rest until the next event, the next due present or the
//      clock's next half second, then do step 1 again
//   3. present if the picture or the pointer changed and a frame time has passed since the last
bool SdlHost::Poll() {
  ++stats_.polls;
  bool news = Update();
  Seen now = SeenNow();
  news = news || now != seen_at_last_poll_;
  seen_at_last_poll_ = now;
  if (!news && !quit_) {
    Rest();
    Update();
  }
  PresentIfDue();
  return !quit_;
}

bool SdlHost::Update() {
  events_handled_ = false;
  SDL_Event event;
  while (sdl.SDL_PollEvent(&event)) HandleEvent(event);
  bool applied = ApplyPointerQueue();
  SetClock();
  return events_handled_ || applied;
}

bool SdlHost::ApplyPointerQueue() {
  platform::MouseDriver& mouse = platform::TheMachine().mouse();
  const PictureState before = SeenNow().picture();
  const int buttons_before = mouse.buttons();
  if (!pointer_queue_.Apply(mouse)) return false;
  if (options_.stats) {
    stats_.latency.PointerHandedOver(pointer_queue_.empty(), mouse.buttons() != buttons_before,
                                     before, SeenNow().picture());
  }
  return true;
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  events_handled_ = true;
  const StatsClock::time_point at = StatsClock::now();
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
    default:
      events_handled_ = false;
      break;
  }
}

void SdlHost::HandleWindowEvent(const SDL_WindowEvent& window) {
  if (window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
  if (window.event == SDL_WINDOWEVENT_SIZE_CHANGED) picture_.Resized(window.data1, window.data2);
  window_needs_present_ = true;
}

// The pointer goes to the screen pixel under it; positions off the picture are the driver's to
// clamp.
void SdlHost::HandleMove(int window_x, int window_y, StatsClock::time_point at) {
  const int x = picture_.layout().ScreenX(window_x), y = picture_.layout().ScreenY(window_y);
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

void SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key, StatsClock::time_point at) {
  if (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
    if (key.repeat == 0) ToggleFullscreen();
    return;
  }
  for (const ExtendedKey& entry : kKeyTable) {
    if (entry.sym == key.keysym.sym) {
      PushKey(entry.key, at);
      return;
    }
  }
}

// Printable ASCII only: the bytes of any other character are dropped.
void SdlHost::HandleText(const char* text, StatsClock::time_point at) {
  for (const char* c = text; *c != '\0'; ++c) {
    auto byte = static_cast<unsigned char>(*c);
    if (byte >= 32 && byte <= 126) PushKey({byte, 0}, at);
  }
}

void SdlHost::PushKey(platform::Key key, StatsClock::time_point at) {
  platform::TheMachine().keyboard().Push(key);  // a full buffer drops the key
  if (options_.stats) stats_.latency.KeyArrived(at, SeenNow().picture());
}

void SdlHost::ToggleFullscreen() {
  bool full = (sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  sdl.SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_needs_present_ = true;
}

bool SdlHost::PresentPending() const {
  Seen now = SeenNow();
  return window_needs_present_ || now.video != presented_.video ||
         now.pointer != presented_.pointer;
}

void SdlHost::PresentIfDue() {
  if (!PresentPending()) return;
  const StatsClock::time_point now = StatsClock::now();
  if (now - last_present_ < kFrameTime) return;
  if (Present()) last_present_ = now;
}

// True when a frame was handed to the window system.
bool SdlHost::Present() {
  platform::Machine& machine = platform::TheMachine();
  const std::uint8_t* screen = machine.video().pixels();
  std::copy(screen, screen + composed_.size(), composed_.begin());
  const platform::MouseDriver& mouse = machine.mouse();
  if (mouse.visible()) DrawPointer(composed_.data(), mouse.x(), mouse.y());
  const bool shown = picture_.Show(composed_.data(), window_needs_present_);
  presented_ = SeenNow();
  window_needs_present_ = false;
  if (shown) stats_.Presented(StatsClock::now(), presented_.picture());
  return shown;
}

void SdlHost::Rest() {
  std::uint64_t timeout = MsToNextClockStep();
  RestEnd end = RestEnd::kClockStep;
  if (PresentPending()) {
    const auto since = StatsClock::now() - last_present_;
    if (since >= kFrameTime) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(kFrameTime - since).count();
    if (static_cast<std::uint64_t>(left) < timeout) {
      timeout = static_cast<std::uint64_t>(left);
      end = RestEnd::kFrameDue;
    }
  } else {
    stats_.latency.Settled();
  }
  SDL_Event event;
  if (sdl.SDL_WaitEventTimeout(&event, static_cast<int>(timeout)) == 1) {
    end = RestEnd::kEvent;
    HandleEvent(event);
  }
  stats_.Rested(end);
}

}  // namespace

int RunWindow(const WindowOptions& options, std::ostream& err) {
  const char* driver = nullptr;
  if (!ChooseVideoDriver(driver)) {
    err << kNoDisplay << "\n";
    return 1;
  }
  std::string error;
  if (!LoadSdl(error)) {
    err << "desk16: cannot load SDL2 for the window (" << error << "); use --headless SCRIPT\n";
    return 1;
  }
  if (driver != nullptr) sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  // The picture is written into the window's own surface; without this SDL would try an OpenGL
  // context first to decide, which costs tens of megabytes for nothing.
  sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (sdl.SDL_Init(SDL_INIT_VIDEO) != 0) {
    err << kNoDisplay << "\n";
    return 1;
  }
  int status = 1;
  {
    SdlHost window(options);
    if (window.Open(error)) {
      status = RunDesktop(window, [&window] { window.SetClock(); });
      if (options.stats) err << window.StatsReport();
    } else {
      err << "desk16: cannot open the window: " << error << "\n";
    }
  }
  sdl.SDL_Quit();
  return status;
}

}  // namespace host
