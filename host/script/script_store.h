// The steps of a script, held compactly until they run: a few bytes a line, never more than the
// line's own text, so that a script needs about its own size in memory however long it is.
//
// Each line is one record: a kind byte, the distance from the previous record's line number, and
// the line's values, numbers as variable-length integers. A `click` and a `type` line are one
// record each, expanded into their steps as they are read back. To add a kind of step: a Kind, an
// encoding in Add, and its decoding in Next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/script_step.h"

namespace host {

class Script {
 public:
  // Where reading has got to: the next record and, inside a click or a type, the next step of it.
  struct Cursor {
    std::size_t at = 0;
    int number = 0;  // the line number of the record before `at`
    std::size_t part = 0;
  };

  // Lines are added in the order of their numbers.
  void Add(int number, const Step& step);
  void AddClick(int number, int x, int y);
  void AddType(int number, std::string_view text);

  // The step at `cursor`, moving the cursor past it; false at the end.
  bool Next(Cursor& cursor, ScriptLine& line) const;
  std::size_t bytes() const { return size_; }
  // A copy of the steps, for a script played again and again (the window's demo).
  Script Copy() const;

 private:
  enum Kind : std::uint8_t { kClock, kMove, kButton, kKey, kWait, kShot, kExpect, kClick, kType,
                             kExpectStart };
  static constexpr std::size_t kBlockBits = 16;  // held in blocks, so growing never copies

  void Begin(Kind kind, int number);
  void Encode(int number, const ClockStep& s);
  void Encode(int number, const MoveStep& s);
  void Encode(int number, const ButtonStep& s);
  void Encode(int number, const KeyStep& s);
  void Encode(int number, const WaitStep& s);
  void Encode(int number, const ShotStep& s);
  void Encode(int number, const ExpectStep& s);
  void Encode(int number, const ExpectStartStep& s);
  std::size_t StepAt(Kind kind, std::size_t& i, std::size_t part, Step& step) const;
  std::string TextAt(std::size_t& i) const;
  void ClockAt(std::size_t& i, Step& step) const;
  void ShotAt(std::size_t& i, Step& step) const;
  void ExpectAt(std::size_t& i, Step& step) const;
  void ExpectStartAt(std::size_t& i, Step& step) const;
  std::size_t ClickAt(std::size_t& i, std::size_t part, Step& step) const;
  std::size_t TypeAt(std::size_t& i, std::size_t part, Step& step) const;
  void Put(std::uint8_t byte);
  void PutNumber(std::uint64_t value);
  void PutSigned(long long value);
  void PutText(std::string_view text);
  std::uint8_t At(std::size_t i) const;
  std::uint64_t NumberAt(std::size_t& i) const;
  long long SignedAt(std::size_t& i) const;

  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::size_t size_ = 0;
  int last_number_ = 0;
};

}  // namespace host
