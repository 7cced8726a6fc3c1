// The command line: one table of the program's options, from which the options are parsed,
// `--help` is printed and the manual page desk16(1) is written at build time.
//
// Adding an option is one entry in kOptions (host/program/options.cpp) and, where it carries a
// setting, one field of Options (host/run/options.h), which the host that needs it reads: the
// entry names the option, its value, where it belongs (the window, the headless run, both, or
// alone like --help) and its help text, and sets the field.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/options.h"

namespace host {

// Which form of the command line an option belongs to.
enum class OptionForm {
  kAny,       // the window and the headless run
  kWindow,    // the window only: refused with --headless
  kHeadless,  // the headless run only: "NAME goes with --headless" without it
  kAlone,     // answers and exits, like --help and --version
  kCompare,   // --compare A.png B.png and what goes with it
};

struct OptionEntry {
  std::string_view name;   // "--scale"
  std::string_view alias;  // another spelling ("-h"), or empty
  std::string_view value;  // the value's name ("N"), or empty for a flag
  OptionForm form;
  // One paragraph for --help and the manual page; wrapped by both, so written on one line.
  std::string_view help;
  // Sets the option. `value` is the next argument for an option that takes one (nullopt when the
  // command line ends first). Returns the one-line reason for a bad value, or "".
  std::string (*set)(Options& options, std::optional<std::string_view> value);
  // What the option is told in the wrong form of the command line; empty: "NAME is for the
  // window, not --headless" (a window option) or "NAME goes with --headless" (a headless one).
  std::string_view wrong_form = {};
};

// A form of the command line, for the usage lines and the manual's synopsis.
struct CommandForm {
  std::string_view lead;      // the option that picks the form ("--headless"), or empty
  OptionForm options;         // the options listed in brackets: this form's and kAny
  std::string_view operands;  // after the options ("SCRIPT"), or empty
  std::string_view what;      // what the form does, one line
};

struct ExitStatus {
  int status;
  std::string_view when;
};

// Whether `entry` is listed with `form` in the usage lines: the form's own options, and those of
// every form where the form runs the desktop.
bool InForm(const OptionEntry& entry, const CommandForm& form);

std::span<const OptionEntry> OptionTable();
std::span<const CommandForm> CommandForms();
std::span<const ExitStatus> ExitStatuses();

// "desk16 X.Y.Z", the version given to CMake's project().
std::string_view VersionLine();

// Fills `options` from the arguments (without the program's name); on a bad command line returns
// the one-line reason, otherwise "".
std::string ParseOptions(const std::vector<std::string_view>& args, Options& options);

// The --help text.
void PrintHelp(std::ostream& out);

}  // namespace host
