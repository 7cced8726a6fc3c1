// Where the remembered window is kept on Windows (remembered.h): %LOCALAPPDATA%\Desk16\window,
// the local application data known folder (state that belongs to this machine, not roaming); and
// a new window is placed by its client area.
#include <shlobj.h>
#include <windows.h>

#include "host/window/remembered.h"

namespace host {

std::filesystem::path RememberedWindowFile() {
  wchar_t* found = nullptr;
  std::filesystem::path file;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &found) == S_OK) {
    file = std::filesystem::path(found) / L"Desk16" / L"window";
  }
  CoTaskMemFree(found);
  return file;
}

bool NewWindowPlacedByClientArea() { return true; }

}  // namespace host
