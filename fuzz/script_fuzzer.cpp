// The headless script reader on arbitrary text, fed whole, a byte at a time (so that every split
// of the text between two pieces is seen) and in pieces of lengths drawn from the text: every
// way gives the same steps or the same refusal. A script is accepted only when no line is longer
// than the limit or holds a byte that is not text; a refusal names a line that exists, no later
// than the first such line; accepted steps keep their lines' numbers in order and their values
// in range, and their waits add up to no more than the limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/script/script.h"

namespace {

struct Shape {
  int lines = 0;           // lines in the text, a last one without its line end included
  int first_bad_line = 0;  // the first line too long or not text, 0 for none
};

bool IsText(unsigned char byte) { return byte == '\t' || (byte >= 32 && byte != 127); }

// A recording (its first line begins with the mark) may have been cut off as it was written: its
// last line, without its line end, is not read, and only a length past the limit (seen before
// the end arrives) makes it bad.
Shape ShapeOf(std::string_view text) {
  Shape shape;
  bool recording = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++shape.lines;
    bool bad;
    if (recording && end == std::string_view::npos) {
      bad = line.size() > host::kMaxScriptLineBytes + 1;
    } else {
      if (shape.lines == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (shape.lines == 1) recording = line.starts_with(host::kRecordingMark);
      bad = line.size() > host::kMaxScriptLineBytes;
      for (char c : line) bad = bad || !IsText(static_cast<unsigned char>(c));
    }
    if (bad && shape.first_bad_line == 0) shape.first_bad_line = shape.lines;
  }
  return shape;
}

// The line number of "script line N: ...", or 0 when the error does not begin that way.
int ErrorLine(const std::string& error) {
  constexpr std::string_view kHead = "script line ";
  if (error.rfind(kHead, 0) != 0) return 0;
  long long number = 0;
  std::size_t i = kHead.size();
  for (; i < error.size() && error[i] >= '0' && error[i] <= '9' && number < (1LL << 40); ++i)
    number = number * 10 + (error[i] - '0');
  if (i == kHead.size() || error.compare(i, 2, ": ") != 0 || i + 2 == error.size()) return 0;
  return static_cast<int>(number);
}

// One step as text, to compare the steps of two readings.
std::string Describe(const host::ScriptLine& line) {
  std::string text = std::to_string(line.number) + ":" + std::to_string(line.step.index()) + ":";
  std::visit(
      [&text](const auto& step) {
        using T = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<T, host::ClockStep>) {
          const platform::ClockReading& r = step.reading;
          for (int field : {r.year, r.month, r.day, r.hour, r.minute, r.second, r.hundredths})
            text += std::to_string(field) + ",";
        } else if constexpr (std::is_same_v<T, host::MoveStep>) {
          text += std::to_string(step.x) + "," + std::to_string(step.y);
        } else if constexpr (std::is_same_v<T, host::ButtonStep>) {
          text += std::to_string(step.button) + (step.down ? "v" : "^");
        } else if constexpr (std::is_same_v<T, host::KeyStep>) {
          text += std::to_string(step.key.code) + "," + std::to_string(step.key.scan);
        } else if constexpr (std::is_same_v<T, host::WaitStep>) {
          text += std::to_string(step.ms);
        } else if constexpr (std::is_same_v<T, host::ShotStep>) {
          text += step.file.native() + (step.pointer ? "+" : "");
        } else if constexpr (std::is_same_v<T, host::ExpectStartStep>) {
          text += step.table.native() + "=" + step.name;
        } else {
          static_assert(std::is_same_v<T, host::ExpectStep>, "a step the fuzzer cannot describe");
          text += step.file.native() + (step.pointer ? "+" : "");
          for (int corner : {step.box.x1, step.box.y1, step.box.x2, step.box.y2})
            text += "," + std::to_string(corner);
        }
      },
      line.step);
  return text;
}

struct Reading {
  bool accepted = false;
  std::string error;
  std::vector<std::string> steps;
  bool operator==(const Reading&) const = default;
};

// Feeds the text in pieces of the lengths `next_length` gives, then reads the steps back.
template <class Lengths>
Reading Read(std::string_view text, Lengths next_length) {
  host::ScriptReader reader;
  bool fed = true;
  while (fed && !text.empty()) {
    const std::size_t length = std::min(text.size(), next_length());
    fed = reader.Feed(text.substr(0, length));
    text.remove_prefix(length);
  }
  Reading reading;
  reading.accepted = fed && reader.Finish();
  reading.error = reader.error();
  if (reading.accepted) {
    host::Script::Cursor cursor;
    for (host::ScriptLine line; reader.script().Next(cursor, line);)
      reading.steps.push_back(Describe(line));
  }
  return reading;
}

void CheckStep(const host::Step& step) {
  if (const auto* move = std::get_if<host::MoveStep>(&step)) {
    fuzz::Require(move->x >= -32768 && move->x <= 32767 && move->y >= -32768 && move->y <= 32767,
                  "a move outside the driver's 16-bit positions");
  } else if (const auto* button = std::get_if<host::ButtonStep>(&step)) {
    fuzz::Require(button->button == 1 || button->button == 2 || button->button == 4,
                  "a button other than left, right or middle");
  } else if (const auto* wait = std::get_if<host::WaitStep>(&step)) {
    fuzz::Require(wait->ms >= 0 && wait->ms <= host::kLongestWaitMs, "a wait out of range");
  } else if (const auto* clock = std::get_if<host::ClockStep>(&step)) {
    const platform::ClockReading& r = clock->reading;
    fuzz::Require(r.hour <= 23 && r.minute <= 59 && r.second <= 59 && r.hundredths <= 99 &&
                      r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31,
                  "a clock reading that is not a time and date");
  } else if (const auto* shot = std::get_if<host::ShotStep>(&step)) {
    fuzz::Require(!shot->file.empty(), "a shot without a file name");
  } else if (const auto* expect = std::get_if<host::ExpectStep>(&step)) {
    const host::ScreenBox& b = expect->box;
    fuzz::Require(!expect->file.empty() && b.x1 >= 0 && b.x1 <= b.x2 && b.x2 <= 639 &&
                      b.y1 >= 0 && b.y1 <= b.y2 && b.y2 <= 479,
                  "an expect without a file or with a box off the screen");
  } else if (const auto* start = std::get_if<host::ExpectStartStep>(&step)) {
    fuzz::Require(!start->table.empty() && start->name.size() <= 36 &&
                      (start->name.empty() ||
                       (start->name.front() != ' ' && start->name.back() != ' ')),
                  "an expect-start without a table, or with a name the Run field cannot hold");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Shape shape = ShapeOf(text);
  std::vector<host::ScriptLine> lines;
  std::string error;
  const bool accepted = host::ParseScript(text, lines, error);

  const Reading whole = Read(text, [size] { return size; });
  fuzz::Require(whole.accepted == accepted && whole.error == error,
                "reading the same text twice gave different answers");
  fuzz::Require(Read(text, [] { return std::size_t{1}; }) == whole,
                "read a byte at a time, the text gave another answer");
  std::uint32_t state = 2166136261u;
  for (std::uint8_t byte : std::string_view(text.substr(0, 64))) state = (state ^ byte) * 16777619u;
  const auto drawn = [&state] {
    state = state * 1103515245u + 12345u;
    return std::size_t{1} + (state >> 16) % 200;
  };
  fuzz::Require(Read(text, drawn) == whole, "read in pieces, the text gave another answer");

  if (!accepted) {
    const int line = ErrorLine(error);
    fuzz::Require(line >= 1 && line <= shape.lines,
                  "a refusal that names no line of the text: " + error);
    fuzz::Require(shape.first_bad_line == 0 || line <= shape.first_bad_line,
                  "the refusal names a line after the first one that is not text: " + error);
    return 0;
  }
  fuzz::Require(shape.first_bad_line == 0, "accepted a line that is too long or not text");
  fuzz::Require(whole.steps.size() == lines.size(), "the reader and the parser gave other steps");
  int previous = 1;
  long long ms = 0;
  for (const host::ScriptLine& line : lines) {
    fuzz::Require(line.number >= previous && line.number <= shape.lines,
                  "steps out of the order of their lines");
    previous = line.number;
    CheckStep(line.step);
    if (const auto* wait = std::get_if<host::WaitStep>(&line.step)) ms += wait->ms;
  }
  fuzz::Require(ms <= host::kLongestScriptMs, "the waits add up to more than the limit");
  return 0;
}
