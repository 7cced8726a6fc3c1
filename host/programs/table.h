// The programs table: the names the Run dialog may start and the command each starts, read from a
// small text file the user writes (`--programs FILE`). The desktop keeps the name typed into its
// Run field and nothing more; a host that was given a table looks that name up when the dialog
// closes.
//
// The file, one entry a line:
//   # a comment, and blank lines, are skipped
//   NOTEPAD   mousepad
//   GAME      dosbox -conf /srv/show/game.conf
//   "MY GAME" /opt/games/start "two words"
// A line is words parted by spaces or tabs. Double quotes make one word of what they hold, spaces
// included; inside them \" is a quote and \\ a backslash. Nothing else is special: no variables,
// no ~, no wildcards, no ; or | (the command is started directly, never by a shell), so every
// word reaches the program exactly as written. The first word is the name, the rest the command:
// its program, then its arguments. A name is what the Run field can hold (1 to 36 printable
// characters) and is matched without regard to case, as the pixel font shows every letter as a
// capital. The program is found as written: a bare name through PATH, a path as given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::programs {

struct Program {
  std::string name;                  // as the table writes it
  std::vector<std::string> command;  // the program, then its arguments; never empty
  int line = 0;                      // where the table gives it, from 1
};

// The longest name the Run field can hold, and the largest table read.
constexpr std::size_t kLongestName = 36;
constexpr std::size_t kLargestTableBytes = 64 * 1024;

class Table {
 public:
  // The table in `text`; on a bad line, nullopt and `error` says which line and why
  // ("line 3: the name has no command").
  static std::optional<Table> Parse(std::string_view text, std::string& error);
  // The table in the file: a regular file (a FIFO or a device is refused without waiting on it),
  // at most kLargestTableBytes. On failure `error` names the file and the reason.
  static std::optional<Table> Read(const std::filesystem::path& file, std::string& error);

  // The entry for a name typed into the Run field, or nullptr: the whole name, ignoring case.
  const Program* Find(std::string_view typed) const;
  const std::vector<Program>& Entries() const { return entries_; }

 private:
  std::vector<Program> entries_;
};

// The user's own table, used when no --programs is given: $XDG_CONFIG_HOME/desk16/programs, else
// ~/.config/desk16/programs (empty when neither variable is set to an absolute path).
std::filesystem::path UsersTable();

// The words of one line by the table's rule, or nullopt with `error` for an unclosed quote.
std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string& error);

}  // namespace host::programs
