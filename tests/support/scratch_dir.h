// The tests' one scratch directory: fresh, private, and the current directory for its lifetime
// (the desktop reads its icon files from the current directory). Removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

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
