// The kept file (host/files/kept_file.h) with the disk misbehaving: the input chooses what the
// name holds first (nothing, an earlier file of the kind, an empty file, another file), a call
// of the system that fails (any one of pread, pwrite, ftruncate, fsync, fchmod, rename, with a
// full disk, a file too large or an I/O error) and a run of pieces appended with their tails,
// the file kept somewhere among them.
//
// What must hold, against a model of the bytes: until the file is kept the name holds what it
// held; once kept it holds the pieces so far with the last tail, after every piece, whether the
// piece was written or failed (a failed piece leaves the file as it was); a call fails only
// through the failing call of the system; another file is never replaced; and once closed,
// nothing is left beside the name.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "fuzz/fault_calls.h"
#include "fuzz/fuzz_support.h"
#include "host/files/kept_file.h"

namespace {

const host::FileKind kKind = {"KEPT", "a kept file", "only a kept file is replaced", true};
constexpr const char* kName = "kept.bin";
const fuzz::ScratchDirectory kScratch("desk16-fuzz-kept-file");

std::optional<std::string> Held() {
  std::ifstream in(kName, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RequireNothingBeside() {
  for (const auto& entry : std::filesystem::directory_iterator("."))
    fuzz::Require(entry.path().filename() == kName,
                  "a kept file left " + entry.path().filename().string() + " behind");
}

std::optional<std::string> Earlier(std::uint8_t choice) {
  switch (choice % 4) {
    case 1: return std::string("KEPT earlier;");
    case 2: return std::string();
    case 3: return std::string("someone's notes");
    default: return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const auto visit = kScratch.Enter();
  std::filesystem::remove(kName);
  const std::optional<std::string> earlier = Earlier(input.Byte());
  if (earlier) fuzz::WriteFile(kName, *earlier);
  constexpr int kErrors[] = {ENOSPC, EFBIG, EIO};
  fuzz::faults = {};
  fuzz::faults.at = input.Byte() % 48;
  fuzz::faults.error = kErrors[input.Byte() % 3];
  const bool other = earlier && !earlier->empty() && !earlier->starts_with("KEPT");

  fuzz::faults.armed = true;
  host::KeptFile file;
  std::string error;
  if (!file.Open(kName, kKind, error)) {
    fuzz::faults.armed = false;
    fuzz::Require(other || fuzz::faults.struck, "an opening failed by itself: " + error);
    fuzz::Require(Held() == earlier, "a failed opening touched the name");
    RequireNothingBeside();
    return 0;
  }
  fuzz::Require(!other, "another file was taken for an earlier one");
  std::string body, tail;  // the model: what the file holds is body + tail
  bool failed = false, kept = false;
  for (int step = 0; step < 64 && input.Byte() % 8 != 0; ++step) {
    if (input.Byte() % 4 == 0) {
      const bool now_kept = file.Keep(error);
      fuzz::Require(now_kept || fuzz::faults.struck || failed, "keeping failed by itself");
      kept = kept || now_kept;
    } else {
      const std::string piece = input.Text();
      const std::string next_tail = input.Byte() % 2 == 0 ? "" : ";";
      if (file.Append(piece, next_tail, error)) {
        fuzz::Require(!failed, "a piece was written after a failure");
        body += piece;
        tail = next_tail;
      } else {
        fuzz::Require(failed || fuzz::faults.struck, "a piece failed by itself: " + error);
        failed = true;
      }
    }
    fuzz::Require(Held() == (kept ? std::optional(body + tail) : earlier),
                  kept ? "the kept file does not hold its pieces" : "the name changed before the file was kept");
  }
  fuzz::faults.armed = false;
  file.Close(error);
  fuzz::Require(Held() == (kept ? std::optional(body + tail) : earlier), "closing changed the file");
  RequireNothingBeside();
  return 0;
}
