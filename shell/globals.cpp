#include "shell/globals.h"

std::int16_t MouseX = 0;
std::int16_t MouseY = 0;
std::int16_t MouseButtons = 0;
std::int16_t ClockMode = 0;
std::string LastClockText;
std::string TypedCommand;
std::array<std::uint8_t, 54> CodeBuffer{};
SaveBuffer TileBuffer{};

void ResetGlobals() {
  MouseX = 0;
  MouseY = 0;
  MouseButtons = 0;
  ClockMode = 0;
  LastClockText.clear();
  TypedCommand.clear();
  CodeBuffer.fill(0);
  TileBuffer = SaveBuffer{};
}
