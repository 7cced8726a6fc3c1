// The user's Pictures folder on Windows (pictures_dir.h): the known folder, wherever the user
// or an administrator has moved it, never a guessed path.
#include <shlobj.h>
#include <windows.h>

#include "host/files/pictures_dir.h"

namespace host {

std::filesystem::path PicturesDirectory(const std::filesystem::path& fallback) {
  wchar_t* found = nullptr;
  std::filesystem::path pictures;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &found) == S_OK) {
    pictures = found;
  }
  CoTaskMemFree(found);
  std::error_code code;
  return !pictures.empty() && std::filesystem::is_directory(pictures, code) ? pictures : fallback;
}

}  // namespace host
