// Putting a shot's bytes in place: whole or not at all, and never over a file that is not an
// earlier picture. Scripts are shared, so a `shot` line must not be able to turn any file the user
// can write into a PNG, nor leave a truncated picture where a good one was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

struct FileKind;
// A shot: a PNG picture; an empty file is not one.
extern const FileKind kShotKind;

// Writes `bytes` (a whole PNG file) to `path` as a kept file (host/files/kept_file.h): to a new
// file beside it, flushed to the disk and put in its place only once complete; on any failure the
// new file is removed and whatever was at `path` is untouched. `path` must be a new name or an
// existing regular file that holds a PNG; anything else (another file, a link, a FIFO, a device)
// is refused. On failure returns false with the reason in `error` (the system's message, or why the name is refused).
bool WriteShotFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace host
