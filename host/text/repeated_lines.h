// Lines said again and again, said once with a count. In a kiosk the desktop may fail the same
// way at every fresh start (a broken icon file: the error report, a key, the report again), and
// each error report writes its line to standard error: a flood of one line in a log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Text passes through whole lines at a time. A line the same as the one before is held back and
// counted; the count is said as "desk16: the line above came again N times" when N reaches 10,
// 100, 1000 and so on, when another line comes, and at the end.
class RepeatedLines {
 public:
  // What to pass on of `text` (pieces of any length, a line may end in a later piece).
  std::string Feed(std::string_view text);
  // What is still to be said at the end: the count not yet said, and a last line without its end.
  std::string Finish();

 private:
  std::string CountSaid() const;

  std::string partial_, last_;
  std::uint64_t again_ = 0, again_said_ = 0;
};

// While it lives, the C library's standard error stream (which the desktop's error report writes
// to) goes through a RepeatedLines; what it still holds is said when it goes. Where the C library
// cannot replace its streams, standard error is left as it is.
class RepeatedErrorLines {
 public:
  RepeatedErrorLines();
  ~RepeatedErrorLines();
  RepeatedErrorLines(const RepeatedErrorLines&) = delete;
  RepeatedErrorLines& operator=(const RepeatedErrorLines&) = delete;

 private:
  RepeatedLines lines_;
  void* stream_ = nullptr;   // the filtering stream, a FILE*
  void* previous_ = nullptr;  // standard error as it was
};

}  // namespace host
