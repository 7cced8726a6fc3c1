/*
 * Writes each announcement as one appended line, after a first line that Open puts there and by
 * which a later run knows the file as one it may replace.
 */
#include "host/access/transcript.h"

#include <optional>

#include "host/files/run_files.h"
#include "host/text/message_text.h"

namespace host {
namespace {

const FileKind kTranscriptKind = {Transcript::kFirstLine, "a desk16 transcript",
                                  "a transcript replaces only an earlier transcript", true};

}  // namespace

bool Transcript::Open(const std::filesystem::path& path, std::string& error) {
  return file_.Open(path, kTranscriptKind, error) && file_.Append(kFirstLine, "", error);
}

bool Transcript::OpenGiven(const std::string& given, const std::filesystem::path& started_in,
                           std::string& failure) {
  const std::optional<std::filesystem::path> path = FromStart(given, started_in);
  // The reason given when FromStart finds no path; a failing Open puts its own in its place.
  std::string error(kStartGone);
  if (!path || !Open(*path, error)) {
    failure = "cannot write the transcript " + Shown(given) + ": " + error;
    return false;
  }
  name = given;
  return true;
}

void Transcript::Say(const std::string& announcement, std::ostream& err) {
  // A failed Append marks the file failed, so later announcements end here and the message comes
  // once.
  if (!file_.is_open() || file_.failed()) return;
  std::string error;
  if (!file_.Append(announcement + "\n", "", error)) {
    err << "desk16: cannot write the transcript " << Shown(name) << ": " << error
        << "; it ends here\n";
  }
}

}  // namespace host
