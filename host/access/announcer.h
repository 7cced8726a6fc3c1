// What a sighted person would notice on the screen, as a short ordered stream of announcements,
// made from the text the desktop draws (host/access/screen_text.h). A host calls Settle at every poll:
// what the desktop drew since the last one is then whole. The stream, one announcement a poll at
// most of each kind:
//   start-up        "Desk16 desktop." "Taskbar: Run, Programs, Control Panel, Shutdown."
//                   "Clock: 12:00 PM."
//   a window        its title, then its other texts in reading order: "Run. Type The Name ... ."
//   the Run field   "Text field, empty." when its caret first shows; each character typed, a
//                   mark by its name ("n", "dot", "space"), the word a space ends ("my"), and
//                   each one erased ("Erased n."); several at once (a paste) as the field's text
//   a window goes   "Control Panel closed."; the Run dialog says what became of its name:
//                   "Run closed, name kept: edit dot com." (Enter, a click), "Run closed, name
//                   dropped." (Escape), "Run closed, nothing typed."
//   the end         "Desk16 shut down." when the host says Shutdown ended the run
//   the clock       "Clock: 01-01-2000." when it switches between the time and the date; the
//                   minute ticking by is not news (ClockText reads it on request)
//   the report      "File not found. Hit any key to return to system."
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/access/screen_text.h"

namespace host {

class Announcer {
 public:
  using Say = std::function<void(const std::string&)>;
  // Watches the machine's video from now on (until destroyed), saying each announcement to `say`.
  explicit Announcer(Say say);
  ~Announcer();
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  void Settle();
  // "Clock: 1:07 PM." as the clock stands now, or "" before it shows.
  std::string ClockText() const;
  // The taskbar's button labels as they stand, left to right.
  std::vector<std::string> TaskbarButtons() const;
  // What a keyboard can point at: the taskbar's buttons left to right, then the clock, each with
  // the box of its text on the screen.
  struct Target {
    std::string name;  // "Run", or the clock's text
    platform::ScreenBox box;
    bool clock = false;
  };
  std::vector<Target> TaskbarTargets() const;
  // Calls `closed` each time the window holding the Run field closes, with the name the field
  // kept ("" after Escape, or when nothing was typed), after its announcement: the hosts' sign
  // that the dialog is done with the name.
  void WhenRunCloses(std::function<void(const std::string& kept)> closed) {
    run_closed_ = std::move(closed);
  }
  // Says an announcement of the host's own (a key's answer, why the desktop starts again) into
  // the stream.
  void Tell(const std::string& said) { say_(said); }
  // The desktop ended itself by Shutdown.
  void ShutDown();

 private:
  void Windows(const std::vector<ScreenLabel>& now);
  void Field();
  void Clock();
  std::string FieldClosed() const;

  Say say_;
  std::function<void(const std::string&)> run_closed_;
  ScreenText screen_;
  bool started_ = false;
  bool reported_ = false;
  std::map<std::string, int> titles_;  // shadowed labels shown at the last settle, by text
  std::map<std::string, int> labels_;  // every label shown at the last settle, by text
  std::string clock_;
  bool field_open_ = false;
  int field_row_ = 0, field_column_ = 0;
  std::string field_text_;
};

}  // namespace host
