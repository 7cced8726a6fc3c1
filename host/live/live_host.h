// The live host: the rules every host with a person at it obeys (the window, the page), written
// once. It decides what a poll does (what counts as news, when to present and when to rest),
// paces a played script, works the keyboard pointer and starts the desktop afresh for a show.
// The system it runs on is reached through a narrow adapter that only takes the system's events
// into the live host's input, presents frames, rests and tells the time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/frame/frame.h"
#include "host/frame/video_copy.h"
#include "host/live/idle_timer.h"
#include "host/live/key_queue.h"
#include "host/live/keyboard_pointer.h"
#include "host/live/live_stats.h"
#include "host/live/local_clock.h"
#include "host/live/player.h"
#include "host/live/pointer_queue.h"
#include "platform/machine.h"

namespace host {

using LiveClock = std::chrono::steady_clock;

// What the live host asks of the system it runs on.
class LiveAdapter {
 public:
  virtual ~LiveAdapter() = default;
  // Takes the system's waiting events into the live host's input (Move, Buttons, Key, ...).
  // True when one came that counts as news: any event the adapter handled.
  virtual bool Pump() = 0;
  // Shows `frame` (kFramePixels colour indices, the pointer drawn over them); `whole` when every
  // pixel is to be painted again, not only the changed ones. True when it reached the screen.
  virtual bool Present(const std::uint8_t* frame, bool whole) = 0;
  // Waits until an event comes or `timeout_ms` has passed. True when an event ended the wait.
  virtual bool Rest(int timeout_ms) = 0;
  // The system's monotonic time.
  virtual LiveClock::time_point Now() const = 0;
  // Lets the system have its turn (the browser handles input and paints only between turns).
  virtual void Yield() {}
  // The adapter's own way out (a kiosk's held keys): true once it is due, and the milliseconds
  // until it is, so that a rest ends then.
  virtual bool OutDue(LiveClock::time_point) { return false; }
  virtual std::optional<int> MsToOut(LiveClock::time_point) const { return std::nullopt; }
  // The desktop rests waiting for a key (a phone's keyboard may come up for it), or no longer.
  virtual void KeysWanted(bool) {}
  // For what the adapter keeps of a session (the recording, screenshots): a live run starts (the
  // clock set, the desktop not yet started), a poll begins, a key went to the keyboard buffer, a
  // poll ends.
  virtual void Started() {}
  virtual void BeginPoll() {}
  virtual void KeyPushed(platform::Key) {}
  virtual void EndPoll() {}
};

// How a live host presents while the desktop is busy.
struct LivePace {
  // The least time between two presents: a change waits at most that long for its frame, and a
  // flood of pointer moves is still not presented move by move. Nothing: frames are presented
  // only when the host rests or gives the system its turn.
  std::optional<std::chrono::milliseconds> frame_time;
  // The longest stretch of work between two turns of the system (the browser's input and
  // painting), each begun by presenting what changed. Nothing: the system needs no turns.
  std::optional<std::chrono::milliseconds> turn_every;
};

struct LiveOptions {
  // The clock's start (nothing: the local time); it runs on from when the host is made.
  std::optional<platform::ClockReading> clock{};
  LivePace pace{};
  // Told of every input and frame, to measure the latency (--stats); nullptr: nothing measured.
  InputWatch* latency = nullptr;
  // Shutdown and the error report's key start the desktop afresh.
  bool kiosk = false;
  // With no input for this long the desktop starts afresh (or the demo plays); 0: never.
  std::chrono::milliseconds idle_reset{0};
  // The script played in the first run before the desktop goes on live (nullptr: none).
  std::unique_ptr<Player> play{};
  // The attract demo, a fresh player for each time it plays while no one uses the desktop
  // (empty: none).
  std::function<std::unique_ptr<Player>()> demo{};
};

// The screen as the last poll saw it. The desktop may draw the same picture again on every pass
// (the Control Panel window while its button is held): the video memory's change counter moves,
// but no pixel differs once the pass is over, and that is no news. Only the rows video memory
// marks as changed since the last call are compared (host/frame/video_copy.h).
class ScreenAtPoll {
 public:
  void Forget() { pixels_.Forget(); }
  // True when the screen differs from what the last call saw.
  bool Changed(const platform::Video& video);

 private:
  bool graphics_ = false;
  VideoCopy pixels_;
};

class LiveHost : public platform::HostPort {
 public:
  LiveHost(LiveAdapter& adapter, LiveOptions options);

  // Before the desktop starts, each run: no input queued or held, nothing known of the screen,
  // the clock set (or the played script started), the adapter told of a live run.
  void BeforeStart();
  bool Poll() override;
  // The run has ended: input is dropped until the next.
  void RunEnded() { running_ = false; }
  // After a run that ended with `status`: true when the desktop is to start afresh (a kiosk's
  // Shutdown or error report, the idle reset, the demo's end or its first real input), false
  // when the program ends. Then `status` is the program's, and otherwise `why` says, for a
  // listener, why the desktop starts again.
  bool StartAfresh(int& status, std::string& why);
  // Keys that work the pointer from now on (nullptr: none); kept by the caller.
  void SetKeyboardPointer(KeyboardPointer* keyboard) { keyboard_pointer_ = keyboard; }

  // The adapter's input. Between runs and while a script plays it is dropped, except Escape,
  // which ends the playing. Each returns true when the input was taken.
  // The pointer to a screen pixel (positions off the screen are the driver's to clamp).
  bool Move(int x, int y);
  // The new state of all the buttons (1 left, 2 right, 4 middle).
  bool Buttons(int bits);
  bool Key(platform::Key key);
  // One character of a paste; false once the paste is full (KeyQueue).
  bool PasteCharacter(unsigned code);
  void Paste(std::string_view text);
  // A key of the keyboard pointer (host/live/keyboard_pointer.h); true when the keys work the
  // pointer. A key held down does its work once.
  bool PointerKey(PointerCommand command, bool repeat);
  // The keyboard pointer moved to taskbar target `target` (KeyboardPointer::PointAt), to press
  // there with PointerKey; true when the keys work the pointer and the target is there.
  bool PointAt(int target);
  // Any real input, the keys and events the desktop never gets too: the idle time counts from it.
  void Touched() { idle_.Input(adapter_.Now()); }
  // Real input that reached another program at `when` (one the Run dialog started in a kiosk).
  void TouchedElsewhere(LiveClock::time_point when) { idle_.InputAt(when); }
  // The first real input while the demo plays: true when it stopped the demo, and the desktop
  // starts afresh for the visitor.
  bool StopDemo();
  // The program is to end (the window closed, a signal, the kiosk's way out).
  void Quit() { quit_ = true; }
  // The next frame paints every pixel again (the window's pixels may be gone or laid out anew).
  void PaintWhole() { whole_ = true; }

  bool running() const { return running_; }
  bool takes_input() const { return running_ && !player_; }
  bool playing() const { return player_ != nullptr; }
  bool quit() const { return quit_; }
  // The run ends to start the desktop afresh.
  bool starting_afresh() const { return afresh_; }
  int buttons() const { return buttons_; }
  const LiveStats& stats() const { return stats_; }

 private:
  // What a poll looks at to tell whether anything happened since the poll before: real changes
  // of the screen, the pointer, the keys taken.
  struct Seen {
    std::uint64_t screen_changes = 0, pointer = 0, keys_taken = 0;
    bool operator==(const Seen&) const = default;
  };

  void ResetForRun();
  bool EndsNow();
  int MsToDue(int timeout_ms) const;
  bool PlayPoll();
  void PaceThePlay();
  bool PlayEnded();
  bool TakeInput();
  bool HandOverPointer();
  Seen SeenNow();
  bool InputWaits();
  void Rest();
  bool TurnDue() const;
  void TakeTurn();
  bool PresentPending();
  void PresentNow();
  void PresentIfDue();
  bool Present();
  void SetClock();

  LiveAdapter& adapter_;
  LiveOptions options_;
  HostClock clock_;
  bool running_ = false;
  bool quit_ = false;

  PointerQueue pointer_queue_;
  KeyQueue keys_;
  int buttons_ = 0;
  int queued_x_ = -1, queued_y_ = -1;  // the position last given to the pointer queue
  KeyboardPointer* keyboard_pointer_ = nullptr;

  ScreenAtPoll screen_;
  std::uint64_t screen_changes_ = 0;
  std::uint64_t driver_calls_at_last_poll_ = 0;
  bool made_by_get_ = false;  // the last poll was made by the driver's calls, not a key poll
  bool keys_wanted_ = false;
  Seen seen_at_last_poll_, seen_at_present_;
  LastShown last_shown_;
  bool whole_ = true;
  LiveClock::time_point last_present_{}, slice_start_{};
  // The frame as colour indices: written whole before it is read, so not cleared when made.
  std::unique_ptr<std::uint8_t[]> frame_{new std::uint8_t[kFramePixels]};
  LiveStats stats_;
  InputWatch* latency_;

  std::unique_ptr<Player> player_;
  LiveClock::time_point play_started_{};
  bool stop_play_ = false;
  // For a show: the idle time, the desktop to start afresh (with the demo or not), the runs.
  IdleTimer idle_;
  bool afresh_ = false;
  std::string why_afresh_;
  bool demo_next_ = false, demo_round_ = false;
  int runs_ = 0;
};

}  // namespace host
