// The Windows form of the launcher (launcher.h): each program begun by CreateProcessW with no
// console window of its own, its standard input NUL and no handle of desk16's but the standard
// output and error; all of them in one job, so that a kiosk ends the whole of what they started.
// A Child's `pid` holds the process's handle (HandleToLong: Windows keeps handles within 32
// bits so that they may be passed so), so that its id can never be taken by another process.
#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>

#include "host/programs/launcher.h"
#include "host/system/windows/text.h"

namespace host::programs {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// One word of a command line as the Windows runtimes read it back: quoted when it holds a
// space, a tab or a quote or is empty, a quote escaped by a backslash, and the backslashes before
// a quote (or before the closing quote) doubled.
void AppendWord(std::wstring& line, const std::wstring& word) {
  if (!line.empty()) line += L' ';
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The program's own name as Windows is to find it: a relative path is taken from where desk16
// started, as on POSIX (Windows would take it from desk16's current directory, its data
// directory); a bare name is searched for as Windows searches.
std::wstring ProgramName(const std::string& word, const std::filesystem::path& from) {
  std::filesystem::path name(host::system::Wide(word));
  if (name.is_relative() && name.has_parent_path() && !from.empty()) {
    name = (from / name).lexically_normal();
  }
  return name.wstring();
}

HANDLE Job() {
  static HANDLE job = CreateJobObjectW(nullptr, nullptr);
  return job;
}

HANDLE HandleOf(pid_t pid) { return LongToHandle(pid); }

// Asks each top-level window of the process to close, as its close box would.
BOOL CALLBACK CloseWindowOf(HWND window, LPARAM process) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(process)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

bool Ended(pid_t pid) { return WaitForSingleObject(HandleOf(pid), 0) == WAIT_OBJECT_0; }

}  // namespace

// The window rests on the window system's events alone here: a program's end is seen at the next.
int Launcher::ended_fd() const { return -1; }

std::string Launcher::Start(const Program& program) {
  std::wstring line;
  AppendWord(line, ProgramName(program.command[0], working_dir_));
  for (std::size_t i = 1; i < program.command.size(); ++i) {
    AppendWord(line, host::system::Wide(program.command[i]));
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
  HANDLE handles[] = {nothing, GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE)};
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = handles[0];
  start.hStdOutput = handles[1];
  start.hStdError = handles[2];
  PROCESS_INFORMATION started{};
  // Handles are inherited (the three standard ones); desk16's own files are opened not to be.
  const BOOL made =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr,
                     working_dir_.empty() ? nullptr : working_dir_.c_str(), &start, &started);
  const DWORD error = GetLastError();
  CloseHandle(nothing);
  if (!made) return program.command[0] + ": " + host::system::Reason(error);
  AssignProcessToJobObject(Job(), started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  running_.push_back({HandleToLong(started.hProcess), program.name});
  return "";
}

std::size_t Launcher::Reap() {
  const std::size_t before = running_.size();
  std::erase_if(running_, [](const Child& child) {
    if (!Ended(child.pid)) return false;
    CloseHandle(HandleOf(child.pid));
    return true;
  });
  return before - running_.size();
}

// Each program's windows are asked to close; after `grace` the job ends whatever is left of
// what they started.
void Launcher::EndAll(milliseconds grace) {
  for (const Child& child : running_) {
    EnumWindows(CloseWindowOf, static_cast<LPARAM>(GetProcessId(HandleOf(child.pid))));
  }
  const auto all_ended = [this] {
    for (const Child& child : running_)
      if (!Ended(child.pid)) return false;
    return true;
  };
  const auto deadline = Clock::now() + grace;
  while (!all_ended() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(10));
  TerminateJobObject(Job(), 1);
  for (const Child& child : running_) {
    WaitForSingleObject(HandleOf(child.pid), 1000);
    CloseHandle(HandleOf(child.pid));
  }
  running_.clear();
}

}  // namespace host::programs
