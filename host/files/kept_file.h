// A file written piece by piece as a run goes on, for recordings and films: after every piece
// the file is whole, so a crash, a kill or a full disk leaves a file that can still be used.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

class KeptFile {
 public:
  KeptFile() = default;
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  // Creates the file, or empties it. An existing file is replaced only if it is empty or begins
  // with `signature` (what this kind of file begins with), so that a mistyped name cannot wipe
  // out something else. False with the reason in `error`.
  bool Open(const std::filesystem::path& path, std::string_view signature, std::string& error);

  // Writes `piece` in place of the tail the last call left, then `tail` after it (the bytes that
  // close the file: a GIF's trailer, or nothing), each in one write. When the disk is full or the
  // write fails, the file is put back as it was before the call and false is returned with the
  // reason; after that every call fails at once.
  bool Append(std::string_view piece, std::string_view tail, std::string& error);

  bool is_open() const { return fd_ >= 0; }
  bool failed() const { return failed_; }
  void Close();

 private:
  bool WriteAt(off_t at, std::string_view bytes, std::string& error);

  int fd_ = -1;
  off_t end_ = 0;  // where the tail begins
  std::string tail_;
  bool failed_ = false;
};

}  // namespace host
