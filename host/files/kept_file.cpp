#include "host/files/kept_file.h"

#include <vector>

namespace host {
namespace {

// Whether `path` may be replaced by a file of `kind`; `mode` is then what the earlier file had
// (0 for a new name).
bool MayReplace(const std::filesystem::path& path, const FileKind& kind, unsigned& mode,
                std::string& error) {
  files::NameInfo info;
  if (!files::LookAt(path, info, error)) return false;
  const std::string rule(kind.rule);
  switch (info.holds) {
    case files::Holds::kNothing: mode = 0; return true;
    case files::Holds::kDirectory: error = files::Reason(EISDIR); return false;
    case files::Holds::kLink: error = "it is a symbolic link; " + rule; return false;
    case files::Holds::kSpecial: error = "it is not a regular file; " + rule; return false;
    case files::Holds::kFile: break;
  }
  const files::Handle file = files::OpenToRead(path, false, error);
  if (file == files::kNoHandle) {
    error = "cannot read what it holds: " + error;
    return false;
  }
  std::string head(kind.signature.size(), '\0');
  std::size_t got = 0;
  const bool read = files::ReadAt(file, 0, head.data(), head.size(), got, error);
  files::CloseQuietly(file);
  const bool empty = got == 0;
  if (!read) {
    error = "cannot read what it holds: " + error;
    return false;
  }
  if (!(empty && kind.empty_is_earlier) && (got != head.size() || head != kind.signature)) {
    error = "it is a file that is not " + std::string(kind.named) + "; " + rule;
    return false;
  }
  mode = info.mode;
  return true;
}

}  // namespace

bool MayWrite(const std::filesystem::path& path, const FileKind& kind, std::string& error) {
  unsigned mode = 0;
  return MayReplace(path, kind, mode, error);
}

KeptFile::~KeptFile() {
  std::string ignored;
  Close(ignored);
}

bool KeptFile::Open(const std::filesystem::path& path, const FileKind& kind, std::string& error,
                    bool new_name_only) {
  Close(error);
  error.clear();
  failed_ = kept_ = replaced_ = false;
  end_ = 0;
  tail_.clear();
  unsigned mode = 0;
  if (!MayReplace(path, kind, mode, error)) return false;
  files::RemoveLeftovers(path.parent_path());
  const files::Handle file = files::CreateBeside(path, temporary_, error);
  if (file == files::kNoHandle) return false;
  if (mode != 0 && !files::SetMode(file, mode, error)) {
    files::CloseQuietly(file);
    files::Remove(temporary_);
    return false;
  }
  file_ = file;
  path_ = path;
  new_name_only_ = new_name_only;
  return true;
}

bool KeptFile::Append(std::string_view piece, std::string_view tail, std::string& error) {
  if (file_ == files::kNoHandle || failed_) {
    error = "the file is no longer being written";
    return false;
  }
  // The piece's first bytes go over the old tail last, in one small write: until then the old
  // tail stands before whatever part of the rest got written.
  const std::size_t first = piece.size() >= tail_.size() ? tail_.size() : 0;
  std::string rest;
  rest.reserve(piece.size() - first + tail.size());
  rest.append(piece.substr(first)).append(tail);
  const std::int64_t at = end_ + static_cast<std::int64_t>(first);
  // A tail shorter than the last one leaves that one's end behind, cut off last.
  const std::int64_t size = at + static_cast<std::int64_t>(rest.size());
  const bool shorter = size < end_ + static_cast<std::int64_t>(tail_.size());
  if (!files::WriteAt(file_, at, rest, error) ||
      (first > 0 && !files::WriteAt(file_, end_, piece.substr(0, first), error)) ||
      (shorter && !files::Truncate(file_, size, error))) {
    Restore(error);
    return false;
  }
  end_ += static_cast<std::int64_t>(piece.size());
  tail_ = tail;
  return true;
}

bool KeptFile::Rewrite(std::int64_t at, std::string_view bytes, std::string& error) {
  if (file_ == files::kNoHandle || failed_) {
    error = "the file is no longer being written";
    return false;
  }
  if (at < 0 || at + static_cast<std::int64_t>(bytes.size()) > end_) {
    failed_ = true;
    error = "a rewrite past what was written";
    return false;
  }
  if (files::WriteAt(file_, at, bytes, error)) return true;
  failed_ = true;
  return false;
}

// Back to the file as it was: the old tail (those bytes are on the disk already, so this needs no
// new space), and nothing after it.
bool KeptFile::Restore(std::string& error) {
  failed_ = true;
  std::string ignored;
  const bool back = files::WriteAt(file_, end_, tail_, ignored) &&
                    files::Truncate(file_, end_ + static_cast<std::int64_t>(tail_.size()), ignored);
  if (!back) error += "; the file may end in a partial piece";
  return back;
}

bool KeptFile::Keep(std::string& error) {
  if (file_ == files::kNoHandle || failed_) {
    error = "the file is no longer being written";
    return false;
  }
  if (kept_) return true;
  if (!files::Sync(file_, error) || !files::Rename(temporary_, path_, !new_name_only_, error)) {
    failed_ = true;
    return false;
  }
  kept_ = true;
  return true;
}

bool KeptFile::Close(std::string& error) {
  if (file_ == files::kNoHandle) return true;
  bool whole = true;
  if (kept_ && !files::StillNamed(file_, path_)) {
    error = "another program put its own file in its place while this one was written";
    replaced_ = true;
    whole = false;
  }
  std::string closing;
  if (!files::Close(file_, closing) && whole) {
    error = closing;
    whole = false;
  }
  file_ = files::kNoHandle;
  if (!kept_) files::Remove(temporary_);
  return whole;
}

bool WriteWholeFile(const std::filesystem::path& path, const FileKind& kind,
                    std::string_view bytes, std::string& error) {
  KeptFile file;
  if (!file.Open(path, kind, error) || !file.Append(bytes, "", error) || !file.Keep(error)) {
    return false;
  }
  // Flushed and in place: another run's file put there since is as whole, and the last one wins.
  std::string ignored;
  file.Close(ignored);
  return true;
}

bool ReadFileStart(const std::filesystem::path& path, std::size_t most, std::string& text,
                   std::string& error) {
  const files::Handle file = files::OpenToRead(path, true, error);
  if (file == files::kNoHandle) return false;
  text.assign(most, '\0');
  std::size_t got = 0;
  const bool read = files::ReadOn(file, text.data(), text.size(), got, error);
  files::CloseQuietly(file);
  text.resize(got);
  return read;
}

}  // namespace host
