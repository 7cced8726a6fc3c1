// The window host's side of the machine's polls: the window's events turned into the machine's
// input, the clock set, resting while nothing happens, and frames presented when the picture
// changed.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/frame/frame.h"
#include "host/script/headless_host.h"
#include "host/live/key_queue.h"
#include "host/live/keyboard_pointer.h"
#include "host/live/local_clock.h"
#include "host/window/capture.h"
#include "host/window/kiosk.h"
#include "host/window/remembered.h"
#include "host/live/pointer_queue.h"
#include "host/window/stats.h"
#include "host/window/surface.h"
#include "host/window/window.h"
#include "host/window/x11.h"
#include "platform/machine.h"

namespace host {

// What a poll looks at to tell whether anything happened since the poll before: real changes of
// the screen (not passes that drew the same pixels again), the pointer, the keys taken.
struct Seen {
  std::uint64_t screen_changes = 0, pointer = 0, keys_taken = 0;
  bool operator==(const Seen&) const = default;
};

class SdlHost : public platform::HostPort {
 public:
  SdlHost(const WindowOptions& options, std::ostream& err);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool Open(std::string& error);
  void SetClock();
  // Before the desktop starts: the clock (the played script's, or the local time), the
  // recording's first lines.
  void BeforeStart();
  bool Poll() override;
  // True when the run ended because something else destroyed the window.
  bool destroyed() const { return destroyed_; }
  // Keys that work the pointer from now on (nullptr: none); kept by the caller.
  void SetKeyboardPointer(KeyboardPointer* keyboard) { keyboard_pointer_ = keyboard; }
  // After a run that ended with `status`: true when the desktop is to start afresh (a kiosk's
  // Shutdown or error report, the idle reset, the demo's end or its first real input), false
  // when the program ends. Then `status` is the program's, and otherwise `why` says, for a
  // listener, why the desktop starts again.
  bool StartAfresh(int& status, std::string& why);
  // Keeps the window's scale, size, place and full screen for the next run (not a kiosk's, nor
  // a window destroyed from outside).
  void Remember();
  // After the run: the film ended, the recording's last lines.
  void Finish() { capture_.Finish(quit_); }
  std::string StatsReport() const { return stats_.Report(StatsClock::now(), ProcessCpuSeconds()); }

 private:
  bool Update();
  void ResetForRun();
  bool HandleShowEvent(const SDL_Event& event, KioskClock::time_point at);
  bool ShowDue(KioskClock::time_point now);
  int MsToShowDue(int timeout_ms) const;
  void KeepPointerOnPicture();
  void RestoreRemembered(SDL_Rect& place, Uint32& flags, int scale);
  void NoteWindowedPlace();
  bool DemoStopper(const SDL_Event& event) const;
  bool PlayPoll();
  void HandlePlayEvent(const SDL_Event& event);
  bool HandleCaptureKey(const SDL_KeyboardEvent& key);
  bool HandlePointerKey(const SDL_KeyboardEvent& key);
  bool ApplyPointerQueue();
  void HandleEvent(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& window);
  void HandleMove(int window_x, int window_y, StatsClock::time_point at);
  void HandleButton(const SDL_MouseButtonEvent& button, StatsClock::time_point at);
  void HandleKeyDown(const SDL_KeyboardEvent& key, StatsClock::time_point at);
  void HandleText(const char* text, StatsClock::time_point at);
  void PushKey(platform::Key key, StatsClock::time_point at);
  void Paste();
  void ToggleFullscreen();
  Seen SeenNow();
  bool InputWaits();  // once per poll
  void FollowTheWindowsSize();
  void PointerAt(int& window_x, int& window_y, StatsClock::time_point at) const;
  bool PresentPending();
  void PresentIfDue();
  bool Present();
  void Rest();
  bool WaitEvent(SDL_Event& event, int timeout_ms);
  bool WaitForX(int timeout_ms);

  WindowOptions options_;
  std::ostream& err_;
  HostClock clock_;
  SDL_Window* window_ = nullptr;
  XWindowGuard x_;
  bool destroyed_ = false;
  WindowPicture picture_;
  std::vector<std::uint8_t> composed_ = std::vector<std::uint8_t>(kFramePixels);

  PointerQueue pointer_queue_;
  KeyQueue keys_;
  int buttons_ = 0;
  int queued_x_ = -1, queued_y_ = -1;  // the position last given to the pointer queue
  bool quit_ = false;
  bool events_handled_ = false;
  ScreenAtPoll screen_;
  std::uint64_t screen_changes_ = 0;
  std::uint64_t driver_calls_at_last_poll_ = 0;
  Seen seen_at_last_poll_;
  Seen seen_at_present_;
  LastShown last_shown_;
  bool window_needs_present_ = true;
  // Alt+Enter presses since the last poll, as one change of mode or none: a burst of them is
  // not a queue of changes, each waiting on the window system.
  bool mode_change_wanted_ = false;
  // A change of the window's size or mode, or a new window: its real size is asked for.
  bool size_may_have_changed_ = true;
  // After a change of mode SDL may hand on pointer positions from before it: for a while the
  // pointer's position is the X server's.
  StatsClock::time_point mode_changed_at_{};
  StatsClock::time_point last_present_;
  WindowStats stats_;
  WindowCapture capture_;
  std::unique_ptr<HeadlessHost> player_;
  // For a show: the way out, the idle time, the desktop to start afresh (with the demo or not),
  // the rest of a key that stopped the demo, and the box the pointer is kept in.
  KioskGuard guard_;
  IdleTimer idle_;
  bool afresh_ = false;
  std::string why_afresh_;
  bool demo_next_ = false, demo_round_ = false;
  bool drop_text_ = false;
  int runs_ = 0;
  SDL_Rect pointer_box_{};
  // The window's place and size out of full screen, as last seen.
  SDL_Rect windowed_{};
  bool stop_play_ = false;
  KeyboardPointer* keyboard_pointer_ = nullptr;
  std::chrono::steady_clock::time_point play_started_;
};

}  // namespace host
