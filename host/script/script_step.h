// The steps a headless script is made of, and the limits of its language. `click` and `type` stand
// for several steps each; the host runs only the eight kinds below.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace host {

struct ClockStep {
  platform::ClockReading reading;
};
struct MoveStep {
  int x = 0, y = 0;
};
struct ButtonStep {
  int button = 0;  // 1 left, 2 right, 4 middle
  bool down = false;
};
struct KeyStep {
  platform::Key key;
};
struct WaitStep {
  long long ms = 0;
};
struct ShotStep {
  std::filesystem::path file;  // as written in the script
  bool pointer = false;
  int scale = 1;  // each screen pixel an N x N block of the picture
};

// A box of screen pixels, both corners included.
struct ScreenBox {
  int x1 = 0, y1 = 0, x2 = 639, y2 = 479;
};
struct ExpectStep {
  std::filesystem::path file;  // as written in the script
  ScreenBox box;               // the whole screen unless the line names a box
  bool pointer = false;
};

// What the Run dialog's last closing would have started from a programs table
// (host/programs/table.h): the entry `name`, or nothing when `name` is empty.
struct ExpectStartStep {
  std::filesystem::path table;  // as written in the script
  std::string name;
};

using Step = std::variant<ClockStep, MoveStep, ButtonStep, KeyStep, WaitStep, ShotStep,
                          ExpectStep, ExpectStartStep>;

// One handler for each kind of step, for std::visit over a Step.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

struct ScriptLine {
  int number = 0;  // the line of the script it came from, from 1
  Step step;
};

// What `click` and `type` stand for: a click holds the button this long and waits as long after
// the release; each typed character waits this long after its key.
constexpr long long kClickHoldMs = 20;
constexpr long long kTypeGapMs = 5;

// The longest line the language accepts, in bytes, not counting its line end.
constexpr std::size_t kMaxScriptLineBytes = 4096;
// The longest single wait, and the most virtual time a whole script may take (its waits, the
// holds of its clicks and the gaps of its typing): an hour and a day, so that no run lasts more
// than a few minutes.
constexpr long long kLongestWaitMs = 3'600'000;
constexpr long long kLongestScriptMs = 86'400'000;
// The longest script, in bytes: the steps are held until the script has been read to its end.
constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;

}  // namespace host
