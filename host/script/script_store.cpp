/*
 * Packs script lines into a byte stream and unpacks them again one step at a time. The adding side
 * writes a record header through Begin and then the values, and all of it goes through Put, which
 * alone grows the storage. Next goes the other way: it reads the header, and StepAt hands the rest
 * to the decoder for that kind. Records carry no total length, so each decoder must read exactly
 * what its encoder wrote, in the same order, or every later record is misread.
 */
#include "host/script/script_store.h"

#include <algorithm>
#include <string>

namespace host {
namespace {

// Must match the parts ClickAt handles, 0 to 4; Next moves to the following record after this
// many.
constexpr std::size_t kClickSteps = 5;

}  // namespace

// A block is added only when the size reaches a multiple of 65536, so byte 65541 lands in block 1
// at offset 5 and earlier bytes stay where they are.
void Script::Put(std::uint8_t byte) {
  const std::size_t block = size_ >> kBlockBits;
  if (block == blocks_.size()) blocks_.push_back(std::make_unique<std::uint8_t[]>(1 << kBlockBits));
  blocks_[block][size_ & ((1 << kBlockBits) - 1)] = byte;
  ++size_;
}

std::uint8_t Script::At(std::size_t i) const {
  return blocks_[i >> kBlockBits][i & ((1 << kBlockBits) - 1)];
}

// Blocks are copied whole, unused tail included. The last line number goes along so that lines
// added to the copy still get the right distance.
Script Script::Copy() const {
  Script copy;
  for (const auto& block : blocks_) {
    copy.blocks_.push_back(std::make_unique<std::uint8_t[]>(1 << kBlockBits));
    std::copy(block.get(), block.get() + (1 << kBlockBits), copy.blocks_.back().get());
  }
  copy.size_ = size_;
  copy.last_number_ = last_number_;
  return copy;
}

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
void Script::PutNumber(std::uint64_t value) {
  while (value >= 0x80) {
    Put(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  Put(static_cast<std::uint8_t>(value));
}

std::uint64_t Script::NumberAt(std::size_t& i) const {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = At(i++);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

// Small numbers of either sign in one byte: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
void Script::PutSigned(long long value) {
  // Adding 1 before negating keeps the smallest long long from overflowing. Here -3 becomes 2 << 1
  // | 1 = 5, and SignedAt turns 5 back into -2 - 1.
  PutNumber(value < 0 ? (static_cast<std::uint64_t>(-(value + 1)) << 1) | 1
                      : static_cast<std::uint64_t>(value) << 1);
}

long long Script::SignedAt(std::size_t& i) const {
  const std::uint64_t raw = NumberAt(i);
  return raw & 1 ? -static_cast<long long>(raw >> 1) - 1 : static_cast<long long>(raw >> 1);
}

void Script::PutText(std::string_view text) {
  PutNumber(text.size());
  for (char c : text) Put(static_cast<std::uint8_t>(c));
}

void Script::Begin(Kind kind, int number) {
  Put(kind);
  PutNumber(static_cast<std::uint64_t>(number - last_number_));
  last_number_ = number;
}

void Script::Encode(int number, const ClockStep& s) {
  Begin(kClock, number);
  const platform::ClockReading& r = s.reading;
  // These fields must each fit in a byte; the year does not, so it follows as a variable-length
  // number.
  for (int field : {r.hour, r.minute, r.second, r.hundredths, r.month, r.day})
    Put(static_cast<std::uint8_t>(field));
  PutNumber(static_cast<std::uint64_t>(r.year));
}

void Script::Encode(int number, const MoveStep& s) {
  Begin(kMove, number);
  PutSigned(s.x);
  PutSigned(s.y);
}

void Script::Encode(int number, const ButtonStep& s) {
  Begin(kButton, number);
  // The lowest bit is the press, the button sits above it: left pressed is 3, middle released is
  // 8.
  Put(static_cast<std::uint8_t>(s.button << 1 | (s.down ? 1 : 0)));
}

void Script::Encode(int number, const KeyStep& s) {
  Begin(kKey, number);
  Put(s.key.code);
  Put(s.key.scan);
}

void Script::Encode(int number, const WaitStep& s) {
  Begin(kWait, number);
  PutNumber(static_cast<std::uint64_t>(s.ms));
}

void Script::Encode(int number, const ShotStep& s) {
  Begin(kShot, number);
  // Scale 3 with the pointer gives 2 << 1 | 1 = 5. Seven bits are left for the scale, so it must
  // lie in 1 to 128.
  Put(static_cast<std::uint8_t>((s.pointer ? 1 : 0) | (s.scale - 1) << 1));
  PutText(s.file.string());
}

void Script::Encode(int number, const ExpectStep& s) {
  Begin(kExpect, number);
  const ScreenBox whole;
  // A box equal to the default is not stored; ExpectAt then leaves the default box in place.
  const bool boxed = s.box.x1 != whole.x1 || s.box.y1 != whole.y1 || s.box.x2 != whole.x2 ||
                     s.box.y2 != whole.y2;
  Put(static_cast<std::uint8_t>((s.pointer ? 1 : 0) | (boxed ? 2 : 0)));
  PutText(s.file.string());
  if (boxed) {
    for (int corner : {s.box.x1, s.box.y1, s.box.x2, s.box.y2}) PutNumber(corner);
  }
}

void Script::Encode(int number, const ExpectStartStep& s) {
  Begin(kExpectStart, number);
  PutText(s.table.string());
  PutText(s.name);
}

void Script::Add(int number, const Step& step) {
  std::visit([&](const auto& s) { Encode(number, s); }, step);
}

void Script::AddClick(int number, int x, int y) {
  Begin(kClick, number);
  PutSigned(x);
  PutSigned(y);
}

void Script::AddType(int number, std::string_view text) {
  // An empty text would have no steps, yet Next hands out one step for any record it meets.
  if (text.empty()) return;
  Begin(kType, number);
  PutText(text);
}

std::string Script::TextAt(std::size_t& i) const {
  std::string text(NumberAt(i), '\0');
  for (char& c : text) c = static_cast<char>(At(i++));
  return text;
}

void Script::ClockAt(std::size_t& i, Step& step) const {
  platform::ClockReading r;
  for (int* field : {&r.hour, &r.minute, &r.second, &r.hundredths, &r.month, &r.day})
    *field = At(i++);
  r.year = static_cast<int>(NumberAt(i));
  step = ClockStep{r};
}

void Script::ShotAt(std::size_t& i, Step& step) const {
  const std::uint8_t flags = At(i++);
  step = ShotStep{std::filesystem::path(TextAt(i)), (flags & 1) != 0, (flags >> 1) + 1};
}

void Script::ExpectAt(std::size_t& i, Step& step) const {
  const std::uint8_t flags = At(i++);
  ExpectStep expect;
  expect.pointer = (flags & 1) != 0;
  expect.file = std::filesystem::path(TextAt(i));
  if (flags & 2) {
    for (int* corner : {&expect.box.x1, &expect.box.y1, &expect.box.x2, &expect.box.y2})
      *corner = static_cast<int>(NumberAt(i));
  }
  step = std::move(expect);
}

void Script::ExpectStartAt(std::size_t& i, Step& step) const {
  ExpectStartStep expect;
  expect.table = std::filesystem::path(TextAt(i));
  expect.name = TextAt(i);
  step = std::move(expect);
}

// A click's `part`: move, press, hold, release, wait.
std::size_t Script::ClickAt(std::size_t& i, std::size_t part, Step& step) const {
  // Both coordinates are read for every part, so that the position ends up past the record
  // whichever step is wanted.
  const int x = static_cast<int>(SignedAt(i));
  const int y = static_cast<int>(SignedAt(i));
  if (part == 0) step = MoveStep{x, y};
  if (part == 1 || part == 3) step = ButtonStep{1, part == 1};
  if (part == 2 || part == 4) step = WaitStep{kClickHoldMs};
  return kClickSteps;
}

// A typed text's `part`: each character's key, then its gap.
std::size_t Script::TypeAt(std::size_t& i, std::size_t part, Step& step) const {
  const std::size_t length = NumberAt(i);
  if (part % 2 == 0) {
    step = KeyStep{platform::Key{At(i + part / 2), 0}};
  } else {
    step = WaitStep{kTypeGapMs};
  }
  i += length;
  return 2 * length;
}

std::size_t Script::StepAt(Kind kind, std::size_t& i, std::size_t part, Step& step) const {
  switch (kind) {
    case kClock: ClockAt(i, step); break;
    case kMove: {
      const int x = static_cast<int>(SignedAt(i));
      step = MoveStep{x, static_cast<int>(SignedAt(i))};
      break;
    }
    case kButton: {
      const std::uint8_t packed = At(i++);
      step = ButtonStep{packed >> 1, (packed & 1) != 0};
      break;
    }
    case kKey: {
      const std::uint8_t code = At(i++);
      step = KeyStep{platform::Key{code, At(i++)}};
      break;
    }
    case kWait: step = WaitStep{static_cast<long long>(NumberAt(i))}; break;
    case kShot: ShotAt(i, step); break;
    case kExpect: ExpectAt(i, step); break;
    case kExpectStart: ExpectStartAt(i, step); break;
    case kClick: return ClickAt(i, part, step);
    case kType: return TypeAt(i, part, step);
  }
  return 1;
}

// A click or type record is decoded afresh for each of its parts. The cursor's position and line
// number therefore stay at the record's start until its last part is out; moving the number
// earlier would add the distance again each time.
bool Script::Next(Cursor& cursor, ScriptLine& line) const {
  if (cursor.at >= size_) return false;
  std::size_t i = cursor.at;
  const auto kind = static_cast<Kind>(At(i++));
  line.number = cursor.number + static_cast<int>(NumberAt(i));
  const std::size_t parts = StepAt(kind, i, cursor.part, line.step);
  if (++cursor.part < parts) return true;
  cursor.at = i;
  cursor.number = line.number;
  cursor.part = 0;
  return true;
}

}  // namespace host
