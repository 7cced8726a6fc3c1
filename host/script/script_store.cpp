#include "host/script/script_store.h"

#include <algorithm>
#include <string>

namespace host {
namespace {

constexpr std::size_t kClickSteps = 5;

}  // namespace

void Script::Put(std::uint8_t byte) {
  const std::size_t block = size_ >> kBlockBits;
  if (block == blocks_.size()) blocks_.push_back(std::make_unique<std::uint8_t[]>(1 << kBlockBits));
  blocks_[block][size_ & ((1 << kBlockBits) - 1)] = byte;
  ++size_;
}

std::uint8_t Script::At(std::size_t i) const {
  return blocks_[i >> kBlockBits][i & ((1 << kBlockBits) - 1)];
}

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

void Script::Add(int number, const Step& step) {
  std::visit(Overloaded{
                 [&](const ClockStep& s) {
                   Begin(kClock, number);
                   const platform::ClockReading& r = s.reading;
                   for (int field : {r.hour, r.minute, r.second, r.hundredths, r.month, r.day})
                     Put(static_cast<std::uint8_t>(field));
                   PutNumber(static_cast<std::uint64_t>(r.year));
                 },
                 [&](const MoveStep& s) {
                   Begin(kMove, number);
                   PutSigned(s.x);
                   PutSigned(s.y);
                 },
                 [&](const ButtonStep& s) {
                   Begin(kButton, number);
                   Put(static_cast<std::uint8_t>(s.button << 1 | (s.down ? 1 : 0)));
                 },
                 [&](const KeyStep& s) {
                   Begin(kKey, number);
                   Put(s.key.code);
                   Put(s.key.scan);
                 },
                 [&](const WaitStep& s) {
                   Begin(kWait, number);
                   PutNumber(static_cast<std::uint64_t>(s.ms));
                 },
                 [&](const ShotStep& s) {
                   Begin(kShot, number);
                   Put(static_cast<std::uint8_t>((s.pointer ? 1 : 0) | (s.scale - 1) << 1));
                   PutText(s.file.string());
                 },
                 [&](const ExpectStep& s) {
                   Begin(kExpect, number);
                   const ScreenBox whole;
                   const bool boxed = s.box.x1 != whole.x1 || s.box.y1 != whole.y1 ||
                                      s.box.x2 != whole.x2 || s.box.y2 != whole.y2;
                   Put(static_cast<std::uint8_t>((s.pointer ? 1 : 0) | (boxed ? 2 : 0)));
                   PutText(s.file.string());
                   if (boxed) {
                     for (int corner : {s.box.x1, s.box.y1, s.box.x2, s.box.y2}) PutNumber(corner);
                   }
                 },
                 [&](const ExpectStartStep& s) {
                   Begin(kExpectStart, number);
                   PutText(s.table.string());
                   PutText(s.name);
                 },
             },
             step);
}

void Script::AddClick(int number, int x, int y) {
  Begin(kClick, number);
  PutSigned(x);
  PutSigned(y);
}

void Script::AddType(int number, std::string_view text) {
  if (text.empty()) return;
  Begin(kType, number);
  PutText(text);
}

bool Script::Next(Cursor& cursor, ScriptLine& line) const {
  if (cursor.at >= size_) return false;
  std::size_t i = cursor.at;
  const auto kind = static_cast<Kind>(At(i++));
  line.number = cursor.number + static_cast<int>(NumberAt(i));
  std::size_t parts = 1;  // the steps this record stands for
  switch (kind) {
    case kClock: {
      platform::ClockReading r;
      for (int* field : {&r.hour, &r.minute, &r.second, &r.hundredths, &r.month, &r.day})
        *field = At(i++);
      r.year = static_cast<int>(NumberAt(i));
      line.step = ClockStep{r};
      break;
    }
    case kMove: {
      const int x = static_cast<int>(SignedAt(i));
      line.step = MoveStep{x, static_cast<int>(SignedAt(i))};
      break;
    }
    case kButton: {
      const std::uint8_t packed = At(i++);
      line.step = ButtonStep{packed >> 1, (packed & 1) != 0};
      break;
    }
    case kKey: {
      const std::uint8_t code = At(i++);
      line.step = KeyStep{platform::Key{code, At(i++)}};
      break;
    }
    case kWait:
      line.step = WaitStep{static_cast<long long>(NumberAt(i))};
      break;
    case kShot: {
      const std::uint8_t flags = At(i++);
      std::string file(NumberAt(i), '\0');
      for (char& c : file) c = static_cast<char>(At(i++));
      line.step = ShotStep{std::filesystem::path(std::move(file)), (flags & 1) != 0, (flags >> 1) + 1};
      break;
    }
    case kExpect: {
      const std::uint8_t flags = At(i++);
      ExpectStep expect;
      expect.pointer = (flags & 1) != 0;
      std::string file(NumberAt(i), '\0');
      for (char& c : file) c = static_cast<char>(At(i++));
      expect.file = std::filesystem::path(std::move(file));
      if (flags & 2) {
        for (int* corner : {&expect.box.x1, &expect.box.y1, &expect.box.x2, &expect.box.y2})
          *corner = static_cast<int>(NumberAt(i));
      }
      line.step = std::move(expect);
      break;
    }
    case kExpectStart: {
      ExpectStartStep expect;
      std::string table(NumberAt(i), '\0');
      for (char& c : table) c = static_cast<char>(At(i++));
      expect.table = std::filesystem::path(std::move(table));
      expect.name.resize(NumberAt(i));
      for (char& c : expect.name) c = static_cast<char>(At(i++));
      line.step = std::move(expect);
      break;
    }
    case kClick: {
      // move, press, hold, release, wait
      const int x = static_cast<int>(SignedAt(i));
      const int y = static_cast<int>(SignedAt(i));
      parts = kClickSteps;
      const std::size_t p = cursor.part;
      if (p == 0) line.step = MoveStep{x, y};
      if (p == 1 || p == 3) line.step = ButtonStep{1, p == 1};
      if (p == 2 || p == 4) line.step = WaitStep{kClickHoldMs};
      break;
    }
    case kType: {
      // each character's key, then its gap
      const std::size_t length = NumberAt(i);
      parts = 2 * length;
      if (cursor.part % 2 == 0) {
        line.step = KeyStep{platform::Key{At(i + cursor.part / 2), 0}};
      } else {
        line.step = WaitStep{kTypeGapMs};
      }
      i += length;
      break;
    }
  }
  if (++cursor.part < parts) return true;
  cursor.at = i;
  cursor.number = line.number;
  cursor.part = 0;
  return true;
}

}  // namespace host
