/*
 * Turns the text of a script into steps, checking it line by line as pieces of it arrive.
 * ScriptReader::Feed cuts the pieces into lines, EndLine strips what is not part of a line, and
 * ParseLine finds the command in kCommands and calls its parser, which adds steps to the Script
 * through a LineContext. Parsers return an error text, empty when the line is good; EndLine passes
 * it to Refuse, which adds the line number. The first error stands, and nothing is read after it.
 * KeyWord goes the other way, from a key to its word.
 */
#include "host/script/script.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "host/frame/frame.h"
#include "host/text/clock_reading.h"
#include "host/text/message_text.h"

namespace host {
namespace {

using Words = std::vector<std::string_view>;
using platform::Key;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words are views into `line`, not copies, so they last only as long as its text does.
Words SplitWords(std::string_view line) {
  Words words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Blanks at the line's end leave start at the end with nothing after it, which is not a word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Quoted(std::string_view word) { return "'" + Shown(word) + "'"; }

// A whole word as an integer in [low, high], or an error text.
std::optional<long long> ParseNumber(std::string_view word, long long low, long long high,
                                     std::string& error) {
  long long value = 0;
  // from_chars takes no leading blank or plus sign. For a number too big for a long long it still
  // moves `end` past the digits, so that word is reported as out of range and not as no number;
  // 12x stops at the x and is no number.
  auto [end, result] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (end != word.data() + word.size() || result == std::errc::invalid_argument) {
    error = Quoted(word) + " is not a number";
    return std::nullopt;
  }
  if (result == std::errc::result_out_of_range || value < low || value > high) {
    error = Quoted(word) + " is out of range (" + std::to_string(low) + " to " +
            std::to_string(high) + ")";
    return std::nullopt;
  }
  return value;
}

constexpr long long kCoordinateLimit = 32767;  // the driver's position registers are 16-bit

struct NamedKey {
  std::string_view name;
  Key key;
};
// Read both ways, by KeyNamed and KeyWord, so each name and each key should stand here once. The
// space bar needs a name because a blank on the line only parts words.
constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"enter", {platform::kEnter, 0}},
    {"escape", {platform::kEscape, 0}},
    {"backspace", {platform::kBackspace, 0}},
    {"tab", {platform::kTab, 0}},
    {"space", {' ', 0}},
    {"up", {0, platform::scan::kUp}},
    {"down", {0, platform::scan::kDown}},
    {"left", {0, platform::scan::kLeft}},
    {"right", {0, platform::scan::kRight}},
    {"home", {0, platform::scan::kHome}},
    {"end", {0, platform::scan::kEnd}},
    {"insert", {0, platform::scan::kInsert}},
    {"delete", {0, platform::scan::kDelete}},
    {"pageup", {0, platform::scan::kPageUp}},
    {"pagedown", {0, platform::scan::kPageDown}},
    {"f1", {0, platform::scan::kF1}},
    {"f2", {0, platform::scan::kF2}},
    {"f3", {0, platform::scan::kF3}},
    {"f4", {0, platform::scan::kF4}},
    {"f5", {0, platform::scan::kF5}},
    {"f6", {0, platform::scan::kF6}},
    {"f7", {0, platform::scan::kF7}},
    {"f8", {0, platform::scan::kF8}},
    {"f9", {0, platform::scan::kF9}},
    {"f10", {0, platform::scan::kF10}},
    {"f11", {0, platform::scan::kF11}},
    {"f12", {0, platform::scan::kF12}},
}};

// Leaves out the blank. Bytes above 127 fail whether char is signed (they are negative) or not
// (they are over 127).
bool IsPrintable(char c) { return c > ' ' && c < 127; }

// One character stands for itself, so a and A are different keys; longer names must match in lower
// case, as the table has them.
std::optional<Key> KeyNamed(std::string_view word) {
  if (word.size() == 1 && IsPrintable(word[0])) return Key{static_cast<std::uint8_t>(word[0]), 0};
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == word) return named.key;
  }
  return std::nullopt;
}

// The values are single bits, which HeadlessHost joins into one mask of the buttons held.
std::optional<int> ButtonNamed(std::string_view word) {
  if (word == "left") return 1;
  if (word == "right") return 2;
  if (word == "middle") return 4;
  return std::nullopt;
}

// What one command's parser sees: the words of the line, the text after the command word's
// first blank, where to put its steps, and the virtual time they take.
struct LineContext {
  // Words and the references below belong to the caller, so a context is good only during the
  // parser's call.
  const Words& words;
  std::string_view rest;
  int number;
  Script& out;
  // The reader's running total for the whole script: a parser adds to it and never sets it.
  long long& ms;
  void Add(const Step& step) const { out.Add(number, step); }
};

using CommandParser = std::string (*)(const LineContext&);

std::string ParseClock(const LineContext& line) {
  // Words 1 and 2 are there because kCommands asks for three words; the other parsers lean on its
  // minimum in the same way.
  auto reading = ClockReadingNamed(line.words[1], line.words[2]);
  if (!reading) {
    return "bad clock " + Quoted(std::string(line.words[1]) + " " + std::string(line.words[2])) +
           " (expected " + std::string(kClockReadingForm) + ")";
  }
  line.Add(ClockStep{*reading});
  return "";
}

// Coordinates run from -32768 to 32767, so points off the screen are accepted. On a bad word
// `error` is set and nothing is returned.
std::optional<MoveStep> ParseMove(const LineContext& line, std::string& error) {
  auto x = ParseNumber(line.words[1], -kCoordinateLimit - 1, kCoordinateLimit, error);
  if (!x) return std::nullopt;
  auto y = ParseNumber(line.words[2], -kCoordinateLimit - 1, kCoordinateLimit, error);
  if (!y) return std::nullopt;
  return MoveStep{static_cast<int>(*x), static_cast<int>(*y)};
}

std::string ParseMoveLine(const LineContext& line) {
  std::string error;
  if (auto move = ParseMove(line, error)) line.Add(*move);
  return error;
}

std::string ParseButton(const LineContext& line, bool down) {
  auto button = ButtonNamed(line.words[1]);
  if (!button) return "unknown button " + Quoted(line.words[1]) + " (left, right or middle)";
  line.Add(ButtonStep{*button, down});
  return "";
}

// ParseButton takes a second argument, so the table, which holds plain CommandParser functions,
// needs one of these for each direction.
std::string ParsePress(const LineContext& line) { return ParseButton(line, true); }
std::string ParseRelease(const LineContext& line) { return ParseButton(line, false); }

std::string ParseClick(const LineContext& line) {
  std::string error;
  auto move = ParseMove(line, error);
  if (!move) return error;
  line.out.AddClick(line.number, move->x, move->y);
  // The time a click takes is counted here, as no wait line is parsed for it; without this the
  // limit on the script's length would miss it.
  line.ms += 2 * kClickHoldMs;
  return "";
}

std::string ParseKey(const LineContext& line) {
  auto key = KeyNamed(line.words[1]);
  if (!key) return "unknown key " + Quoted(line.words[1]);
  line.Add(KeyStep{*key});
  return "";
}

// Works on the rest of the line and not on its words, so blanks in the text are typed too: with
// two blanks after the command, the second is part of the text. The whole text is checked before a
// step is added.
std::string ParseType(const LineContext& line) {
  for (char c : line.rest) {
    if (c != '\t' && c != ' ' && !IsPrintable(c)) {
      return "unknown key in the text (byte " + std::to_string(static_cast<unsigned char>(c)) +
             "); type takes printable ASCII characters";
    }
  }
  line.out.AddType(line.number, line.rest);
  // Every character counts, blanks included: a b takes three gaps.
  line.ms += kTypeGapMs * static_cast<long long>(line.rest.size());
  return "";
}

std::string ParseWait(const LineContext& line) {
  std::string error;
  auto ms = ParseNumber(line.words[1], 0, kLongestWaitMs, error);
  if (!ms) return error;
  line.Add(WaitStep{*ms});
  line.ms += *ms;
  return "";
}

// shot FILE [pointer] [scale N]
std::string ParseShot(const LineContext& line) {
  const Words& words = line.words;
  ShotStep step{std::filesystem::path(std::string(words[1])), false, 1};
  // The options are taken in one fixed order. In shot a.png scale 2 pointer the last word is left
  // over and refused as unknown.
  std::size_t i = 2;
  if (i < words.size() && words[i] == "pointer") {
    step.pointer = true;
    ++i;
  }
  if (i < words.size() && words[i] == "scale") {
    if (i + 1 >= words.size()) return "'scale' needs a number from 1 to 8";
    std::string error;
    auto scale = ParseNumber(words[i + 1], 1, kLargestShotScale, error);
    if (!scale) return error;
    step.scale = static_cast<int>(*scale);
    i += 2;
  }
  if (i < words.size()) {
    return "unknown word " + Quoted(words[i]) + " after the file name (pointer, then scale N)";
  }
  line.Add(step);
  return "";
}

// expect FILE [X1 Y1 X2 Y2] [pointer]
std::string ParseExpect(const LineContext& line) {
  const Words& words = line.words;
  std::size_t count = words.size();
  ExpectStep step{std::filesystem::path(std::string(words[1])), {}, false};
  // Taken off the end first, so that the count left is 2 for a file alone or 6 for a file and a
  // box.
  if (words[count - 1] == "pointer") {
    step.pointer = true;
    --count;
  }
  if (count != 2 && count != 6) {
    return "wrong number of words; expected: expect FILE [X1 Y1 X2 Y2] [pointer]";
  }
  if (count == 6) {
    std::string error;
    std::array<long long, 4> corner{};
    for (std::size_t i = 0; i < corner.size(); ++i) {
      // Even places are X, up to 639, and odd ones Y, up to 479: the last column and row of the
      // screen.
      const long long high = i % 2 == 0 ? 639 : 479;
      auto value = ParseNumber(words[2 + i], 0, high, error);
      if (!value) return error;
      corner[i] = *value;
    }
    // Equal corners pass, so a box may be a single column, row or point.
    if (corner[0] > corner[2] || corner[1] > corner[3]) {
      return "the box's first corner must be above and left of its second (X1 <= X2, Y1 <= Y2)";
    }
    step.box = {static_cast<int>(corner[0]), static_cast<int>(corner[1]),
                static_cast<int>(corner[2]), static_cast<int>(corner[3])};
  }
  line.Add(step);
  return "";
}

// expect-start TABLE [NAME]: NAME is the rest of the line, as a name in the table may hold blanks.
std::string ParseExpectStart(const LineContext& line) {
  std::string_view name = line.rest;
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  // What is left now begins with the table's word, so cutting its length leaves the name. From two
  // blanks, t.txt, two blanks and My App, this leaves My App once the blanks are trimmed. With no
  // name given the result is empty, which is accepted.
  name.remove_prefix(std::min(name.size(), line.words[1].size()));
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  if (name.size() > 36) return "the name is longer than the 36 characters the Run field holds";
  line.Add(ExpectStartStep{std::filesystem::path(std::string(line.words[1])), std::string(name)});
  return "";
}

// One command's row: ParseLine checks the word count against it before calling the parser. A lower
// minimum would let a parser index words that are not there.
struct Command {
  std::string_view name;
  std::size_t min_words, max_words;  // counting the command word
  std::string_view usage;
  CommandParser parse;
};

// The largest size_t, so the test against max_words never fails.
constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

constexpr std::array<Command, 11> kCommands = {{
    {"clock", 3, 3, "clock HH:MM:SS.hh MM-DD-YYYY", ParseClock},
    {"move", 3, 3, "move X Y", ParseMoveLine},
    {"press", 2, 2, "press left|right|middle", ParsePress},
    {"release", 2, 2, "release left|right|middle", ParseRelease},
    {"click", 3, 3, "click X Y", ParseClick},
    {"key", 2, 2, "key K", ParseKey},
    {"type", 2, kAnyNumber, "type TEXT", ParseType},
    {"wait", 2, 2, "wait MS", ParseWait},
    {"shot", 2, 5, "shot FILE [pointer] [scale N]", ParseShot},
    {"expect", 2, 7, "expect FILE [X1 Y1 X2 Y2] [pointer]", ParseExpect},
    {"expect-start", 2, kAnyNumber, "expect-start TABLE [NAME]", ParseExpectStart},
}};

// Control bytes other than tab make a line that is not text; a carriage return is allowed only
// as the line's end and has been removed before this check.
std::string CheckText(std::string_view line) {
  // The exact limit, applied once the carriage return and byte order mark are gone; Feed's own
  // limit is a little looser.
  if (line.size() > kMaxScriptLineBytes) {
    return "the line is longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
  }
  for (char c : line) {
    // Made unsigned first, or a byte above 127 could be negative and be taken for a control byte.
    // Such bytes pass here, so a comment or a file name may hold them.
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\t') || byte == 127) {
      return "the line holds a byte that is not text (code " + std::to_string(byte) + ")";
    }
  }
  return "";
}

// The text check comes first, so it covers comments as well. Blank lines and comments are good
// lines that add no step.
std::string ParseLine(std::string_view line, int number, Script& out, long long& ms) {
  if (std::string error = CheckText(line); !error.empty()) return error;
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  line.remove_prefix(start);
  if (line.empty() || line.front() == '#') return "";
  Words words = SplitWords(line);
  for (const Command& command : kCommands) {
    // Whole words are compared, so expect does not catch expect-start and the order of the table
    // does not matter.
    if (command.name != words[0]) continue;
    if (words.size() < command.min_words || words.size() > command.max_words) {
      return "wrong number of words; expected: " + std::string(command.usage);
    }
    // Skips the command word and just one blank: type a b gives a b. The minimum keeps substr from
    // throwing if the line were to end with the command word.
    std::string_view rest = line.substr(std::min(line.size(), command.name.size() + 1));
    return command.parse(LineContext{words, rest, number, out, ms});
  }
  return "unknown command " + Quoted(words[0]);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// Setting error_ is what stops the reader, as Feed and Finish look at it first. number_ is still
// the line being read, because EndLine raises it only after accepting one. The false is for
// callers to hand on.
bool ScriptReader::Refuse(const std::string& what) {
  error_ = "script line " + std::to_string(number_) + ": " + what;
  return false;
}

// The line as it has arrived so far may be this long and still turn out to be short enough: its
// carriage return, and on the first line a byte order mark, are not counted.
bool ScriptReader::Feed(std::string_view piece) {
  if (!error_.empty()) return false;
  // Cannot wrap below zero: bytes_ never passes kMaxScriptBytes, as each piece is cut to the room
  // left.
  const std::size_t room = kMaxScriptBytes - bytes_;
  const bool too_long = piece.size() > room;
  // The part that fits is still read, so a bad line within it is reported before the script's
  // length is.
  if (too_long) piece = piece.substr(0, room);
  bytes_ += piece.size();
  while (!piece.empty()) {
    const std::size_t limit = kMaxScriptLineBytes + 1 + (number_ == 1 ? kByteOrderMark.size() : 0);
    const std::size_t end = piece.find('\n');
    const std::string_view line = piece.substr(0, end);
    // Tested before anything is appended, so a line without an end cannot make partial_ grow past
    // the limit.
    if (partial_.size() + line.size() > limit) {
      return Refuse("the line is longer than " + std::to_string(kMaxScriptLineBytes) + " bytes");
    }
    if (end == std::string_view::npos) {
      // The start of a line waits here for the next piece: wait 1 and then 0 with its line feed
      // are read as wait 10.
      partial_.append(line);
      break;
    }
    piece.remove_prefix(end + 1);
    bool read;
    // A line that lies whole in the piece is parsed where it is, with no copy; only one split
    // between pieces goes through partial_.
    if (partial_.empty()) {
      read = EndLine(line);
    } else {
      partial_.append(line);
      read = EndLine(partial_);
      partial_.clear();
    }
    if (!read) return false;
  }
  if (too_long) {
    return Refuse("the script is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
  }
  return true;
}

// Deals with a last line that has no line feed. partial_ is emptied, so a second call finds
// nothing to run again.
bool ScriptReader::Finish() {
  if (!error_.empty()) return false;
  if (!partial_.empty()) {
    const std::string last = std::move(partial_);
    partial_.clear();
    // A cut line can still parse and mean something else, as wait 1 left of wait 1000, so it is
    // dropped and not tried. Other scripts may well end without a line feed, and their last line
    // counts.
    if (recording_) {
      cut_off_ = true;
      return true;
    }
    return EndLine(last);
  }
  return true;
}

// The order matters: the byte order mark goes before the first line is compared with the recording
// mark, and the carriage return before CheckText, which would refuse it.
bool ScriptReader::EndLine(std::string_view line) {
  if (number_ == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (number_ == 1) recording_ = line.substr(0, kRecordingMark.size()) == kRecordingMark;
  // Steps go straight into script_, so after an error it still holds those of the lines before.
  if (std::string what = ParseLine(line, number_, script_, script_ms_); !what.empty()) {
    return Refuse(what);
  }
  // Tested after each line, so the message names the line that went over and the total stays close
  // to the limit.
  if (script_ms_ > kLongestScriptMs) {
    return Refuse("the script's waits add up to more than " + std::to_string(kLongestScriptMs) +
                  " ms (a day)");
  }
  ++number_;
  return true;
}

// On failure `lines` is left empty and `error` is set; on success `error` is not touched.
bool ParseScript(std::string_view text, std::vector<ScriptLine>& lines, std::string& error) {
  lines.clear();
  ScriptReader reader;
  if (!reader.Feed(text) || !reader.Finish()) {
    error = reader.error();
    return false;
  }
  Script::Cursor cursor;
  for (ScriptLine line; reader.script().Next(cursor, line);) lines.push_back(std::move(line));
  return true;
}

// Gives a word that KeyNamed turns back into the same key. The scan must be 0 for a character to
// stand for itself; a key with neither a character nor a name gives an empty string, which callers
// must expect.
std::string KeyWord(platform::Key key) {
  if (key.scan == 0 && IsPrintable(static_cast<char>(key.code))) {
    return std::string(1, static_cast<char>(key.code));
  }
  for (const NamedKey& named : kNamedKeys) {
    if (named.key.code == key.code && named.key.scan == key.scan) return std::string(named.name);
  }
  return "";
}

}  // namespace host
