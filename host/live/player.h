// A script played on a live host before the desktop goes on live (the window's --play and
// --demo, the page's ?play=): its lines run at the polls, and the live host paces them in real
// time.
#pragma once

namespace host {

class Player {
 public:
  virtual ~Player() = default;
  // Runs the script's lines before its first wait, on the powered-on machine.
  virtual void Start() = 0;
  // One poll of the desktop: the script's lines due at it. False once the script has ended.
  virtual bool Poll() = 0;
  // How far into the script the playing should be in real time at this poll, in milliseconds:
  // its virtual time, or a recording's clock lines.
  virtual long long pace_ms() const = 0;
};

}  // namespace host
