#include "host/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/pointer.h"
#include "host/pointer_queue.h"
#include "host/run.h"
#include "platform/machine.h"

namespace host {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr const char* kNoDisplay =
    "desk16: no display available; run it under xvfb-run, or use --headless SCRIPT";
constexpr int kLargestDefaultScale = 3;
constexpr std::uint64_t kFrameMs = 16;
constexpr std::uint64_t kClockStepMs = 500;  // the clock's text can change only on the half second

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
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

platform::ClockReading LocalClock() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  platform::ClockReading reading;
  reading.year = local.tm_year + 1900;
  reading.month = local.tm_mon + 1;
  reading.day = local.tm_mday;
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  reading.second = std::min(local.tm_sec, 59);  // a leap second reads as the one before it
  reading.hundredths = static_cast<int>(ms % 1000 / 10);
  return reading;
}

std::uint64_t MsToNextClockStep() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return kClockStepMs - static_cast<std::uint64_t>(ms) % kClockStepMs + 1;
}

// What a poll looks at to tell whether anything happened since the poll before.
struct Seen {
  std::uint64_t video = 0, pointer = 0, keys_taken = 0;
  bool operator==(const Seen&) const = default;
};

Seen SeenNow() {
  platform::Machine& machine = platform::TheMachine();
  return {machine.video().generation(), machine.mouse().generation(), machine.keyboard().taken()};
}

class SdlHost : public platform::HostPort {
 public:
  SdlHost() = default;
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool Open(const WindowOptions& options, std::string& error);
  void SetClock() { platform::TheMachine().clock().Set(LocalClock()); }
  bool Poll() override;

 private:
  bool Update();
  void HandleEvent(const SDL_Event& event);
  void HandleButton(const SDL_MouseButtonEvent& button);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  void ToggleFullscreen();
  bool PresentPending() const;
  void PresentIfDue();
  void Present();
  void Rest();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::array<std::uint32_t, 16> argb_{};
  std::vector<std::uint8_t> composed_ =
      std::vector<std::uint8_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  std::vector<std::uint32_t> frame_ =
      std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);

  PointerQueue pointer_queue_;
  int buttons_ = 0;
  bool quit_ = false;
  bool events_handled_ = false;
  Seen seen_at_last_poll_;
  Seen presented_;
  bool window_needs_present_ = true;
  std::uint64_t last_present_ms_ = 0;
};

int DefaultScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int fits = std::min(usable.w / kScreenWidth, usable.h / kScreenHeight);
  return std::clamp(fits, 1, kLargestDefaultScale);
}

bool SdlHost::Open(const WindowOptions& options, std::string& error) {
  int scale = options.scale > 0 ? options.scale : DefaultScale();
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("Desk16", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale, flags);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  for (std::size_t i = 0; i < argb_.size(); ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    argb_[i] = 0xff000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  return true;
}

SdlHost::~SdlHost() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

// Table of one poll:
//   1. handle the window's events; hand the machine the pointer's moves and at most one button
//      change; set the clock
//   2. if nothing happened since the last poll (no event, no input handed over, no pixel or
//      pointer change, no key taken): rest until the next event, the next due present or the
//      clock's next half second, then do step 1 again
//   3. present if the picture or the pointer changed and a frame time has passed since the last
bool SdlHost::Poll() {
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
  while (SDL_PollEvent(&event)) HandleEvent(event);
  bool applied = pointer_queue_.Apply(platform::TheMachine().mouse());
  SetClock();
  return events_handled_ || applied;
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  events_handled_ = true;
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      window_needs_present_ = true;
      break;
    case SDL_MOUSEMOTION:
      pointer_queue_.Move(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleButton(event.button);
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    default:
      events_handled_ = false;
      break;
  }
}

void SdlHost::HandleButton(const SDL_MouseButtonEvent& button) {
  int bit = ButtonBit(button.button);
  if (bit == 0) return;
  buttons_ = button.state == SDL_PRESSED ? (buttons_ | bit) : (buttons_ & ~bit);
  pointer_queue_.Move(button.x, button.y);
  pointer_queue_.Buttons(buttons_);
}

void SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  if (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
    if (key.repeat == 0) ToggleFullscreen();
    return;
  }
  for (const ExtendedKey& entry : kKeyTable) {
    if (entry.sym == key.keysym.sym) {
      platform::TheMachine().keyboard().Push(entry.key);  // a full buffer drops the key
      return;
    }
  }
}

// Printable ASCII only: the bytes of any other character are dropped.
void SdlHost::HandleText(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    auto byte = static_cast<unsigned char>(*c);
    if (byte >= 32 && byte <= 126) platform::TheMachine().keyboard().Push({byte, 0});
  }
}

void SdlHost::ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_needs_present_ = true;
}

bool SdlHost::PresentPending() const {
  Seen now = SeenNow();
  return window_needs_present_ || now.video != presented_.video ||
         now.pointer != presented_.pointer;
}

void SdlHost::PresentIfDue() {
  if (!PresentPending()) return;
  std::uint64_t now = SDL_GetTicks64();
  if (now - last_present_ms_ < kFrameMs) return;
  Present();
  last_present_ms_ = now;
}

void SdlHost::Present() {
  platform::Machine& machine = platform::TheMachine();
  const std::uint8_t* screen = machine.video().pixels();
  std::copy(screen, screen + composed_.size(), composed_.begin());
  const platform::MouseDriver& mouse = machine.mouse();
  if (mouse.visible()) DrawPointer(composed_.data(), mouse.x(), mouse.y());
  for (std::size_t i = 0; i < composed_.size(); ++i) frame_[i] = argb_[composed_[i] & 15];
  SDL_UpdateTexture(texture_, nullptr, frame_.data(), kScreenWidth * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  presented_ = SeenNow();
  window_needs_present_ = false;
}

void SdlHost::Rest() {
  std::uint64_t timeout = MsToNextClockStep();
  if (PresentPending()) {
    std::uint64_t since = SDL_GetTicks64() - last_present_ms_;
    timeout = std::min(timeout, since >= kFrameMs ? 0 : kFrameMs - since);
  }
  if (timeout == 0) return;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout)) == 1) HandleEvent(event);
}

}  // namespace

int RunWindow(const WindowOptions& options, std::ostream& err) {
  if (!DisplayNamed() || SDL_Init(SDL_INIT_VIDEO) != 0) {
    err << kNoDisplay << "\n";
    return 1;
  }
  int status = 1;
  {
    SdlHost window;
    std::string error;
    if (window.Open(options, error)) {
      status = RunDesktop(window, [&window] { window.SetClock(); });
    } else {
      err << "desk16: cannot open the window: " << error << "\n";
    }
  }
  SDL_Quit();
  return status;
}

}  // namespace host
