// desk16: the desktop in a window, or headless from a script.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless_host.h"
#include "host/window/window.h"

namespace {

constexpr const char* kUsage =
    "usage: desk16 [--data DIR] [--scale N] [--fullscreen] [--stats]\n"
    "                                                        the desktop in a window\n"
    "       desk16 --headless [--data DIR] [--update-expected] [--film OUT.gif] SCRIPT\n"
    "                                                        no window: input from SCRIPT (a "
    "file,\n"
    "                                                        or - for standard input)\n"
    "options:\n"
    "  --data DIR     change into DIR, where the icon files are, before the desktop starts\n"
    "  --scale N      show each pixel as N x N (1 to 8; default: the largest that fits, at most "
    "3)\n"
    "  --fullscreen   start in full screen (Alt+Enter switches)\n"
    "  --stats        at exit, print to standard error the frames presented, polls per second,\n"
    "                 the program's processor time, and the time from an input to the frame\n"
    "                 that shows it (median and 99th percentile)\n"
    "  --headless     run without a window; shots are written relative to the directory\n"
    "                 desk16 was started in\n"
    "  --update-expected  with --headless: each expect line writes its file (the screen as\n"
    "                 it is then) instead of comparing\n"
    "  --film OUT.gif with --headless: write an animated GIF of the run, a frame for each\n"
    "                 change of the picture, timed by the script's virtual clock\n"
    "  --help         show this text\n"
    "exit status: 0 after Shutdown or the end of the script, 1 after an error report,\n"
    "             2 for a bad command line or script, 3 when an expect line found the\n"
    "             screen different\n";

constexpr int kLargestScale = 8;

struct Options {
  bool help = false;
  bool headless = false;
  std::optional<std::string> data;
  std::optional<int> scale;
  bool fullscreen = false;
  bool stats = false;
  bool update_expected = false;
  std::optional<std::string> film;
  std::optional<std::string> script;
};

std::optional<int> ScaleNamed(std::string_view text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kLargestScale) return std::nullopt;
  return text[0] - '0';
}

// Fills `options` from the arguments; on a bad command line returns the one-line reason.
std::string ParseOptions(const std::vector<std::string_view>& args, Options& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    bool has_value = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--update-expected") {
      options.update_expected = true;
    } else if (arg == "--data") {
      if (!has_value) return "--data needs a directory";
      options.data = std::string(args[++i]);
    } else if (arg == "--film") {
      if (!has_value) return "--film needs a file name (OUT.gif)";
      options.film = std::string(args[++i]);
    } else if (arg == "--scale") {
      options.scale = has_value ? ScaleNamed(args[++i]) : std::nullopt;
      if (!options.scale) return "--scale needs a whole number from 1 to 8";
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + std::string(arg) + "'";
    } else if (options.script) {
      return "unexpected argument '" + std::string(arg) + "'";
    } else {
      options.script = std::string(arg);
    }
  }
  if (options.help) return "";
  if (!options.headless && options.script) {
    return "unexpected argument '" + *options.script + "' (a SCRIPT goes with --headless)";
  }
  if (options.headless && !options.script) return "--headless needs a SCRIPT (a file, or -)";
  if (options.headless && (options.scale || options.fullscreen)) {
    return "--scale and --fullscreen are for the window, not --headless";
  }
  if (options.headless && options.stats) return "--stats is for the window, not --headless";
  if (!options.headless && options.update_expected) return "--update-expected goes with --headless";
  if (!options.headless && options.film) {
    return "--film goes with --headless (in the window, Ctrl+F5 films)";
  }
  return "";
}

// The whole script, from a file or (for "-") standard input.
bool ReadScript(const std::string& name, std::string& text, std::string& error) {
  std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  std::size_t got;
  bool failed = false;
  try {
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  } catch (const std::bad_alloc&) {
    failed = true;
    error = "the script is too big to hold in memory";
  }
  if (!failed && std::ferror(file) != 0) {
    failed = true;
    error = std::strerror(errno);
  }
  if (file != stdin) std::fclose(file);
  return !failed;
}

int Fail(const std::string& message) {
  std::cerr << "desk16: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  Options options;
  std::string bad = ParseOptions(std::vector<std::string_view>(argv + 1, argv + argc), options);
  if (!bad.empty()) return Fail(bad + "; try desk16 --help");
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  std::error_code code;
  std::filesystem::path started_in = std::filesystem::current_path(code);
  std::string script, error;
  if (options.headless && !ReadScript(*options.script, script, error)) {
    return Fail("cannot read " + *options.script + ": " + error);
  }
  if (options.data) {
    std::filesystem::current_path(*options.data, code);
    if (code) return Fail("cannot use the data directory " + *options.data + ": " + code.message());
  }
  if (options.headless) {
    host::HeadlessOptions headless;
    headless.update_expected = options.update_expected;
    if (options.film) headless.film = *options.film;
    return host::RunHeadlessScript(script, std::cerr, started_in, headless);
  }
  return host::RunWindow({options.scale.value_or(0), options.fullscreen, options.stats, started},
                         std::cerr);
}
