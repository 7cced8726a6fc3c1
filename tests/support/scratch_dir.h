// The tests' one scratch directory: fresh, private, and the current directory for its lifetime
// (the desktop reads its icon files from the current directory). Removed with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `contents` to `name` inside the directory.
  void Write(const std::string& name, const std::string& contents) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A file's bytes (empty when it cannot be read).
std::string FileBytes(const std::filesystem::path& path);
// The names in `dir`, sorted: so that a test can see that nothing was left beside a file.
std::vector<std::string> NamesIn(const std::filesystem::path& dir);
