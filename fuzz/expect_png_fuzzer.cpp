// The expected screen's reader (host/shots/png.h, DecodeScreenPng): the input is the PNG file.
//
// What must hold: a file is read as a 640x480 screen of the desktop's colour indices or refused
// with a reason of one line; a screen read, written as a shot and read again, is the same.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/shots/png.h"

namespace {

const fuzz::ScratchDirectory kScratch("desk16-fuzz-expect-png");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> screen;
  std::string error;
  if (!host::DecodeScreenPng(std::string_view(reinterpret_cast<const char*>(data), size), screen,
                             error)) {
    fuzz::Require(!error.empty() && error.find('\n') == std::string::npos,
                  "a refusal is not one line: " + error);
    return 0;
  }
  fuzz::Require(screen.size() == 640u * 480u, "a screen of another size was read");
  for (std::uint8_t index : screen) fuzz::Require(index < 16, "a colour outside the 16 was read");
  const auto visit = kScratch.Enter();
  fuzz::Require(host::WriteIndexedPng("again.png", screen.data(), 640, 480, error),
                "the screen could not be written: " + error);
  std::vector<std::uint8_t> again;
  fuzz::Require(host::ReadScreenPng("again.png", again, error) && again == screen,
                "the screen written and read again differs: " + error);
  return 0;
}
