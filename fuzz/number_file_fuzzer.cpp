// OpenNumberFile and ReadNumber on arbitrary bytes. The input is the whole file. Reading item
// after item must end with "Input past end of file" or "Overflow", every item taking at least one
// byte of the file, and a second opening must read the same values again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gfx/keys_clock_files.h"

namespace {

constexpr const char* kFile = "numbers.ico";

struct Reading {
  std::vector<int> values;
  int status = -1;
};

Reading ReadAll(int channel, std::size_t bound) {
  Reading reading;
  reading.status = fuzz::EndStatus([&] {
    OpenNumberFile(kFile, channel);
    for (;;) {
      reading.values.push_back(ReadNumber(channel));
      fuzz::Require(reading.values.size() <= bound, "more items than bytes in the file");
    }
  });
  return reading;
}

const fuzz::ScratchDirectory kScratch("desk16-fuzz-number-file");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto visit = kScratch.Enter();
  fuzz::PowerOn();
  fuzz::WriteFile(kFile, std::string_view(reinterpret_cast<const char*>(data), size));
  const Reading first = ReadAll(1, size);
  fuzz::RequireReport(first.status, {"Input past end of file", "Overflow"});

  fuzz::PowerOn();
  const Reading second = ReadAll(2, size);
  fuzz::Require(second.status == first.status && second.values == first.values,
                "a second opening read different values");
  return 0;
}
