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

  // Creates the file (or replaces an earlier transcript) and writes its first line. False with
  // the reason in `error`.
  bool Open(const std::filesystem::path& path, std::string& error);
  // One announcement. A failed write is said once on `err`; the run goes on without the rest.
  void Say(const std::string& announcement, std::ostream& err);

  std::string name;  // how messages call the file

 private:
  KeptFile file_;
};

}  // namespace host
