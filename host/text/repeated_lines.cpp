/*
 * Holds back repeats of a line and says how many there were. Feed joins pieces into lines and
 * compares each with the last; Finish gives out what is left. RepeatedErrorLines puts this behind
 * stderr through a custom glibc stream, whose writes go through Feed and then Say to the file
 * descriptor.
 */
#include "host/text/repeated_lines.h"

#include <unistd.h>

#include <cstdio>

namespace host {

std::string RepeatedLines::CountSaid() const {
  return "desk16: the line above came again " + std::to_string(again_) +
         (again_ == 1 ? " time\n" : " times\n");
}

std::string RepeatedLines::Feed(std::string_view text) {
  std::string out;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    partial_.append(text.substr(0, end + 1));
    text.remove_prefix(end + 1);
    if (partial_ == last_) {
      ++again_;
      // 10, 100, 1000...: a flood is said a few times, never line by line.
      std::uint64_t power = 10;
      while (power < again_) power *= 10;
      // At 10 repeats power is 10 and the count is said; at 11 it has grown to 100, so nothing is
      // said until then.
      if (power == again_) out += CountSaid(), again_said_ = again_;
    } else {
      // The count is the total, not the rest: after 12 repeats, 10 was said already and 12 is said
      // now.
      if (again_ != again_said_) out += CountSaid();
      out += partial_;
      last_ = partial_;
      again_ = again_said_ = 0;
    }
    partial_.clear();
  }
  partial_.append(text);
  return out;
}

std::string RepeatedLines::Finish() {
  std::string out = again_ != again_said_ ? CountSaid() : std::string();
  out += partial_;
  partial_.clear();
  again_ = again_said_ = 0;
  last_.clear();
  return out;
}

namespace {

void Say(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    // Gives up on an error, as there is nowhere left to report it.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

#if defined(__GLIBC__)

namespace {

ssize_t WriteThrough(void* cookie, const char* bytes, size_t size) {
  Say(static_cast<RepeatedLines*>(cookie)->Feed(std::string_view(bytes, size)));
  // Claims every byte even when Say gave up, so the stream sees no short write.
  return static_cast<ssize_t>(size);
}

}  // namespace

RepeatedErrorLines::RepeatedErrorLines() {
  cookie_io_functions_t calls{};
  calls.write = WriteThrough;
  FILE* stream = fopencookie(&lines_, "w", calls);
  if (stream == nullptr) return;
  // Unbuffered, so each write reaches Feed without waiting for a flush.
  setvbuf(stream, nullptr, _IONBF, 0);
  std::fflush(stderr);
  previous_ = stderr;
  stream_ = stream;
  stderr = stream;  // glibc's standard streams are variables a program may set
}

RepeatedErrorLines::~RepeatedErrorLines() {
  if (stream_ == nullptr) return;
  // stderr is put back before the stream closes, so it never names a closed one; Finish comes
  // last, after anything the close may still pass to lines_.
  stderr = static_cast<FILE*>(previous_);
  std::fclose(static_cast<FILE*>(stream_));
  Say(lines_.Finish());
}

#else

RepeatedErrorLines::RepeatedErrorLines() = default;
RepeatedErrorLines::~RepeatedErrorLines() = default;

#endif

}  // namespace host
