// The headless host: input from a script, time from a virtual clock, the screen to PNG files.
//
// Timing, poll by poll:
//   before start   the lines before the first `wait` or `shot` run (Start)
//   each poll      pending lines run in order up to the next `wait` that has not yet elapsed;
//                  with no lines left the poll asks the run to end
//   after it       virtual time advances by 1 ms and the machine clock follows
// A `wait MS` begun at virtual time t has elapsed at the first poll at which time >= t + MS.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

#include "host/script.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace host {

class HeadlessHost : public platform::HostPort {
 public:
  // Shot files named by relative paths are written under `shot_base`; a shot that cannot be
  // written is reported on `err`.
  HeadlessHost(std::vector<ScriptLine> lines, std::filesystem::path shot_base, std::ostream& err);

  // Sets the virtual clock to its start and runs the lines before the first `wait` or `shot`.
  // Call it on the powered-on machine, before the system starts.
  void Start();

  bool Poll() override;

  long long virtual_ms() const { return now_ms_; }
  // True once a shot could not be written: the run ends and its status is 2.
  bool shot_failed() const { return shot_failed_; }

 private:
  bool RunPending();
  bool RunLine(const ScriptLine& line);
  bool Shoot(const ShotStep& shot);
  void SetClock();

  std::vector<ScriptLine> lines_;
  std::size_t next_ = 0;
  std::filesystem::path shot_base_;
  std::ostream& err_;

  long long now_ms_ = 0;
  bool waiting_ = false;
  long long wait_start_ms_ = 0, wait_ms_ = 0;
  platform::ClockReading clock_start_;
  long long clock_set_at_ms_ = 0;
  int buttons_ = 0;
  bool ended_ = false;
  bool shot_failed_ = false;
};

// Parses and runs a whole script: 0 when the script ran out or the system shut down, 1 after the
// error report, 2 for a bad script line (nothing is run) or a shot that could not be written.
// Messages go to `err`, each as one line beginning "desk16: ".
int RunHeadlessScript(std::string_view script_text, std::ostream& err,
                      const std::filesystem::path& shot_base);

}  // namespace host
