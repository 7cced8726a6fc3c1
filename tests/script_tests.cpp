// The headless script parser: each kind of line, the expansions of click and type, and every kind
// of bad line with the line number it is reported at.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/script/script.h"

namespace {

using host::ScriptLine;

// Pads to two digits, as the clock line is written: 7 gives "07" and 13 gives "13".
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Turns a parsed step into text that the tables below can compare. std::visit picks the lambda for
// the kind of step held, and a kind that none of them accepts would not compile, so a new step
// needs its own lambda here. The text is a form of its own, not script syntax: "press left" comes
// out as "press 1".
std::string Describe(const host::Step& step) {
  return std::visit(
      host::Overloaded{
          [](const host::ClockStep& s) {
            // Printed in the order and widths the script uses, so a valid clock line comes back as
            // it was written. The year needs no padding, since the accepted range of 1980 to 2099
            // has four digits throughout.
            const platform::ClockReading& r = s.reading;
            return "clock " + Two(r.hour) + ":" + Two(r.minute) + ":" + Two(r.second) + "." +
                   Two(r.hundredths) + " " + Two(r.month) + "-" + Two(r.day) + "-" +
                   std::to_string(r.year);
          },
          [](const host::MoveStep& s) {
            return "move " + std::to_string(s.x) + " " + std::to_string(s.y);
          },
          [](const host::ButtonStep& s) {
            return std::string(s.down ? "press " : "release ") + std::to_string(s.button);
          },
          [](const host::KeyStep& s) {
            // Code and scan are both shown because either can carry the key: "key a" gives 97:0,
            // while "key up" has no character and gives 0:72.
            return "key " + std::to_string(s.key.code) + ":" + std::to_string(s.key.scan);
          },
          [](const host::WaitStep& s) { return "wait " + std::to_string(s.ms); },
          [](const host::ShotStep& s) {
            // The pointer and scale are left out at their defaults, so plain "shot a.png" also
            // proves that the parser sets no pointer and a scale of 1.
            return "shot " + s.file.string() + (s.pointer ? " pointer" : "") +
                   (s.scale != 1 ? " scale " + std::to_string(s.scale) : "");
          },
          [](const host::ExpectStep& s) {
            // The box is printed even if the script gave none, which makes the default visible:
            // "expect a.png" must come out with 0 0 639 479, the whole screen.
            const host::ScreenBox& b = s.box;
            return "expect " + s.file.string() + " " + std::to_string(b.x1) + " " +
                   std::to_string(b.y1) + " " + std::to_string(b.x2) + " " +
                   std::to_string(b.y2) + (s.pointer ? " pointer" : "");
          },
          [](const host::ExpectStartStep& s) {
            // The brackets make an empty name visible as [] and would show a stray blank at either
            // end of the name, while blanks inside it are kept: [My  Game].
            return "expect-start " + s.table.string() + " [" + s.name + "]";
          },
      },
      step);
}

// Joins the steps with "; " and gives an empty string for no steps, which is what a script of
// comments must yield. Line numbers are not part of the text, so tests that care about them
// compare them separately.
std::string DescribeAll(const std::vector<ScriptLine>& lines) {
  std::string text;
  for (const ScriptLine& line : lines) {
    if (!text.empty()) text += "; ";
    text += Describe(line.step);
  }
  return text;
}

// A script and the text DescribeAll must give for its steps.
struct GoodCase {
  std::string script;
  std::string steps;
};

// One line may become several steps. A click is a move, a press, a wait of 20, a release and
// another wait of 20. Typing gives a key and a wait of 5 for each character, the last one
// included. Just one blank after "type" is the separator, so "type  x" types a space and then x.
TEST(ScriptParse, EachKindOfLine) {
  // Many rows sit on a limit whose far side the bad-line table tries: the years 1980 and 2099
  // against 1979 and 2100, move's 32767 against 32768, and a wait of 3600000 against 3600001. The
  // longest comment is one '#' and kMaxScriptLineBytes - 1 letters, exactly the limit, which shows
  // that neither the CR LF nor a leading byte order mark counts towards a line's length.
  const GoodCase cases[] = {
      {"clock 13:07:00.00 12-22-2026", "clock 13:07:00.00 12-22-2026"},
      {"clock 23:59:59.99 02-29-2024", "clock 23:59:59.99 02-29-2024"},
      {"clock 00:00:00.00 01-01-1980", "clock 00:00:00.00 01-01-1980"},
      {"clock 12:00:00.00 12-31-2099", "clock 12:00:00.00 12-31-2099"},
      {"move 10 -5", "move 10 -5"},
      {"move -32768 32767", "move -32768 32767"},
      {"press left", "press 1"},
      {"press right", "press 2"},
      {"release middle", "release 4"},
      {"click 20 467", "move 20 467; press 1; wait 20; release 1; wait 20"},
      {"key a", "key 97:0"},
      {"key #", "key 35:0"},
      {"key ~", "key 126:0"},
      {"key enter", "key 13:0"},
      {"key escape", "key 27:0"},
      {"key backspace", "key 8:0"},
      {"key tab", "key 9:0"},
      {"key space", "key 32:0"},
      {"key up", "key 0:72"},
      {"key down", "key 0:80"},
      {"key left", "key 0:75"},
      {"key right", "key 0:77"},
      {"key home", "key 0:71"},
      {"key end", "key 0:79"},
      {"key insert", "key 0:82"},
      {"key delete", "key 0:83"},
      {"key pageup", "key 0:73"},
      {"key pagedown", "key 0:81"},
      {"key f1", "key 0:59"},
      {"key f2", "key 0:60"},
      {"key f9", "key 0:67"},
      {"key f10", "key 0:68"},
      {"key f11", "key 0:133"},
      {"key f12", "key 0:134"},
      {"type a b", "key 97:0; wait 5; key 32:0; wait 5; key 98:0; wait 5"},
      {"type  x", "key 32:0; wait 5; key 120:0; wait 5"},
      {"type a\tb", "key 97:0; wait 5; key 9:0; wait 5; key 98:0; wait 5"},
      {"wait 0", "wait 0"},
      {"wait 1500", "wait 1500"},
      {"wait 3600000", "wait 3600000"},
      {"shot out/a.png", "shot out/a.png"},
      {"shot a.png pointer", "shot a.png pointer"},
      {"shot a.png scale 8", "shot a.png scale 8"},
      {"shot a.png pointer scale 3", "shot a.png pointer scale 3"},
      {"expect a.png", "expect a.png 0 0 639 479"},
      {"expect a.png pointer", "expect a.png 0 0 639 479 pointer"},
      {"expect a.png 5 460 5 479", "expect a.png 5 460 5 479"},
      {"expect a.png 0 0 639 479 pointer", "expect a.png 0 0 639 479 pointer"},
      {"expect-start programs", "expect-start programs []"},
      {"expect-start  t  My  Game \t", "expect-start t [My  Game]"},
      // Blanks, tabs and line ends around the words.
      {"  move\t1   2\t", "move 1 2"},
      {"move 1 2\r", "move 1 2"},
      {"move 1 2\r\nwait 3\r\n", "move 1 2; wait 3"},
      {"type ab\r\n", "key 97:0; wait 5; key 98:0; wait 5"},
      // Lines that are ignored, and a last line without its line end.
      {"# a comment\n\n   \n\t# indented\nwait 1", "wait 1"},
      {"", ""},
      {"#" + std::string(host::kMaxScriptLineBytes - 1, 'x') + "\r\n", ""},
      // A byte order mark at the start of the script is not part of its first line.
      {"\xEF\xBB\xBFwait 1\nwait 2", "wait 1; wait 2"},
      {"\xEF\xBB\xBF#" + std::string(host::kMaxScriptLineBytes - 1, 'x') + "\r\nwait 1", "wait 1"},
      // A day of waiting in all, and no more.
      {[] {
         // 23 waits of 3600000 make 82800000, and 3599960 more make 86399960. The click's two
         // waits of 20 bring the sum to 86400000, exactly the day allowed, so this also proves
         // that waits from an expansion count.
         std::string day;
         for (int hour = 0; hour < 23; ++hour) day += "wait 3600000\n";
         return day + "wait 3599960\nclick 1 2";
       }(),
       [] {
         // The same waits as Describe prints them. Each ends in "; " because more steps follow.
         std::string day;
         for (int hour = 0; hour < 23; ++hour) day += "wait 3600000; ";
         return day + "wait 3599960; move 1 2; press 1; wait 20; release 1; wait 20";
       }()},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.script);
    // Fresh for each case, so neither steps nor an error can carry over from the one before.
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(host::ParseScript(c.script, lines, error)) << error;
    EXPECT_EQ(DescribeAll(lines), c.steps);
  }
}

// What a recording writes for a key reads back as the same key, for every word of the language;
// a key with no word gets none.
TEST(ScriptParse, EveryKeyWordReadsBackAsItsKey) {
  // Named keys are mixed with single characters that stand for themselves. Case matters for both:
  // "Z" must come back as a capital, and "Enter" is refused in the bad-line table.
  const char* words[] = {"enter",  "escape", "backspace", "tab",  "space", "up",
                         "down",   "left",   "right",     "home", "end",   "insert",
                         "delete", "pageup", "pagedown",  "f1",   "f5",    "f9",
                         "f10",    "f12",    "a",         "Z",    "~",     "!"};
  for (const char* word : words) {
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(host::ParseScript(std::string("key ") + word + "\n", lines, error)) << error;
    ASSERT_EQ(lines.size(), 1u) << word;
    // get_if gives null for any other kind of step, so a wrong parse fails the next assertion
    // instead of throwing. The size check before it guarantees that lines[0] exists.
    const auto* step = std::get_if<host::KeyStep>(&lines[0].step);
    ASSERT_NE(step, nullptr) << word;
    // KeyWord undoes the parser: "up" was read as code 0 and scan 72, and that pair must lead back
    // to "up".
    EXPECT_EQ(host::KeyWord(step->key), word);
  }
  // The braces give the code first, then the scan. The pair matters as a whole: "key a" reads as
  // 97 with scan 0, so 97 with scan 30 is another key and has no word.
  EXPECT_EQ(host::KeyWord({0, 1}), "");     // an extended key the language cannot name
  EXPECT_EQ(host::KeyWord({200, 0}), "");   // a byte that is not printable ASCII
  EXPECT_EQ(host::KeyWord({'a', 30}), "");  // a character with a scan code
}

TEST(ScriptParse, StepsKeepTheNumberOfTheirLine) {
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(host::ParseScript("# start\r\n\nclick 1 2\nwait 7\n", lines, error)) << error;
  ASSERT_EQ(lines.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i].number, 3) << i;
  EXPECT_EQ(lines[5].number, 4);
}

// A script that must be refused and the whole message expected, compared exactly, so rewording a
// message in the parser means changing its rows here.
struct BadCase {
  std::string script;
  std::string error;
};

TEST(ScriptParse, BadLinesNameTheirLineAndWhatIsWrong) {
  // A wrong shape, such as a one-digit hour or dots for colons, and an impossible value, such as
  // 04-31 or 02-29-2023, get the same ending; what differs is the quoted text before it.
  const std::string bad_clock =
      " (expected a real time and date as HH:MM:SS.hh MM-DD-YYYY, years 1980 to 2099)";
  // The over-long rows hold one byte more than the limit: kMaxScriptLineBytes + 1 '#' signs, or
  // one '#' and kMaxScriptLineBytes letters after a byte order mark. The row with a zero byte
  // passes its length, 9, because the string would otherwise end after "mo".
  const BadCase cases[] = {
      {"clik 20 467", "script line 1: unknown command 'clik'"},
      {"Move 1 2", "script line 1: unknown command 'Move'"},
      {"wait 1\n\nclik", "script line 3: unknown command 'clik'"},
      {"clik\nclak", "script line 1: unknown command 'clik'"},
      {"#\r\n\r\nmove 1\r\n", "script line 3: wrong number of words; expected: move X Y"},
      {"move 1 2 3", "script line 1: wrong number of words; expected: move X Y"},
      {"click 1", "script line 1: wrong number of words; expected: click X Y"},
      {"press", "script line 1: wrong number of words; expected: press left|right|middle"},
      {"release left now",
       "script line 1: wrong number of words; expected: release left|right|middle"},
      {"key", "script line 1: wrong number of words; expected: key K"},
      {"key a b", "script line 1: wrong number of words; expected: key K"},
      {"type", "script line 1: wrong number of words; expected: type TEXT"},
      {"type   ", "script line 1: wrong number of words; expected: type TEXT"},
      {"wait", "script line 1: wrong number of words; expected: wait MS"},
      {"shot", "script line 1: wrong number of words; expected: shot FILE [pointer] [scale N]"},
      {"shot a pointer scale 2 x",
       "script line 1: wrong number of words; expected: shot FILE [pointer] [scale N]"},
      {"clock 12:00:00.00",
       "script line 1: wrong number of words; expected: clock HH:MM:SS.hh MM-DD-YYYY"},
      {"move 1 x", "script line 1: 'x' is not a number"},
      {"move 1.5 2", "script line 1: '1.5' is not a number"},
      {"click +3 2", "script line 1: '+3' is not a number"},
      {"wait ten", "script line 1: 'ten' is not a number"},
      {"wait 5ms", "script line 1: '5ms' is not a number"},
      {"wait -", "script line 1: '-' is not a number"},
      {"wait -5", "script line 1: '-5' is out of range (0 to 3600000)"},
      {"wait 3600001", "script line 1: '3600001' is out of range (0 to 3600000)"},
      {"wait 99999999999999999999",
       "script line 1: '99999999999999999999' is out of range (0 to 3600000)"},
      // Bytes outside printable ASCII are shown as escapes: here a zero-width space, and a byte
      // order mark that is not at the start of the script.
      {"wait 10\xE2\x80\x8B", "script line 1: '10\\xE2\\x80\\x8B' is not a number"},
      {"wait 1\n\xEF\xBB\xBFwait 1", "script line 2: unknown command '\\xEF\\xBB\\xBFwait'"},
      {"move 32768 0", "script line 1: '32768' is out of range (-32768 to 32767)"},
      {"key foo", "script line 1: unknown key 'foo'"},
      {"key Enter", "script line 1: unknown key 'Enter'"},
      {"key f13", "script line 1: unknown key 'f13'"},
      {"key \xc3\xa9", "script line 1: unknown key '\\xC3\\xA9'"},
      {"type caf\xc3\xa9",
       "script line 1: unknown key in the text (byte 195); type takes printable ASCII characters"},
      {"press top", "script line 1: unknown button 'top' (left, right or middle)"},
      {"release Left", "script line 1: unknown button 'Left' (left, right or middle)"},
      {"shot a.png cursor",
       "script line 1: unknown word 'cursor' after the file name (pointer, then scale N)"},
      {"shot a.png scale 2 pointer",
       "script line 1: unknown word 'pointer' after the file name (pointer, then scale N)"},
      {"shot a.png scale", "script line 1: 'scale' needs a number from 1 to 8"},
      {"shot a.png pointer scale 9", "script line 1: '9' is out of range (1 to 8)"},
      {"shot a.png scale 0", "script line 1: '0' is out of range (1 to 8)"},
      {"expect", "script line 1: wrong number of words; expected: expect FILE [X1 Y1 X2 Y2] [pointer]"},
      {"expect a.png 1 2 3",
       "script line 1: wrong number of words; expected: expect FILE [X1 Y1 X2 Y2] [pointer]"},
      {"expect a.png cursor",
       "script line 1: wrong number of words; expected: expect FILE [X1 Y1 X2 Y2] [pointer]"},
      {"expect-start", "script line 1: wrong number of words; expected: expect-start TABLE [NAME]"},
      {"expect-start t ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789X",
       "script line 1: the name is longer than the 36 characters the Run field holds"},
      {"expect a.png 0 0 640 10", "script line 1: '640' is out of range (0 to 639)"},
      {"expect a.png 0 -1 5 10 pointer", "script line 1: '-1' is out of range (0 to 479)"},
      {"expect a.png 10 0 9 479",
       "script line 1: the box's first corner must be above and left of its second (X1 <= X2, "
       "Y1 <= Y2)"},
      {"clock 24:00:00.00 01-01-2000",
       "script line 1: bad clock '24:00:00.00 01-01-2000'" + bad_clock},
      {"clock 12:60:00.00 01-01-2000",
       "script line 1: bad clock '12:60:00.00 01-01-2000'" + bad_clock},
      {"clock 12:00:60.00 01-01-2000",
       "script line 1: bad clock '12:00:60.00 01-01-2000'" + bad_clock},
      {"clock 12:00:00.0 01-01-2000",
       "script line 1: bad clock '12:00:00.0 01-01-2000'" + bad_clock},
      {"clock 1:00:00.00 01-01-2000",
       "script line 1: bad clock '1:00:00.00 01-01-2000'" + bad_clock},
      {"clock 12.00.00.00 01-01-2000",
       "script line 1: bad clock '12.00.00.00 01-01-2000'" + bad_clock},
      {"clock 12:00:00.00 1-1-2000", "script line 1: bad clock '12:00:00.00 1-1-2000'" + bad_clock},
      {"clock 12:00:00.00 01/01/2000",
       "script line 1: bad clock '12:00:00.00 01/01/2000'" + bad_clock},
      {"clock 12:00:00.00 13-01-2000",
       "script line 1: bad clock '12:00:00.00 13-01-2000'" + bad_clock},
      {"clock 12:00:00.00 00-10-2000",
       "script line 1: bad clock '12:00:00.00 00-10-2000'" + bad_clock},
      {"clock 12:00:00.00 01-00-2000",
       "script line 1: bad clock '12:00:00.00 01-00-2000'" + bad_clock},
      {"clock 12:00:00.00 04-31-2000",
       "script line 1: bad clock '12:00:00.00 04-31-2000'" + bad_clock},
      {"clock 12:00:00.00 02-29-2023",
       "script line 1: bad clock '12:00:00.00 02-29-2023'" + bad_clock},
      {"clock 12:00:00.00 02-29-2100",
       "script line 1: bad clock '12:00:00.00 02-29-2100'" + bad_clock},
      {"clock 12:00:00.00 12-31-1979",
       "script line 1: bad clock '12:00:00.00 12-31-1979'" + bad_clock},
      {"clock 12:00:00.00 01-01-2100",
       "script line 1: bad clock '12:00:00.00 01-01-2100'" + bad_clock},
      {"wait 1\n" + std::string(host::kMaxScriptLineBytes + 1, '#'),
       "script line 2: the line is longer than 4096 bytes"},
      {"\xEF\xBB\xBF#" + std::string(host::kMaxScriptLineBytes, 'x'),
       "script line 1: the line is longer than 4096 bytes"},
      {[] {
         std::string day;
         for (int hour = 0; hour < 24; ++hour) day += "wait 3600000\n";
         return day + "# then\ntype a";
       }(),
       "script line 26: the script's waits add up to more than 86400000 ms (a day)"},
      {"move 1 2\a", "script line 1: the line holds a byte that is not text (code 7)"},
      {std::string("mo\0ve 1 2", 9),
       "script line 1: the line holds a byte that is not text (code 0)"},
      {"move 1\r2", "script line 1: the line holds a byte that is not text (code 13)"},
      {"# \x1b[31m", "script line 1: the line holds a byte that is not text (code 27)"},
      {"type a\x7f", "script line 1: the line holds a byte that is not text (code 127)"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptLine> lines;
    std::string error;
    // A case that fails here does not stop the loop, so one run reports all rows that are wrong.
    // What the refused parse leaves in the list is not checked.
    EXPECT_FALSE(host::ParseScript(c.script, lines, error));
    EXPECT_EQ(error, c.error);
  }
}

// The reader takes the script in pieces as they come: wherever the pieces split the text, the
// steps and the refusals are the same as for the text in one piece.
TEST(ScriptRead, PiecesOfAnySizeGiveTheSameSteps) {
  // Gathers what a cut could break: a three-byte mark at the start, both kinds of line end, a
  // comment of the greatest length and a last line without an end.
  const std::string script = "\xEF\xBB\xBF# every kind\r\nclock 13:07:00.00 12-22-2026\nmove -5 300\n"
                             "click 20 467\r\npress right\nrelease right\nkey f10\ntype a b\n"
                             "wait 1500\nshot out/a.png pointer\n\n#" +
                             std::string(host::kMaxScriptLineBytes - 1, 'x') + "\r\nwait 7";
  // The parse in one piece is the reference that each piece size is held against.
  std::vector<ScriptLine> whole;
  std::string error;
  ASSERT_TRUE(host::ParseScript(script, whole, error)) << error;
  // Size 1 cuts at every position, also inside the byte order mark and between CR and LF. 3 ends
  // the first piece right after the mark, and 4095 and 4097 lie on either side of the 4096-byte
  // line limit.
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4095},
                            std::size_t{4097}}) {
    SCOPED_TRACE(piece);
    host::ScriptReader reader;
    for (std::size_t at = 0; at < script.size(); at += piece) {
      // substr shortens the last piece to what is left, so the script's length need not be a
      // multiple of the piece size.
      ASSERT_TRUE(reader.Feed(std::string_view(script).substr(at, piece))) << reader.error();
    }
    // "wait 7" has no line end, and another digit could still follow it, so the reader cannot
    // complete that step until Finish says the text is over.
    ASSERT_TRUE(reader.Finish()) << reader.error();
    std::vector<ScriptLine> read;
    host::Script::Cursor cursor;
    // The cursor holds the place between calls, and Next fills the line until it returns false at
    // the end.
    for (ScriptLine line; reader.script().Next(cursor, line);) read.push_back(line);
    EXPECT_EQ(DescribeAll(read), DescribeAll(whole));
    // The loop below indexes both lists, so their sizes must match first. It compares the line
    // numbers, which DescribeAll leaves out.
    ASSERT_EQ(read.size(), whole.size());
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].number, whole[i].number);
  }
}

// A line is refused as soon as it is too long, before its end arrives (so that a device that
// never ends a line, /dev/zero, is refused at once), and nothing is read after a refusal.
TEST(ScriptRead, ALineTooLongIsRefusedBeforeItsEndArrives) {
  host::ScriptReader reader;
  ASSERT_TRUE(reader.Feed("wait 1\n"));
  // A legal line of 4096 bytes can be followed by a CR that does not count, so 4097 bytes without
  // an end are still accepted. The next byte settles it, whatever comes later.
  ASSERT_TRUE(reader.Feed(std::string(host::kMaxScriptLineBytes + 1, 'x')));  // a CR may follow
  EXPECT_FALSE(reader.Feed("x"));
  EXPECT_EQ(reader.error(), "script line 2: the line is longer than 4096 bytes");
  // A refusal is final: a line end and a good line do not revive the reader, Finish fails as well,
  // and the error keeps its first text.
  EXPECT_FALSE(reader.Feed("\nwait 1\n"));
  EXPECT_FALSE(reader.Finish());
  EXPECT_EQ(reader.error(), "script line 2: the line is longer than 4096 bytes");
}

// The steps are held until the script ends, so a script that never ends (yes 'wait 1' | desk16
// --headless -) is refused once it is longer than the limit, its steps held in a few bytes each.
TEST(ScriptRead, AScriptLongerThanTheLimitIsRefusedAsItArrives) {
  const std::string line = "move 1 2\n";  // 9 bytes
  // Filled with whole lines up to 1 MiB: 116508 lines of 9 bytes, 1048572 bytes in all. No line is
  // split between two feeds, so the count of lines stays exact.
  std::string piece;
  while (piece.size() + line.size() <= (1 << 20)) piece += line;
  host::ScriptReader reader;
  std::size_t fed = 0;
  int lines = 0;
  // Feeds while another whole piece fits. With the limit at the 64 MiB the message names, that is
  // 64 pieces and 7456512 lines, which leaves 256 bytes.
  while (fed + piece.size() <= host::kMaxScriptBytes) {
    ASSERT_TRUE(reader.Feed(piece)) << reader.error();
    fed += piece.size();
    lines += static_cast<int>(piece.size() / line.size());
  }
  // Fills the rest to exactly the limit, which must still be accepted. The '#' signs form an
  // unfinished comment, well short of the longest line allowed, so the size of the script is the
  // one limit in play.
  ASSERT_TRUE(reader.Feed(std::string(host::kMaxScriptBytes - fed, '#')));
  // Holds the stored steps to 4 bytes for each 9-byte move line, under half the size of the text.
  EXPECT_LE(reader.script().bytes(), std::size_t{4} * lines);
  // One byte over the limit is refused, even if it merely ends a comment. The error names the
  // comment's line, the one after the counted moves.
  EXPECT_FALSE(reader.Feed("\n"));
  EXPECT_EQ(reader.error(),
            "script line " + std::to_string(lines + 1) + ": the script is longer than 64 MiB");
}

// A parser that copied the rest of the text at every line, or rescanned it, would not finish this
// within the test's timeout; how parse time grows with the length is measured by the benchmarks.
TEST(ScriptParse, ParsesAVeryLongScriptWhole) {
  std::string script;
  // Stays inside the other limits: a round is 23 bytes, so the script has 4600000, and its eight
  // typed characters wait 40 ms, which adds up to 8000000 ms, less than the day allowed. More
  // rounds or longer text must keep within both.
  for (int i = 0; i < 200000; ++i) script += "move 1 2\ntype abcdefgh\n";
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(host::ParseScript(script, lines, error)) << error;
  // Each round gives 17 steps: one move, and a key and a wait for each of the eight characters.
  EXPECT_EQ(lines.size(), 200000u * 17);
}

}  // namespace
