// The files a run writes as it goes that the command line asked for (the transcript, the
// recording): made beside their names before start-up, put in their names only once the run has
// passed its start-up checks (the window open, the expected screens read), so that a run that
// cannot start leaves every earlier file as it was; closed at the run's end, where a file cut
// short turns a good end into status 2.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class KeptFile;

class RunFiles {
 public:
  // `file` is open; `shown` is how a message names it ("the transcript t.txt"). A file whose
  // first piece is written only once the run goes (a recording) is not kept at the start
  // (`at_start` false): its writer keeps it with that piece, so that a first write that fails
  // leaves the earlier file.
  void Add(KeptFile& file, std::string shown, bool at_start = true);
  // Every file takes its name. False after one line on `err` for the first that cannot.
  bool Keep(std::ostream& err);
  // Closes every file. One that was cut short (its failure said when it happened), whose close
  // failed, or that another program replaced (both said here), turns `status` 0 into 2.
  int Finish(int status, std::ostream& err);

 private:
  struct Entry {
    KeptFile* file;
    std::string shown;
    bool at_start;
  };
  std::vector<Entry> files_;
};

// Where a file named on the command line as `given` is: under `started_in` (the directory desk16
// was started in) unless it is absolute. Nothing when it is relative and that directory is gone.
std::optional<std::filesystem::path> FromStart(const std::string& given,
                                               const std::filesystem::path& started_in);
inline constexpr std::string_view kStartGone = "the directory desk16 was started in is gone";

}  // namespace host
