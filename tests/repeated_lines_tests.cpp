// A line said again and again is said once, with its count at each power of ten, when another
// line comes and at the end; lines may come in pieces of any length.
#include "host/text/repeated_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Again(int times) {
  return "desk16: the line above came again " + std::to_string(times) +
         (times == 1 ? " time\n" : " times\n");
}

TEST(RepeatedLinesTest, ALineSaidAgainIsCounted) {
  const std::string report = "desk16: Device I/O error: run.ico\n";
  const struct {
    std::string fed, passed, at_end;
  } cases[] = {
      {"a\nb\na\n", "a\nb\na\n", ""},
      {report + report, report, Again(1)},
      {report + report + "other\n" + report, report + Again(1) + "other\n" + report, ""},
      {"half a li", "", "half a li"},
      {"\n\n\n", "\n", Again(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fed);
    host::RepeatedLines lines;
    EXPECT_EQ(lines.Feed(c.fed), c.passed);
    EXPECT_EQ(lines.Finish(), c.at_end);
  }
}

// A flood of 19,104 reports, written a byte at a time: the line once, the count at 10, 100,
// 1000 and 10000 times, and the whole count at the end.
TEST(RepeatedLinesTest, AFloodIsSaidAtEachPowerOfTen) {
  const std::string report = "desk16: Device I/O error: run.ico\n";
  host::RepeatedLines lines;
  std::string passed;
  for (int i = 0; i < 19104; ++i) {
    for (char c : report) passed += lines.Feed(std::string(1, c));
  }
  EXPECT_EQ(passed, report + Again(10) + Again(100) + Again(1000) + Again(10000));
  EXPECT_EQ(lines.Finish(), Again(19103));
}

}  // namespace
