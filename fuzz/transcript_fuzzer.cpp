// The transcript writer (host/access/transcript.h) with the disk misbehaving: announcements of
// any bytes but a line end, one call of the system failing (see fault_calls.h).
//
// What must hold: the transcript holds its first line and then each announcement said, a line
// each, up to the first that could not be written, which is said once on the error stream; a
// transcript that could not be made or kept leaves no file behind.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "fuzz/fault_calls.h"
#include "fuzz/fuzz_support.h"
#include "host/access/transcript.h"

namespace {

const fuzz::ScratchDirectory kScratch("desk16-fuzz-transcript");

std::string Held(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr const char* kName = "said.txt";
  fuzz::ByteReader input(data, size);
  const auto visit = kScratch.Enter();
  std::filesystem::remove(kName);
  fuzz::faults = {};
  fuzz::faults.at = input.Byte() % 40;
  fuzz::faults.error = input.Byte() % 2 == 0 ? ENOSPC : EIO;
  fuzz::faults.armed = true;
  std::ostringstream err;
  std::string expected(host::Transcript::kFirstLine), error;
  bool made = false;
  {
    host::Transcript transcript;
    transcript.name = kName;
    made = transcript.Open(kName, error) && transcript.file().Keep(error);
    fuzz::Require(made || fuzz::faults.struck, "a transcript failed by itself: " + error);
    bool cut = false;
    while (made && input.Byte() % 16 != 0) {
      std::string said = input.Text();
      std::erase(said, '\n');
      transcript.Say(said, err);
      cut = cut || transcript.file().failed();
      if (!cut) expected += said + "\n";
    }
    fuzz::Require(!cut || fuzz::faults.struck, "a transcript was cut by itself");
    const std::string said = err.str();
    fuzz::Require(said.empty() == !cut && std::count(said.begin(), said.end(), '\n') <= 1,
                  "a cut transcript is not said once: " + said);
  }
  fuzz::faults.armed = false;
  if (!made) {
    fuzz::Require(!std::filesystem::exists(kName), "a transcript that was never made is there");
  } else {
    fuzz::Require(Held(kName) == expected, "the transcript does not hold what was said");
  }
  for (const auto& entry : std::filesystem::directory_iterator("."))
    fuzz::Require(entry.path().filename() == kName, "a transcript left something behind");
  return 0;
}
