// desk16: the desktop in a window, or headless from a script.
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/data_dir.h"
#include "host/headless_host.h"
#include "host/message_text.h"
#include "host/options.h"
#include "host/window/window.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "desk16: " << message << "\n";
  return 2;
}

// Prints what --help or --version asked for; output that cannot be written is a failure.
int Answer(const std::string& text, const char* what) {
  if (host::WriteAll(std::cout, text)) return 0;
  return Fail(std::string("cannot write the ") + what + " to standard output: " +
              std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  // Past a file size limit a write then fails with "File too large", which a shot reports and
  // survives, instead of the signal ending the program with a truncated file.
  std::signal(SIGXFSZ, SIG_IGN);
  host::Options options;
  std::string bad =
      host::ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc), options);
  // The reason may quote an argument: any byte in it that is not printable is shown escaped.
  if (!bad.empty()) return Fail(host::Shown(bad) + "; try desk16 --help");
  if (options.help) {
    std::ostringstream help;
    host::PrintHelp(help);
    return Answer(help.str(), "usage");
  }
  if (options.version) return Answer(std::string(host::VersionLine()) + "\n", "version");
  std::error_code code;
  std::filesystem::path started_in = std::filesystem::current_path(code);
  host::Script script;
  if (options.headless) {
    if (int status = host::ReadHeadlessScript(*options.script, script, std::cerr)) return status;
  }
  if (options.data) {
    std::filesystem::current_path(*options.data, code);
    if (code) {
      return Fail("cannot use the data directory " + host::Shown(*options.data) + ": " +
                  code.message());
    }
  } else {
    std::vector<std::filesystem::path> tried;
    std::optional<std::filesystem::path> found =
        host::FindDataDir(host::RunningExecutable(argc > 0 ? argv[0] : nullptr), tried);
    if (found) std::filesystem::current_path(*found, code);
    if (!found || code) {
      return Fail("no data directory (" + host::TriedList(tried) + "); name one with --data DIR");
    }
  }
  if (options.headless) {
    host::HeadlessOptions headless;
    headless.update_expected = options.update_expected;
    if (options.film) headless.film = *options.film;
    return host::RunHeadlessScript(std::move(script), std::cerr, started_in, headless);
  }
  return host::RunWindow({options.scale.value_or(0), options.fullscreen, options.stats, started},
                         std::cerr);
}
