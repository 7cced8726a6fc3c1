// mark NAME ARGS...: ARGS, one a line in UTF-8, in ran-NAME (written whole, then renamed into
// place): the programs window test's own program, built for Windows so that the Windows build
// under wine starts a program of its own kind (tests/cross/cross-test).
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  wchar_t part[600];
  wchar_t whole[600];
  swprintf(part, 600, L"ran-%ls.new", argv[1]);
  swprintf(whole, 600, L"ran-%ls", argv[1]);
  FILE* file = _wfopen(part, L"wb");
  if (file == NULL) return 1;
  for (int i = 2; i < argc; ++i) {
    char line[4096];
    if (WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, line, sizeof line, NULL, NULL) <= 0) return 1;
    fprintf(file, "%s\n", line);
  }
  if (fclose(file) != 0) return 1;
  return MoveFileExW(part, whole, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
