// --transcript FILE: the announcements of a run (host/access/announcer.h), one a line, each written
// whole as it is made, so tests and people can read what a screen reader would have said.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "host/files/kept_file.h"

namespace host {

class Transcript {
 public:
  static constexpr std::string_view kFirstLine = "# desk16 transcript\n";

  // Makes the file beside `path` (which must be new or an earlier transcript: see
  // host/files/kept_file.h) and writes its first line; it takes its name when the run has
  // started (file().Keep()). False with the reason in `error`.
  bool Open(const std::filesystem::path& path, std::string& error);
  // The same for the file named `given` on the command line (host/files/run_files.h: FromStart),
  // which then names it. False with the whole message in `failure`.
  bool OpenGiven(const std::string& given, const std::filesystem::path& started_in,
                 std::string& failure);
  // One announcement. A failed write is said once on `err`; the run goes on without the rest.
  void Say(const std::string& announcement, std::ostream& err);

  std::string name;  // how messages call the file
  KeptFile& file() { return file_; }

 private:
  KeptFile file_;
};

}  // namespace host
