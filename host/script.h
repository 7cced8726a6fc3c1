// The headless script language, parsed into a list of typed steps. `click` and `type` are
// expanded here into the steps they stand for, so the host runs only the seven kinds below.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

using Step =
    std::variant<ClockStep, MoveStep, ButtonStep, KeyStep, WaitStep, ShotStep, ExpectStep>;

struct ScriptLine {
  int number = 0;  // the line of the script it came from, from 1
  Step step;
};

// Parses the whole script. On the first bad line returns false with `error` set to
// "script line N: <what is wrong>" and `lines` unspecified. Time and memory are linear in the
// length of the text.
bool ParseScript(std::string_view text, std::vector<ScriptLine>& lines, std::string& error);

// The longest line the language accepts, in bytes, not counting its line end.
constexpr std::size_t kMaxScriptLineBytes = 4096;

}  // namespace host
