// Where the icon files are when the command line names no --data: found from where the running
// program is, so that an installed prefix moved elsewhere still finds its own files.
//   <bin>/../share/desk16   installed (bin/desk16 and share/desk16/ of one prefix)
//   <bin>/desk16-data       a build tree: the link to the checkout's data/ that CMake makes
// The desktop reads its files from its current directory; the host changes into the one found.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The directories tried, in order, for a program at `executable`.
std::vector<std::filesystem::path> DataDirCandidates(const std::filesystem::path& executable);

// The first candidate that is a directory, or nullopt; `tried` gets every candidate.
std::optional<std::filesystem::path> FindDataDir(const std::filesystem::path& executable,
                                                 std::vector<std::filesystem::path>& tried);

// The running program's own file (/proc/self/exe), or, where that cannot be read, `argv0` made
// absolute when it names a path.
std::filesystem::path RunningExecutable(const char* argv0);

// "tried A and B": the candidates for the one-line report that none was found.
std::string TriedList(const std::vector<std::filesystem::path>& tried);

}  // namespace host
