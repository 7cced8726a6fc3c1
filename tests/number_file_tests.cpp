#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/number_file.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::ItemValue;
using platform::NumberReader;

// Every item that the reader yields until only blanks are left.
std::vector<int> ReadAll(const std::string& contents) {
  // The end is asked for before each item, so empty or blank contents give an empty list and not a
  // single 0.
  NumberReader reader("t.ico", contents);
  std::vector<int> values;
  while (!reader.at_end()) values.push_back(reader.Next());
  return values;
}

struct SplitCase {
  const char* contents;
  std::vector<int> values;
};

TEST(NumberReaderTest, SplitsItemsAtCommasBlanksAndLineEnds) {
  // Blanks next to a comma or line end merge with it, but a comma and a line end each close an
  // item of their own. In "1,\r\n2" the comma closes 1, the line end closes an empty item that
  // reads as 0, and 2 follows. A separator at the very end starts no further item, so "," gives
  // one 0 and not two.
  const SplitCase cases[] = {
      {"1,2,3", {1, 2, 3}},
      {"1 2  3", {1, 2, 3}},
      {"   7", {7}},
      {"1 , 2", {1, 2}},
      {"1 \r\n2", {1, 2}},
      {"1\r\n2\r\n", {1, 2}},
      // A comma directly before a line end, an empty line and two commas each give an extra 0.
      {"1,\r\n2", {1, 0, 2}},
      {"1\r\n\r\n2", {1, 0, 2}},
      {"1,,2", {1, 0, 2}},
      {"1, ,2", {1, 0, 2}},
      {",", {0}},
      // A carriage return alone ends an item; a line feed alone does not and is dropped.
      {"1\r2\r", {1, 2}},
      {"1\n2", {12}},
      {"1\n2\n3\n", {123}},
      {"1\r\n\n2", {1, 2}},
      // Tabs inside an item are dropped too.
      {"1\t2,\t3", {12, 3}},
      // Ctrl-Z is the end of the file, wherever it stands.
      {"1,2\x1A,3", {1, 2}},
      {"5\r\n\x1A\r\n9", {5}},
      {"", {}},
      {"   ", {}},
  };
  for (const SplitCase& c : cases) {
    // PrintToString escapes the control characters, which would otherwise be invisible in a
    // failure message.
    EXPECT_EQ(ReadAll(c.contents), c.values) << testing::PrintToString(std::string(c.contents));
  }
}

// Short plain integers are read without building the item's text; every item reads the same
// either way, whatever stands around it. Each item is read from the file between other items,
// against ItemValue of the item's text.
TEST(NumberReaderTest, EachItemReadsAsItsValue) {
  const char* const items[] = {
      "0",    "7",     "-7",    "+7",    "-0",     "9999",  "-9999", "+9999", "10000", "-10000",
      "0012", "00012", "32767", "-32768", "12.",   "12.5",  "-12.5", "12e1",  "12E",   "12d-1",
      "1-2",  "--1",   "-",     "+",     "+-5",    "12abc", "&H1F",  ".5",    "1\t2",  "1\n2",
      "123\n", "9\t",  "0.0",   "5.",
  };
  for (const char* item : items) {
    std::string text = item;
    // The reader drops tabs and line feeds inside an item, so ItemValue has to be given what
    // remains: "1\t2" is compared as "12".
    std::erase_if(text, [](char c) { return c == '\t' || c == '\n'; });
    std::int16_t value = 0;
    ASSERT_TRUE(ItemValue(text, value)) << item;
    const struct {
      const char *before, *after;
      // The values expected before and after the item itself.
      std::vector<int> first, last;
    } arounds[] = {
        {"", "", {}, {}},           {"", ",5", {}, {5}},          {"", " 5", {}, {5}},
        {"", "\r\n5", {}, {5}},     {"", " ,5", {}, {5}},         {"3,", ",5", {3}, {5}},
        {"3 ", "\r5", {3}, {5}},
    };
    for (const auto& around : arounds) {
      // For example, "12.5" placed between "3," and ",5" must read as 3, 12, 5; a wrong stop at
      // the item's end would spoil the 5.
      const std::string contents = around.before + std::string(item) + around.after;
      std::vector<int> expected = around.first;
      expected.push_back(value);
      expected.insert(expected.end(), around.last.begin(), around.last.end());
      EXPECT_EQ(ReadAll(contents), expected) << testing::PrintToString(contents);
    }
  }
}

struct ValueCase {
  const char* item;
  int value;
};

TEST(ItemValueTest, LeadingNumericPartRoundedHalfToEven) {
  // An exact half goes to the even neighbour, so 6.5 gives 6 and 7.5 gives 8, and the exponent is
  // applied first: 25e-1 is 2.5 and gives 2. In 0.5000000000000000001 the excess is too small for
  // a double to hold, yet it must still round up to 1. An exponent without digits is ignored, so
  // "1e+" is 1.
  const ValueCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"0000012", 12},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"+", 0},
      {".", 0},
      {"-.", 0},
      {".5", 0},
      {".51", 1},
      {"-.75", -1},
      {"7.5", 8},
      {"6.5", 6},
      {"-2.5", -2},
      {"-3.5", -4},
      {"0.5", 0},
      {"1.5", 2},
      {"0.49999", 0},
      {"2.50000", 2},
      {"0.5000000000000000001", 1},
      {"3.", 3},
      {"1.2.3", 1},
      {"1-2", 1},
      {"1e2", 100},
      {"1E2", 100},
      {"1d2", 100},
      {"1D+2", 100},
      {"1e-1", 0},
      {"25e-1", 2},
      {"2.5e0", 2},
      {"35E-1", 4},
      {"-1.5e1", -15},
      {"1e", 1},
      {"1e+", 1},
      {"1ex", 1},
      {"3.25e2", 325},
      {"0e400", 0},
      {"1e-400", 0},
      {"5e-1", 0},
      {"1e-99999999999999999999", 0},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&H", 0},
      {"&HG", 0},
      {"&H7FFF", 32767},
      {"&H0001F", 31},
      {"&H1Fz", 31},
      {"-&H1F", 0},
      {"&O17", 0},
      {"H1F", 0},
      {"32767", 32767},
      {"-32768", -32768},
      {"32767.49", 32767},
      {"-32768.5", -32768},
      {"-32768.49", -32768},
      {"32766.5", 32766},
      {"3.2767e4", 32767},
      {"-0", 0},
      {"-0.4", 0},
      {"000000000000000000000000000007", 7},
  };
  for (const ValueCase& c : cases) {
    // No case expects 12345, so a result of 0 must really have been written.
    std::int16_t value = 12345;
    EXPECT_TRUE(ItemValue(c.item, value)) << c.item;
    EXPECT_EQ(value, c.value) << c.item;
  }
}

TEST(ItemValueTest, ValuesOutsideSixteenBitsAreRefused) {
  // The range is tested after rounding: 32767.5 becomes 32768 and is refused, although 32767.49 is
  // accepted, and -32768.51 becomes -32769. Hexadecimal does not wrap into the negative numbers,
  // so &H8000 is refused too.
  const char* const cases[] = {
      "32768",
      "-32769",
      "40000",
      "32767.5",
      "-32768.51",
      "-32769.5",
      "100000",
      "1e5",
      "3.2768e4",
      "1e400",
      "1e99999999999999999999",
      "&H8000",
      "&HFFFF",
      "&H10000",
      "&H00000000000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF",
      "99999999999999999999",
  };
  for (const char* item : cases) {
    std::int16_t value = 0;
    EXPECT_FALSE(ItemValue(item, value)) << item;
  }
}

// Failures end the program through the error report; it names the message and the file.
class NumberFileTest : public MachineTest {
 protected:
  platform::Files& files() { return platform::TheMachine().files(); }

  // Runs `body`, which must end the program with the error report, and returns the line that the
  // report wrote to standard error.
  std::string Failure(const std::function<void()>& body) {
    // Capturing must begin before the body runs, because the report is written while the program
    // is ending.
    testing::internal::CaptureStderr();
    const int status = EndStatus(body);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << report;
    // One line end is taken off so that callers can compare the report as a plain line.
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
  }

  // Tests write files here and open them by bare name, so this directory has to be the current one
  // while they run.
  ScratchDir dir_;
};

TEST_F(NumberFileTest, ReadsTheFileNumberByNumberOnEitherChannel) {
  dir_.Write("a.ico", "1,2\r\n3\r\n");
  dir_.Write("b.ico", "-9 8");
  // The reads alternate between the channels to show that each keeps its own place in its file.
  files().Open("a.ico", 1);
  files().Open("b.ico", 2);
  EXPECT_EQ(files().Read(1), 1);
  EXPECT_EQ(files().Read(2), -9);
  EXPECT_EQ(files().Read(1), 2);
  EXPECT_EQ(files().Read(2), 8);
  EXPECT_EQ(files().Read(1), 3);
  files().Close(1);
  EXPECT_FALSE(files().is_open(1));
  EXPECT_TRUE(files().is_open(2));
  // Reopened, the file is read again from its start.
  files().Open("a.ico", 1);
  EXPECT_EQ(files().Read(1), 1);
  files().Reset();
  EXPECT_FALSE(files().is_open(1));
  EXPECT_FALSE(files().is_open(2));
}

TEST_F(NumberFileTest, TheNameIsUsedExactlyAsGiven) {
  dir_.Write("Programs.ico", "5");
  std::filesystem::create_directory(dir_.path() / "sub");
  dir_.Write("sub/x.ico", "6");
  files().Open("Programs.ico", 1);
  EXPECT_EQ(files().Read(1), 5);
  files().Open("sub/x.ico", 2);
  EXPECT_EQ(files().Read(2), 6);
  // Channel 1 must be free again, or the next open would fail for that reason and not for the
  // name. The name differs only in its capital letter, so the test needs a file system that tells
  // the two apart.
  files().Reset();
  EXPECT_EQ(Failure([&] { files().Open("programs.ico", 1); }),
            "desk16: File not found: programs.ico");
}

TEST_F(NumberFileTest, ClosingAChannelThatIsNotOpenIsIgnored) {
  files().Close(1);
  files().Close(2);
  // Closing ignores even a number that Open would refuse.
  files().Close(7);
  EXPECT_FALSE(files().is_open(1));
}

struct OpenFailureCase {
  const char* name;
  int channel;
  const char* report;
};

TEST_F(NumberFileTest, OpenFailuresNameTheFile) {
  dir_.Write("here.ico", "1");
  std::filesystem::create_directory(dir_.path() / "folder.ico");
  // A missing directory and a plain file used as a directory both report the path, while a missing
  // file in an existing directory reports the file. Channels 0 and 3 lie just outside the valid 1
  // and 2, and are tried with a file that exists so that only the channel can be at fault.
  const OpenFailureCase cases[] = {
      {"missing.ico", 1, "desk16: File not found: missing.ico"},
      {"nowhere/x.ico", 1, "desk16: Path not found: nowhere/x.ico"},
      {"here.ico/x.ico", 2, "desk16: Path not found: here.ico/x.ico"},
      {"folder.ico", 1, "desk16: Path/File access error: folder.ico"},
      {"folder.ico/x.ico", 2, "desk16: File not found: folder.ico/x.ico"},
      {"here.ico", 0, "desk16: Bad file number: here.ico"},
      {"here.ico", 3, "desk16: Bad file number: here.ico"},
  };
  for (const OpenFailureCase& c : cases) {
    EXPECT_EQ(Failure([&] { files().Open(c.name, c.channel); }), c.report) << c.name;
    // A failed open must leave both channels free, which also lets the next case use them.
    EXPECT_FALSE(files().is_open(1));
    EXPECT_FALSE(files().is_open(2));
  }
}

TEST_F(NumberFileTest, AChannelHoldsOneFile) {
  dir_.Write("a.ico", "1");
  dir_.Write("b.ico", "2");
  files().Open("a.ico", 1);
  // The report names the file that was asked for, not the one holding the channel.
  EXPECT_EQ(Failure([&] { files().Open("b.ico", 1); }), "desk16: File already open: b.ico");
  // The file that was open stays open where it was.
  EXPECT_EQ(files().Read(1), 1);
}

// While it lives, this thread's file accesses are checked as the user nobody's when the tests run
// as root, whose rights read any file; a file's permissions then hold as they do for a user.
class FilesCheckedAsNobody {
 public:
  FilesCheckedAsNobody() : before_(geteuid() == 0 ? setfsuid(kNobody) : -1) {}
  ~FilesCheckedAsNobody() {
    if (before_ >= 0) setfsuid(static_cast<uid_t>(before_));
  }
  FilesCheckedAsNobody(const FilesCheckedAsNobody&) = delete;
  FilesCheckedAsNobody& operator=(const FilesCheckedAsNobody&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  int before_;
};

TEST_F(NumberFileTest, AnUnreadableFileIsRefused) {
  dir_.Write("locked.ico", "1");
  std::filesystem::permissions(dir_.path() / "locked.ico", std::filesystem::perms::none);
  const FilesCheckedAsNobody as_a_user;
  EXPECT_EQ(Failure([&] { files().Open("locked.ico", 1); }),
            "desk16: Permission denied: locked.ico");
}

struct ShortFileCase {
  const char* contents;
  std::size_t values;  // read before the end
};

TEST_F(NumberFileTest, ReadingPastTheEndFails) {
  // The literals are split after \x1A because a hexadecimal escape takes in every hexadecimal
  // digit that follows it, so a 1 or 3 written directly behind would become part of the escape.
  const ShortFileCase cases[] = {
      {"", 0},
      {"   ", 0},
      {"\x1A"
       "1",
       0},
      {"1,2", 2},
      {"1,2\r\n", 2},
      {"1 2  ", 2},
      {"1,2\x1A"
       "3",
       2},
  };
  for (const ShortFileCase& c : cases) {
    dir_.Write("short.ico", c.contents);
    // The previous case ended in a failure with channel 2 still open, and opening it again would
    // be refused.
    files().Reset();
    files().Open("short.ico", 2);
    std::vector<int> values;
    const std::string report = Failure([&] {
      // The loop has no exit of its own: it stops when a read fails and ends the program. The
      // values are kept outside the body so that those read before the failure can be counted;
      // "1,2\r\n" gives two, since the final line end starts no third item.
      for (;;) values.push_back(files().Read(2));
    });
    EXPECT_EQ(report, "desk16: Input past end of file: short.ico") << c.contents;
    EXPECT_EQ(values.size(), c.values) << c.contents;
  }
}

TEST_F(NumberFileTest, AValueOutOfRangeIsAnOverflow) {
  // Both limits of the range are accepted, and 40000 does no harm until it is reached: the open
  // and the two reads before it succeed.
  dir_.Write("big.ico", "32767,-32768\r\n40000\r\n");
  files().Open("big.ico", 1);
  EXPECT_EQ(files().Read(1), 32767);
  EXPECT_EQ(files().Read(1), -32768);
  EXPECT_EQ(Failure([&] { files().Read(1); }), "desk16: Overflow: big.ico");
}

TEST_F(NumberFileTest, ReadingAClosedChannelIsABadFileNumber) {
  // With no file on the channel the report gives the channel number in place of a name, and a
  // number outside the valid ones is reported in the same way.
  EXPECT_EQ(Failure([&] { files().Read(1); }), "desk16: Bad file number: channel 1");
  EXPECT_EQ(Failure([&] { files().Read(3); }), "desk16: Bad file number: channel 3");
}

}  // namespace
