/*
 * Carries out mouse commands given as words by running a machine-code routine kept as hexadecimal
 * text. LoadCodeBuffer turns that text into CodeBuffer and has to run first, since CallMouseDriver
 * does nothing while the buffer is unloaded. MouseCommand finds the word's handler, which passes
 * register values to CallMouseDriver and gets the answers back through the same references. "get"
 * stores its answers in MouseButtons, MouseX and MouseY, and "coord" prints the stored position
 * without asking the driver.
 */
#include "input/mouse.h"

#include <charconv>
#include <cstddef>

#include "gfx/screen.h"
#include "platform/machine.h"

std::int16_t MouseX = 0;
std::int16_t MouseY = 0;
std::int16_t MouseButtons = 0;
std::array<std::uint8_t, 54> CodeBuffer{};

// As stored the routine calls interrupt 0x21; CallMouseDriver points byte 26 at 0x33 each time.
const std::array<std::string_view, 3> CodeText = {
    " 55,8b,ec,56,57,8b,76,0c,8b,04,8b,76,0a,8b,1c,8b,76,08,8b,0c,8b,76,06,8b",
    " 14,cd,21,8b,76,0c,89,04,8b,76,0a,89,1c,8b,76,08,89,0c,8b,76,06,89,14,5f",
    " 5e,5d,ca,08,00",
};

namespace {

constexpr std::size_t kCodeLength = 53;
constexpr std::size_t kInterruptNumberByte = 26;

// One item of CodeText: leading blanks skipped, the rest read as hexadecimal.
std::uint8_t HexItem(std::string_view item) {
  while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
  // Stays 0 when the item holds no hexadecimal digits; " 55" gives 85.
  unsigned value = 0;
  std::from_chars(item.data(), item.data() + item.size(), value, 16);
  return static_cast<std::uint8_t>(value);
}

// Two bytes are enough to tell, because the stored code does not begin with zeros.
bool CodeLoaded() { return CodeBuffer[0] != 0 || CodeBuffer[1] != 0; }

void Show(std::int16_t&, std::int16_t&, std::int16_t&, std::int16_t&) {
  std::int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  CallMouseDriver(ax, bx, cx, dx);
}

void Hide(std::int16_t&, std::int16_t&, std::int16_t&, std::int16_t&) {
  std::int16_t ax = 2, bx = 0, cx = 0, dx = 0;
  CallMouseDriver(ax, bx, cx, dx);
}

// The driver's answer lands straight in the mouse state.
void Get(std::int16_t&, std::int16_t&, std::int16_t&, std::int16_t&) {
  std::int16_t ax = 3;
  CallMouseDriver(ax, MouseButtons, MouseX, MouseY);
}

// a and b go in as cx and dx, and what the driver leaves there overwrites the caller's values.
void Position(std::int16_t& a, std::int16_t& b, std::int16_t&, std::int16_t&) {
  std::int16_t ax = 4, bx = 0;
  CallMouseDriver(ax, bx, a, b);
}

// Columns a to b first, then rows c to d.
void Area(std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d) {
  std::int16_t ax = 7, bx = 0;
  CallMouseDriver(ax, bx, a, b);
  // Both are set again because the first call wrote the returned registers into them.
  ax = 8;
  bx = 0;
  CallMouseDriver(ax, bx, c, d);
}

// "X 319 Y 239     " at row a, column b in colour c; the current colour is d afterwards.
void Coord(std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d) {
  SetColour(c);
  MoveCursor(a, b);
  PrintText("X");
  PrintText(MouseX);
  PrintText("Y");
  PrintText(MouseY);
  PrintText("    ", platform::LineEnd::kNextRow);
  SetColour(d);
}

struct Command {
  std::string_view word;
  void (*run)(std::int16_t&, std::int16_t&, std::int16_t&, std::int16_t&);
};

constexpr Command kCommands[] = {
    {"show", Show},         {"hide", Hide}, {"get", Get},
    {"position", Position}, {"area", Area}, {"coord", Coord},
};

}  // namespace

void LoadCodeBuffer() {
  std::size_t count = 0;
  for (std::string_view line : CodeText) {
    while (count < kCodeLength && !line.empty()) {
      const std::size_t comma = line.find(',');
      CodeBuffer[count++] = HexItem(line.substr(0, comma));
      // A line's last item has no comma after it, so the line is emptied to end the loop.
      line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
    }
  }
}

void CallMouseDriver(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx) {
  if (!CodeLoaded()) return;
  CodeBuffer[kInterruptNumberByte] = 0x33;
  // The bits are kept across the change of sign: -1 goes in as 65535, and 65535 comes back as -1.
  platform::MouseRegisters words{static_cast<std::uint16_t>(ax), static_cast<std::uint16_t>(bx),
                                 static_cast<std::uint16_t>(cx), static_cast<std::uint16_t>(dx)};
  platform::TheMachine().CallFarRoutine(CodeBuffer, words);
  ax = static_cast<std::int16_t>(words.ax);
  bx = static_cast<std::int16_t>(words.bx);
  cx = static_cast<std::int16_t>(words.cx);
  dx = static_cast<std::int16_t>(words.dx);
}

void MouseCommand(std::string_view command, std::int16_t& a, std::int16_t& b, std::int16_t& c,
                  std::int16_t& d) {
  // The word must match exactly, case included; an unknown one does nothing.
  for (const Command& entry : kCommands) {
    if (entry.word == command) {
      entry.run(a, b, c, d);
      return;
    }
  }
}

void MouseCommand(std::string_view command) {
  // Commands that read their arguments get zeros here, and values handed back are dropped.
  std::int16_t a = 0, b = 0, c = 0, d = 0;
  MouseCommand(command, a, b, c, d);
}
