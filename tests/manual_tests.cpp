// The manual pages and the program's own answers: --help and desk16(1) name the same options and
// keys, the pages render without a warning, carry the project's version, name every variable of
// the environment the program reads, and say nothing of a build tree an installed user lacks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/program/key_table.h"
#include "host/program/options.h"

namespace {

struct Output {
  int status;
  std::string out;
};

// Runs a shell command: its standard output, or with `errors` its standard error alone.
Output Shell(const std::string& command, bool errors = false) {
  std::string full = command + (errors ? " 2>&1 >/dev/null" : " 2>/dev/null");
  std::FILE* pipe = popen(full.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  int raw = pclose(pipe);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The part of `text` from the line `from` up to the next line that starts in column 0 with
// something other than a blank (the next heading).
std::string Section(const std::string& text, const std::string& from) {
  std::size_t start = text.find("\n" + from + "\n");
  if (start == std::string::npos) return "";
  start += from.size() + 2;
  std::size_t end = start;
  while ((end = text.find('\n', end)) != std::string::npos && end + 1 < text.size() &&
         (text[end + 1] == ' ' || text[end + 1] == '\n')) {
    ++end;
  }
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Every option named in `text`: words beginning with - or --.
std::set<std::string> OptionsNamed(const std::string& text) {
  std::set<std::string> names;
  static const std::regex option(R"((^|[\s\[|,(])(--?[a-z][a-z-]*))");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    names.insert((*it)[2]);
  }
  return names;
}

std::string Page(const std::string& name) { return std::string(DESK16_MAN_DIR) + "/" + name; }

// The page as `man` shows it, in plain text.
std::string Rendered(const std::string& page) {
  Output shown = Shell("MANWIDTH=100 MAN_KEEP_FORMATTING= man -l " + Quoted(page));
  EXPECT_EQ(shown.status, 0);
  return shown.out;
}

TEST(ManualTest, HelpAndThePageNameTheSameOptions) {
  Output help = Shell(Quoted(DESK16_BINARY) + " --help");
  ASSERT_EQ(help.status, 0);
  std::string page = Rendered(Page("desk16.1"));

  // The lines of usage against the synopsis, the options against the page's OPTIONS section.
  std::string usage = help.out.substr(0, help.out.find("\noptions:\n"));
  std::string listed = Section("\n" + help.out, "options:");
  std::set<std::string> in_usage = OptionsNamed(usage), in_options = OptionsNamed(listed);
  EXPECT_EQ(in_usage, OptionsNamed(Section(page, "SYNOPSIS")));
  EXPECT_EQ(in_options, OptionsNamed(Section(page, "OPTIONS")));

  // Both name every option of the table; its aliases are in the lists of options.
  for (const host::OptionEntry& entry : host::OptionTable()) {
    EXPECT_TRUE(in_usage.count(std::string(entry.name))) << entry.name;
    EXPECT_TRUE(in_options.count(std::string(entry.name))) << entry.name;
    if (!entry.alias.empty()) {
      EXPECT_TRUE(in_options.count(std::string(entry.alias))) << entry.alias;
    }
  }
}

TEST(ManualTest, ThePagesRenderWithoutWarnings) {
  for (const char* name : {"desk16.1", "desk16-script.5"}) {
    SCOPED_TRACE(name);
    std::string page = Quoted(Page(name));
    Output groff = Shell("groff -ww -man -Tutf8 " + page, true);
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.out, "");
    Output man = Shell("MANWIDTH=80 man --warnings=w -l " + page, true);
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.out, "");
  }
}

// Every key of the table, in both; and the ones a user looks for first are in the table.
TEST(ManualTest, HelpAndThePageNameEveryKey) {
  Output help = Shell(Quoted(DESK16_BINARY) + " --help");
  ASSERT_EQ(help.status, 0);
  const std::string listed = Section("\n" + help.out, "keys:");
  const std::string keys = Section(Rendered(Page("desk16.1")), "KEYS");
  for (const host::KeyEntry& key : host::KeyTable()) {
    EXPECT_NE(listed.find(std::string(key.keys)), std::string::npos) << key.keys;
    EXPECT_NE(keys.find(std::string(key.keys)), std::string::npos) << key.keys;
  }
  for (const char* named : {"PrintScreen", "Ctrl+F5", "Ctrl+V", "Shift+Insert", "Alt+Enter",
                            "Enter", "Escape", "Backspace", "36 characters", "hold Control Panel",
                            "click the clock", "Ctrl+Alt+End", "F2"}) {
    EXPECT_NE(keys.find(named), std::string::npos) << named;
  }
}

// The variables read anywhere in the program (the page reads none), each in ENVIRONMENT: every
// upper-case name quoted in a source that reads the environment. The tests' own hooks
// (DESK16_...) are not for users.
TEST(ManualTest, EveryVariableTheProgramReadsIsInTheEnvironmentSection) {
  const std::string environment = Section(Rendered(Page("desk16.1")), "ENVIRONMENT");
  const std::regex quoted(R"re("([A-Z][A-Z0-9_]+)")re");
  std::set<std::string> variables;
  const std::filesystem::path host = std::filesystem::path(DESK16_SOURCE_DIR) / "host";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(host)) {
    if (entry.path().extension() != ".cpp" || entry.path().parent_path().filename() == "web") {
      continue;
    }
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    if (source.find("getenv(") == std::string::npos) continue;
    for (std::sregex_iterator it(source.begin(), source.end(), quoted), end; it != end; ++it) {
      if (!(*it)[1].str().starts_with("DESK16_")) variables.insert((*it)[1]);
    }
  }
  EXPECT_TRUE(variables.count("DISPLAY") && variables.count("HOME")) << "the scan found too little";
  for (const std::string& variable : variables) {
    EXPECT_NE(environment.find(variable), std::string::npos) << variable;
  }
}

// The pages are for an installed desk16: no build tree, no checkout; FILES names what the install
// holds and the state the window keeps.
TEST(ManualTest, ThePagesAreForAnInstalledDesk16) {
  for (const char* name : {"desk16.1", "desk16-script.5"}) {
    const std::string page = Rendered(Page(name));
    for (const char* builder : {"build tree", "checkout", "desk16-data", "build/desk16"}) {
      EXPECT_EQ(page.find(builder), std::string::npos) << name << " names " << builder;
    }
  }
  const std::string files = Section(Rendered(Page("desk16.1")), "FILES");
  for (const char* named : {"share/desk16/", "desk16/window", "examples/tour.script"}) {
    EXPECT_NE(files.find(named), std::string::npos) << named;
  }
}

TEST(ManualTest, ThePageCarriesTheVersion) {
  EXPECT_NE(Rendered(Page("desk16.1")).find(std::string("desk16 ") + DESK16_VERSION),
            std::string::npos);
}

}  // namespace
