/*
 * Reads the programs table from disk and turns it into entries that can be looked up by name. Read
 * checks and loads the file, Parse cuts the text into lines, and ParseLine splits each into words
 * and checks them. Faults travel back through the `error` strings, each layer putting its own
 * place in front: the line number, then the file. An empty string stands for no fault, so callers
 * of Read and SplitWords must pass `error` in empty.
 */
#include "host/programs/table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/text/message_text.h"

namespace host::programs {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Folds ASCII letters only, whatever the locale; NameFault lets no other letters into a name.
char Folded(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

// Why a name cannot be typed into the Run field, or "".
std::string NameFault(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kLongestName)
    return "the name " + Shown(name) + " is longer than the " + std::to_string(kLongestName) +
           " characters the Run field holds";
  // Bytes beyond ASCII fail either way: negative where char is signed, so below 32, and above 126
  // where it is not.
  for (char c : name)
    if (c < 32 || c > 126)
      return "the name " + Shown(name) + " holds a character the Run field cannot take";
  return "";
}

// The next word of `line` from `at` (after any blanks) into `word`; false at the line's end.
bool NextWord(std::string_view line, std::size_t& at, std::string& word, std::string& error) {
  while (at < line.size() && Blank(line[at])) ++at;
  if (at == line.size()) return false;
  word.clear();
  bool quoted = false;
  // Quotes toggle in mid-word and are dropped, so a"b c"d is the one word ab cd, and "" is an
  // empty word rather than no word. A backslash before anything but a quote or a backslash stays
  // as written.
  for (; at < line.size() && (quoted || !Blank(line[at])); ++at) {
    const char c = line[at];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted && c == '\\' && at + 1 < line.size() &&
               (line[at + 1] == '"' || line[at + 1] == '\\')) {
      word += line[++at];
    } else {
      word += c;
    }
  }
  if (quoted) error = "a quote is not closed";
  // False means either the line's end or an unclosed quote; only `error` tells them apart.
  return !quoted;
}

// One line of the table: nullopt for a comment or a blank line, or the entry (`error` set when
// the line is bad).
std::optional<Program> ParseLine(std::string_view line, int number, std::string& error) {
  std::size_t first = 0;
  while (first < line.size() && Blank(line[first])) ++first;
  // A # opens a comment only as the first non-blank character; later in the line it belongs to a
  // word.
  if (first == line.size() || line[first] == '#') return std::nullopt;
  const auto words = SplitWords(line, error);
  if (!words) return std::nullopt;
  // The first word exists, since the line is known to hold a non-blank character.
  if (error = NameFault((*words)[0]); !error.empty()) return std::nullopt;
  if (words->size() < 2) {
    error = "the name " + Shown((*words)[0]) + " has no command";
    return std::nullopt;
  }
  if ((*words)[1].empty()) {
    error = "the name " + Shown((*words)[0]) + " has an empty program";
    return std::nullopt;
  }
  return Program{(*words)[0], {words->begin() + 1, words->end()}, number};
}

}  // namespace

std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string& error) {
  std::vector<std::string> words;
  std::string word;
  std::size_t at = 0;
  while (NextWord(line, at, word, error)) words.push_back(word);
  if (!error.empty()) return std::nullopt;
  return words;
}

std::optional<Table> Table::Parse(std::string_view text, std::string& error) {
  Table table;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string fault;
    std::optional<Program> entry = ParseLine(line, number, fault);
    // The fault is looked at before the entry, because ParseLine returns nullopt for a skipped
    // line as well as for a bad one.
    if (!fault.empty()) {
      error = "line " + std::to_string(number) + ": " + fault;
      return std::nullopt;
    }
    if (!entry) continue;
    if (const Program* earlier = table.Find(entry->name)) {
      error = "line " + std::to_string(number) + ": the name " + Shown(entry->name) +
              " is already given on line " + std::to_string(earlier->line);
      return std::nullopt;
    }
    // Adding an entry may move the others, so a pointer from Find must not be kept across it.
    table.entries_.push_back(std::move(*entry));
  }
  return table;
}

std::optional<Table> Table::Read(const std::filesystem::path& file, std::string& error) {
  const std::string named = "the programs table " + Shown(file.string());
  // O_NONBLOCK lets the open of a FIFO with no writer return at once. The type is then checked on
  // the open descriptor, so it is that of the very file read.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot read " + named + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat about {};
  std::string text;
  if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
    error = "cannot read " + named + ": it is not a regular file";
  } else if (static_cast<std::size_t>(about.st_size) > kLargestTableBytes) {
    error = "cannot read " + named + ": it is larger than " +
            std::to_string(kLargestTableBytes / 1024) + " KiB";
  } else {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && text.size() <= kLargestTableBytes)
      text.append(buffer, static_cast<std::size_t>(got));
    if (got < 0) error = "cannot read " + named + ": " + std::strerror(errno);
  }
  close(fd);
  if (!error.empty()) return std::nullopt;
  std::optional<Table> table = Parse(text, error);
  if (!table) error = named + ", " + error;
  return table;
}

std::filesystem::path UsersTable() {
  // A relative or empty value counts as unset, and HOME is tried next.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/')
    return std::filesystem::path(config) / "desk16/programs";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".config/desk16/programs";
  return {};
}

// The result points into this table and lasts no longer than it. Parse refuses duplicates, so the
// first match is the only one.
const Program* Table::Find(std::string_view typed) const {
  for (const Program& entry : entries_)
    if (SameName(entry.name, typed)) return &entry;
  return nullptr;
}

}  // namespace host::programs
