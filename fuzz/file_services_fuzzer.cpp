// The file services with the disk misbehaving: the desktop's reading of a number file, and the
// headless host's writing of a shot. The input's first three bytes choose how one of the calls
// goes wrong (an error, an interrupted call, or every call cut short) and which one; byte 3
// picks reading (even) or writing (odd); the rest is the file to read, or the pixels of the
// picture to write.
//
// Reading: a call interrupted or cut short changes nothing, the same values and the same end as
// reading the file undisturbed; an I/O error ends in the report "Device I/O error" and memory
// running out in "Out of memory", having read no value.
// Writing over an earlier shot: a call interrupted or cut short changes nothing, the picture is
// written whole; a full disk or a file too large (or a failing read of the earlier shot) fails
// the shot with the system's message, the earlier shot byte for byte as it was; either way
// nothing is left beside it.
//
// The faults are injected by defining read(), write(), pread() and pwrite() here: the C library's are called
// through, except while a call is armed and the chosen one comes round.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gfx/keys_clock_files.h"
#include "host/shots/png.h"
#include "tests/support/png_reader.h"

namespace {

enum class Fault : std::uint8_t { kNone, kError, kOtherError, kInterrupted, kShort, kCount };

struct Plan {
  Fault fault = Fault::kNone;
  unsigned at = 0;          // the call that fails, from 1 (kError, kOtherError, kInterrupted)
  std::size_t longest = 1;  // the most any call moves (kShort)
  bool armed = false;
  unsigned calls = 0;
  bool struck = false;  // the failing call came round
  int struck_error = 0;
} plan;

constexpr const char* kFile = "numbers.ico";

struct Reading {
  std::vector<int> values;
  int status = -1;
};

Reading ReadAll(std::size_t bound) {
  Reading reading;
  reading.status = fuzz::EndStatus([&] {
    OpenNumberFile(kFile, 1);
    for (;;) {
      reading.values.push_back(ReadNumber(1));
      fuzz::Require(reading.values.size() <= bound, "more items than bytes in the file");
    }
  });
  return reading;
}

const fuzz::ScratchDirectory kScratch("desk16-fuzz-file-services");

// The outcome of a call under the plan: -1 with errno set when it fails, else how many bytes it
// may move (0: all it was asked).
ssize_t Planned(std::size_t size, int error, int other_error) {
  ++plan.calls;
  if (plan.fault == Fault::kShort) return static_cast<ssize_t>(std::min(size, plan.longest));
  if (plan.calls != plan.at || plan.fault == Fault::kNone) return 0;
  plan.struck = true;
  errno = plan.fault == Fault::kError ? error : plan.fault == Fault::kOtherError ? other_error
                                                                                 : EINTR;
  plan.struck_error = errno;
  return -1;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using ReadCall = ssize_t (*)(int, void*, size_t);
  static const auto real = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
  if (!plan.armed) return real(fd, buffer, size);
  const ssize_t planned = Planned(size, EIO, ENOMEM);
  if (planned < 0) return -1;
  return real(fd, buffer, planned == 0 ? size : static_cast<size_t>(planned));
}

// A shot reads the earlier one, and writes its own, at a place.
extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t at) {
  using ReadCall = ssize_t (*)(int, void*, size_t, off_t);
  static const auto real = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "pread"));
  if (!plan.armed) return real(fd, buffer, size, at);
  const ssize_t planned = Planned(size, EIO, ENOMEM);
  if (planned < 0) return -1;
  return real(fd, buffer, planned == 0 ? size : static_cast<size_t>(planned), at);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t at) {
  using WriteCall = ssize_t (*)(int, const void*, size_t, off_t);
  static const auto real = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "pwrite"));
  if (!plan.armed) return real(fd, buffer, size, at);
  const ssize_t planned = Planned(size, ENOSPC, EFBIG);
  if (planned < 0) return -1;
  return real(fd, buffer, planned == 0 ? size : static_cast<size_t>(planned), at);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  using WriteCall = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
  if (!plan.armed) return real(fd, buffer, size);
  const ssize_t planned = Planned(size, ENOSPC, EFBIG);
  if (planned < 0) return -1;
  return real(fd, buffer, planned == 0 ? size : static_cast<size_t>(planned));
}

namespace {

void FuzzReading(const Plan& chosen, const std::string& file) {
  fuzz::WriteFile(kFile, file);
  fuzz::PowerOn();
  const Reading undisturbed = ReadAll(file.size());

  fuzz::PowerOn();
  plan = chosen;
  plan.armed = true;
  const Reading disturbed = ReadAll(file.size());
  plan.armed = false;

  const bool harmless = chosen.fault == Fault::kInterrupted || chosen.fault == Fault::kShort;
  if (harmless || !plan.struck) {
    fuzz::Require(disturbed.status == undisturbed.status && disturbed.values == undisturbed.values,
                  "an interrupted or short read changed what was read");
    return;
  }
  fuzz::RequireReport(disturbed.status, {chosen.fault == Fault::kError ? "Device I/O error"
                                                                       : "Out of memory"});
  fuzz::Require(disturbed.values.empty(), "values were read from a file that could not be read");
}

std::string Contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void FuzzWriting(const Plan& chosen, const std::string& bytes) {
  constexpr const char* kShot = "shot.png";
  const int w = 1 + static_cast<int>(bytes.size() % 64);
  const int h = 1 + static_cast<int>(bytes.size() / 64 % 64);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) % 16 : 0;
  const std::vector<std::uint8_t> earlier_pixels(4, 9);
  std::string error;
  fuzz::Require(host::WriteIndexedPng(kShot, earlier_pixels.data(), 2, 2, error),
                "the earlier shot could not be written: " + error);
  const std::string earlier = Contents(kShot);

  plan = chosen;
  plan.armed = true;
  const bool written = host::WriteIndexedPng(kShot, pixels.data(), w, h, error);
  plan.armed = false;

  const bool harmless = chosen.fault == Fault::kInterrupted || chosen.fault == Fault::kShort;
  if (written) {
    fuzz::Require(harmless || !plan.struck, "a shot was written through a failing write");
    std::vector<std::uint8_t> read;
    int read_w = 0, read_h = 0;
    fuzz::Require(ReadIndexedPng(kShot, read, read_w, read_h, error) && read_w == w &&
                      read_h == h && read == pixels,
                  "the shot written is not the picture: " + error);
  } else {
    fuzz::Require(!harmless && plan.struck, "a shot failed without a failing write: " + error);
    // The earlier shot is read too (is it a picture?), so a failing read can fail the shot.
    fuzz::Require(error == std::strerror(plan.struck_error) ||
                      error == "cannot read what it holds: " + std::string(std::strerror(plan.struck_error)),
                  "a failed shot gave another reason: " + error);
    fuzz::Require(Contents(kShot) == earlier, "a failed shot changed the earlier one");
  }
  for (const auto& entry : std::filesystem::directory_iterator("."))
    fuzz::Require(entry.path().filename() == kShot || entry.path().filename() == kFile,
                  "a shot left " + entry.path().filename().string() + " behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  Plan chosen;
  chosen.fault = static_cast<Fault>(input.Byte() % static_cast<int>(Fault::kCount));
  chosen.at = 1 + input.Byte() % 8;
  chosen.longest = 1 + input.Byte();
  const bool writing = input.Byte() % 2 == 1;
  const std::string rest = input.Rest();
  const auto visit = kScratch.Enter();
  if (writing) {
    FuzzWriting(chosen, rest);
  } else {
    FuzzReading(chosen, rest);
  }
  return 0;
}
