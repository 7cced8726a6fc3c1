// The window host's side of the live host (host/live/live_host.h): the window's events turned
// into the live host's input, frames presented in the window, rests on the window system's
// events, and what only a window has (its size and full screen, the capture keys, the kiosk's
// way out, the remembered place).
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/live/live_host.h"
#include "host/programs/run_door.h"
#include "host/window/capture.h"
#include "host/window/clipboard.h"
#include "host/window/kiosk.h"
#include "host/window/remembered.h"
#include "host/window/stats.h"
#include "host/window/surface.h"
#include "host/window/window.h"
#include "host/window/x11.h"

namespace host {

class SdlHost : public LiveAdapter {
 public:
  SdlHost(const Options& options, const Session& session, std::ostream& err);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool Open(std::string& error);
  // The host the desktop runs on.
  LiveHost& live() { return live_; }
  // True when the run ended because something else destroyed the window.
  bool destroyed() const { return destroyed_; }
  // Keeps the window's scale, size, place and full screen for the next run (not a kiosk's, nor
  // a window destroyed from outside).
  void Remember();
  // The programs the Run dialog started: the window rests until one ends too, and is raised then.
  void WatchPrograms(programs::RunDoor* door) { door_ = door; }
  // After the run: the film ended, the recording's last lines.
  void Finish() { capture_.Finish(live_.quit()); }
  // A screenshot or film asked for could not be written whole.
  bool capture_cut_short() const { return capture_.cut_short(); }
  std::string StatsReport() const {
    return stats_.Report(live_.stats(), StatsClock::now(), ProcessCpuSeconds());
  }

  bool Pump() override;
  bool Present(const std::uint8_t* frame, bool whole) override;
  bool Rest(int timeout_ms) override;
  LiveClock::time_point Now() const override { return LiveClock::now(); }
  bool OutDue(LiveClock::time_point now) override { return options_.kiosk && guard_.Due(now); }
  std::optional<int> MsToOut(LiveClock::time_point now) const override {
    return guard_.MsToDue(now);
  }
  void Started() override { capture_.Started(); }
  void BeginPoll() override { capture_.BeginPoll(); }
  void KeyPushed(platform::Key key) override { capture_.KeyPushed(key); }
  void EndPoll() override;

 private:
  bool HandleShowEvent(const SDL_Event& event);
  void KeepPointerOnPicture();
  std::optional<int> AskedDisplay();
  std::optional<RememberedWindow> ReadRemembered();
  Uint32 WhereToOpen(int display, int scale, const std::optional<RememberedWindow>& kept,
                     SDL_Rect& place);
  int ChosenDisplay(const std::optional<RememberedWindow>& kept) const;
  void RestoreRemembered(const RememberedWindow& kept, SDL_Rect& place, Uint32& flags, int scale);
  void MaximiseAsRemembered(const RememberedWindow& kept);
  void NoteWindowedPlace();
  bool DemoStopper(const SDL_Event& event) const;
  bool HandleCaptureKey(const SDL_KeyboardEvent& key);
  bool HandlePointerKey(const SDL_KeyboardEvent& key);
  bool HandleEvent(const SDL_Event& event);
  bool HandleSystemEvent(const SDL_SysWMmsg* message);
  void HandleWindowEvent(const SDL_WindowEvent& window);
  void HandleMove(int window_x, int window_y);
  void HandleButton(const SDL_MouseButtonEvent& button);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  void Paste();
  bool TakePaste();
  bool Holding() const;
  void Type(const platform::Key& key);
  void ToggleFullscreen();
  void FollowTheWindowsSize();
  void PointerAt(int& window_x, int& window_y) const;
  bool WaitForX(int timeout_ms);
  void WatchStartedPrograms();
  void HoldInput(bool hold);
  // The title as the capture has it now (host/window/capture.h).
  void FollowTitle();

  const Options& options_;
  std::ostream& err_;
  SDL_Window* window_ = nullptr;
  // The display the window is opened on whatever was remembered (--display's, or the first when
  // that is not there); nothing without --display.
  std::optional<int> asked_display_;
  XWindowGuard x_;
  Clipboard clipboard_;
  bool destroyed_ = false;
  bool fill_ = false;
  WindowPicture picture_;
  // Alt+Enter presses since the last poll, as one change of mode or none: a burst of them is
  // not a queue of changes, each waiting on the window system.
  bool mode_change_wanted_ = false;
  // A change of the window's size or mode, or a new window: its real size is asked for.
  bool size_may_have_changed_ = true;
  // After a change of mode SDL may hand on pointer positions from before it: for a while the
  // pointer's position is the X server's.
  StatsClock::time_point mode_changed_at_{};
  WindowStats stats_;
  WindowCapture capture_;
  // For a kiosk: the way out, and the box the pointer is kept in; the rest of a key that
  // stopped the demo.
  KioskGuard guard_;
  bool drop_text_ = false;
  SDL_Rect pointer_box_{};
  // The window's place and size out of full screen and maximised, and its frame, as last seen.
  SDL_Rect windowed_{};
  FrameExtents frame_;
  // The remembered window's name holds a file that is not desk16's (said at the start).
  bool remember_refused_ = false;
  programs::RunDoor* door_ = nullptr;
  bool let_go_ = false;  // a kiosk's pointer, while a program it started runs
  std::string title_ = std::string(WindowCapture::kTitle);
  // The keys typed while a paste is coming, typed after it.
  std::vector<platform::Key> held_keys_;
  std::chrono::steady_clock::time_point hold_keys_until_{};
  static constexpr std::chrono::seconds kPasteHoldsKeys{2};
  LiveHost live_;
};

}  // namespace host
