/*
 * Hands WriteWholeFile the PNG signature and the refusal wording, so a shot needs no checking or
 * writing code of its own.
 */
#include "host/files/shot_file.h"

#include "host/files/kept_file.h"

namespace host {

const FileKind kShotKind = {"\x89PNG\r\n\x1a\n", "a PNG picture",
                            "a shot replaces only an earlier shot", false};

bool WriteShotFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  return WriteWholeFile(path, kShotKind, bytes, error);
}

}  // namespace host
