#include "host/files/run_files.h"

#include "host/files/kept_file.h"

namespace host {

std::optional<std::filesystem::path> FromStart(const std::string& given,
                                               const std::filesystem::path& started_in) {
  const std::filesystem::path path(given);
  if (started_in.empty() && path.is_relative()) return std::nullopt;
  return started_in / path;
}

void RunFiles::Add(KeptFile& file, std::string shown, bool at_start) {
  files_.push_back({&file, std::move(shown), at_start});
}

bool RunFiles::Keep(std::ostream& err) {
  for (const Entry& entry : files_) {
    std::string error;
    if (entry.at_start && !entry.file->Keep(error)) {
      err << "desk16: cannot write " << entry.shown << ": " << error << "\n";
      return false;
    }
  }
  return true;
}

int RunFiles::Finish(int status, std::ostream& err) {
  bool whole = true;
  for (const Entry& entry : files_) {
    const bool was_kept = entry.file->kept();
    whole = whole && !entry.file->failed();
    std::string error;
    // A close that fails is a write that failed (the last bytes may not be kept); only a file
    // another program put in the name is lost.
    if (!entry.file->Close(error) && was_kept) {
      if (entry.file->replaced()) {
        err << "desk16: " << entry.shown << " is lost: " << error << "\n";
      } else {
        err << "desk16: cannot write " << entry.shown << ": " << error << "\n";
      }
      whole = false;
    }
  }
  files_.clear();
  return status == 0 && !whole ? 2 : status;
}

}  // namespace host
