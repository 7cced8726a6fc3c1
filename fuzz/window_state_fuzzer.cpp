// The remembered window's file read back (host/window/remembered.h): the input is the file.
//
// What must hold: a file is read or refused with one line of reason; what is read has every
// field in its range, and written again it is read back the same.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/window/remembered.h"

namespace {

const fuzz::ScratchDirectory kScratch("desk16-fuzz-window-state");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto visit = kScratch.Enter();
  fuzz::WriteFile("window", std::string_view(reinterpret_cast<const char*>(data), size));
  std::string problem;
  const auto read = host::ReadRememberedWindow("window", problem);
  if (!read) {
    fuzz::Require(!problem.empty() && problem.find('\n') == std::string::npos,
                  "a refusal is not one line: " + problem);
    return 0;
  }
  fuzz::Require(problem.empty(), "a window was read with a problem: " + problem);
  fuzz::Require(read->scale >= 1 && read->scale <= 8 && read->width >= 1 && read->height >= 1,
                "a field out of its range was read");
  std::string error;
  fuzz::Require(host::WriteRememberedWindow("again", *read, error), "not written again: " + error);
  const auto again = host::ReadRememberedWindow("again", problem);
  fuzz::Require(again && again->scale == read->scale && again->x == read->x &&
                    again->y == read->y && again->width == read->width &&
                    again->height == read->height && again->fullscreen == read->fullscreen,
                "written again, the window reads back otherwise: " + problem);
  return 0;
}
