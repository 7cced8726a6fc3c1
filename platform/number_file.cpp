#include "platform/number_file.h"

#include <utility>

#include "platform/machine.h"

namespace platform {
namespace {

constexpr char kCtrlZ = '\x1A';

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the text as a hexadecimal number after "&H". The value is what the text says, so anything
// above 32767 is out of range; the sum stops growing once it is, so long texts cannot overflow.
bool HexValue(std::string_view digits, std::int16_t& value) {
  long sum = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) break;
    if (sum <= 32767) sum = sum * 16 + digit;
  }
  if (sum > 32767) return false;
  value = static_cast<std::int16_t>(sum);
  return true;
}

// A decimal number taken apart exactly: its significant digits (no leading or trailing zeros)
// and the power of ten that scales them, so that 0.0250 is digits "25" and scale -3.
struct Decimal {
  bool negative = false;
  std::string digits;
  long long scale = 0;
};

// An exponent's digits, held at a bound far beyond any that matters so that they cannot overflow.
long long ExponentValue(std::string_view text, std::size_t& pos) {
  constexpr long long kBound = 1'000'000'000'000LL;
  long long exponent = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    if (exponent < kBound) exponent = exponent * 10 + (text[pos] - '0');
    ++pos;
  }
  return exponent;
}

// Reads "E" or "D" (either case), an optional sign and at least one digit; without a digit there
// is no exponent and the letter belongs to the text after the number.
long long ReadExponent(std::string_view text, std::size_t pos) {
  if (pos >= text.size() ||
      (text[pos] != 'E' && text[pos] != 'e' && text[pos] != 'D' && text[pos] != 'd'))
    return 0;
  ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos >= text.size() || !IsDigit(text[pos])) return 0;
  const long long exponent = ExponentValue(text, pos);
  return negative ? -exponent : exponent;
}

// Parses sign, digits, fraction and exponent. Returns false when the text does not begin with a
// number (no digit before or after the point).
bool ParseDecimal(std::string_view text, Decimal& number) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
    number.negative = text[pos++] == '-';
  std::string all;
  long long fraction_length = 0;
  while (pos < text.size() && IsDigit(text[pos])) all += text[pos++];
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) {
      all += text[pos++];
      ++fraction_length;
    }
  }
  if (all.empty()) return false;
  number.scale = ReadExponent(text, pos) - fraction_length;
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return true;  // zero
  const std::size_t last = all.find_last_not_of('0');
  number.digits = all.substr(first, last - first + 1);
  number.scale += static_cast<long long>(all.size() - 1 - last);
  return true;
}

// The magnitude rounded to an integer, half to even, or -1 when it is above 32768 (the largest
// magnitude that can still be in range). Works on the digits, never on a binary fraction.
long RoundedMagnitude(const Decimal& number) {
  if (number.digits.empty()) return 0;
  const long long length = static_cast<long long>(number.digits.size());
  const long long whole_length = length + number.scale;  // digits before the point
  if (whole_length > 5) return -1;
  if (whole_length < 0) return 0;  // below 0.1
  long whole = 0;
  for (long long i = 0; i < whole_length; ++i)
    whole = whole * 10 + (i < length ? number.digits[i] - '0' : 0);
  if (whole_length < length) {
    const char first = number.digits[whole_length];
    // Trailing zeros are gone, so a 5 with nothing after it is exactly one half.
    const bool exact_half = first == '5' && whole_length + 1 == length;
    if (first > '5' || (first == '5' && !exact_half) || (exact_half && whole % 2 == 1)) ++whole;
  }
  return whole > 32768 ? -1 : whole;
}

// An item of a sign and at most four digits, ended by a separator or the end of the text, is
// the whole of what icon files hold: its value is the number as written, with nothing to round
// and nothing out of range. True when the item at `pos` is one; `pos` is then past it.
bool ShortInteger(std::string_view text, std::size_t& pos, std::int16_t& value) {
  std::size_t at = pos;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  int number = 0;
  const std::size_t first_digit = at;
  for (; at < text.size() && IsDigit(text[at]) && at - first_digit < 4; ++at)
    number = number * 10 + (text[at] - '0');
  if (at == first_digit || (at < text.size() && !IsSeparator(text[at]))) return false;
  value = static_cast<std::int16_t>(negative ? -number : number);
  pos = at;
  return true;
}

}  // namespace

bool ItemValue(std::string_view item, std::int16_t& value) {
  value = 0;
  if (item.size() >= 2 && item[0] == '&' && (item[1] == 'H' || item[1] == 'h'))
    return HexValue(item.substr(2), value);
  Decimal number;
  if (!ParseDecimal(item, number)) return true;
  const long magnitude = RoundedMagnitude(number);
  if (magnitude < 0 || (magnitude == 32768 && !number.negative)) return false;
  value = static_cast<std::int16_t>(number.negative ? -magnitude : magnitude);
  return true;
}

NumberText::NumberText(std::string contents) : data_(std::move(contents)) {
  const std::size_t end = data_.find(kCtrlZ);
  if (end != std::string::npos) data_.resize(end);
}

NumberReader::NumberReader(std::string name, std::string contents)
    : NumberReader(std::move(name), std::make_shared<NumberText>(std::move(contents))) {}

NumberReader::NumberReader(std::string name, std::shared_ptr<NumberText> text)
    : name_(std::move(name)), text_(std::move(text)) {}

bool NumberReader::at_end() const {
  return text_ == nullptr || text_->data_.find_first_not_of(' ', pos_) == std::string::npos;
}

// An item some reader of the same text has read already is its recorded value; the next one
// is taken apart and recorded. A failure is never recorded: it is met again, the same, by the
// next reader that gets as far.
std::int16_t NumberReader::Next() {
  if (text_ == nullptr) Fail("Input past end of file", name_);
  NumberText& text = *text_;
  if (index_ < text.values_.size()) {
    pos_ = text.ends_[index_];
    return text.values_[index_++];
  }
  const std::int16_t value = Parse();
  if (index_ == text.values_.size() && text.data_.size() <= NumberText::kLargestRecorded) {
    text.values_.push_back(value);
    text.ends_.push_back(static_cast<std::uint32_t>(pos_));
  }
  ++index_;
  return value;
}

// The text and the place are worked on as locals, so that the compiler need not reload them
// after each character it looks at.
std::int16_t NumberReader::Parse() {
  const std::string_view text = text_->text();
  std::size_t pos = pos_;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos >= text.size()) Fail("Input past end of file", name_);
  std::int16_t value = 0;
  bool in_range = true;
  if (!ShortInteger(text, pos, value)) {
    // Tabs and line feeds inside the item are dropped: a line feed alone does not end a number.
    std::string item;
    for (; pos < text.size() && !IsSeparator(text[pos]); ++pos)
      if (text[pos] != '\t' && text[pos] != '\n') item += text[pos];
    in_range = ItemValue(item, value);
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && text[pos] == ',') {
    ++pos;
  } else if (pos < text.size() && text[pos] == '\r') {
    ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  pos_ = pos;
  if (!in_range) Fail("Overflow", name_);
  return value;
}

}  // namespace platform
