// How every file Desk16 writes is kept: shots, films, transcripts, recordings, the remembered
// window. A file is made beside its name under a name of its own, and takes the name only whole
// (KeptFile::Keep), so nothing of an earlier file is touched before then: not by a start-up that
// fails, nor by a first write that fails, nor by a kill. A name is written only when it is new or
// holds an earlier file of the same kind; a link, a FIFO, a device, a directory or some other
// file is refused and left as it was.
//
// Files that grow as the run goes on (films, transcripts, recordings) take their name once their
// first piece is whole and then grow in place, so that a person can watch a film or read a
// transcript being made, and a crash or a kill leaves every piece written so far. After every
// piece the file is whole: a piece is written so that the file holds either the earlier pieces
// with their tail or the new piece with its tail, never a part of one (a kill between two writes
// leaves the old tail before the part written, and a GIF reader stops at its trailer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/files/system_files.h"

namespace host {

// What a name may hold for Desk16 to replace it: an earlier file of the same kind.
struct FileKind {
  std::string_view signature;  // what every file of the kind begins with
  std::string_view named;      // "a PNG picture": "it is a file that is not a PNG picture"
  std::string_view rule;       // "a shot replaces only an earlier shot", said with a refusal
  bool empty_is_earlier;       // an empty file may be replaced (left by a run that failed)
};

class KeptFile {
 public:
  KeptFile() = default;
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  // Checks that `path` may be written (a new name, or an earlier file of `kind`) and makes the
  // new, empty file beside it, with the earlier file's permissions. Nothing at `path` is touched.
  // With `new_name_only` the file will take the name only while no other file has it (a capture
  // that chose a free name). False with the reason in `error`.
  bool Open(const std::filesystem::path& path, const FileKind& kind, std::string& error,
            bool new_name_only = false);

  // Writes `piece` in place of the tail the last call left, then `tail` after it (the bytes that
  // close the file: a GIF's trailer, or nothing). When the disk is full or a write fails, the
  // file is put back as it was before the call and false is returned with the reason; after that
  // every call fails at once.
  bool Append(std::string_view piece, std::string_view tail, std::string& error);
  // Writes `bytes` over what the file already holds from `at` (a header's counts, brought up to
  // the pieces appended), the file's size unchanged: a reader finds the earlier count or the new
  // one, each true of the file as it then stands. A failure is as Append's.
  bool Rewrite(std::int64_t at, std::string_view bytes, std::string& error);

  // The file, flushed to the disk, takes its name. Until then it is only beside it.
  bool Keep(std::string& error);

  // Closes the file. One never kept is removed. False, with the reason, when the name no longer
  // holds this file (another run put its own there while this one was written: replaced() then
  // tells so) or when the system says the close failed.
  bool Close(std::string& error);

  bool is_open() const { return file_ != files::kNoHandle; }
  bool kept() const { return kept_; }
  bool failed() const { return failed_; }
  bool replaced() const { return replaced_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  bool Restore(std::string& error);

  files::Handle file_ = files::kNoHandle;
  std::filesystem::path path_, temporary_;
  bool new_name_only_ = false;
  bool kept_ = false;
  std::int64_t end_ = 0;  // where the tail begins
  std::string tail_;
  bool failed_ = false;
  bool replaced_ = false;
};

// Whether `path` may be written as a file of `kind` (a new name, or an earlier file of the
// kind), as KeptFile::Open checks it: false with the refusal in `error`. A link is not followed
// and nothing but a regular file is opened.
bool MayWrite(const std::filesystem::path& path, const FileKind& kind, std::string& error);

// Writes `bytes` (a whole file of `kind`) to `path` as a KeptFile: beside it, flushed, then in
// its place. Two runs writing one name at once leave one of their files, whole.
bool WriteWholeFile(const std::filesystem::path& path, const FileKind& kind,
                    std::string_view bytes, std::string& error);

// Reads the first `most` bytes of a regular file (all of a shorter one) into `text`, never
// waiting on a FIFO or a device. False with the reason ("it is a FIFO, not a regular file", the
// system's message).
bool ReadFileStart(const std::filesystem::path& path, std::size_t most, std::string& text,
                   std::string& error);

}  // namespace host
