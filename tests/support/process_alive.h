// Whether a process the test started (or its program started) still runs, read from /proc: a
// process that has ended but not yet been collected (a zombie) has ended.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

inline bool ProcessAlive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const std::size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}
