// Writes the manual page desk16(1) at build time from the program's own option table, so that
// the page and `desk16 --help` always name the same options.
//   man_page OUTPUT DATE
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "host/program/options.h"

namespace {

// Text for a roff text line: backslashes kept, a minus that starts a word (an option's dashes,
// "-" for standard input) written as a minus sign, other hyphens left as hyphens.
std::string Roff(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      bool starts_word = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '[' ||
                         text[i - 1] == '-' || text[i - 1] == '|';
      out += starts_word ? "\\-" : "-";
    } else {
      out += c;
    }
  }
  return out;
}

// A text line of its own; a leading dot or quote would be read as a request.
void Line(std::ostream& out, std::string_view text) {
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out << "\\&";
  out << text << "\n";
}

std::string Bold(std::string_view text) { return "\\fB" + Roff(text) + "\\fR"; }
std::string Italic(std::string_view text) { return "\\fI" + Roff(text) + "\\fR"; }

std::string Label(const host::OptionEntry& entry) {
  std::string label = Bold(entry.name);
  if (!entry.value.empty()) label += " " + Italic(entry.value);
  if (!entry.alias.empty()) label += ", " + Bold(entry.alias);
  return label;
}

// The synopsis is not hyphenated, nor an option broken at its own hyphens: an option broken at a
// line's end would read as another.
void Synopsis(std::ostream& out) {
  out << ".SH SYNOPSIS\n.nh\n";
  bool first = true;
  for (const host::CommandForm& form : host::CommandForms()) {
    if (!first) out << ".br\n";
    first = false;
    std::string line = Bold("desk16");
    if (!form.lead.empty()) line += " " + Bold(form.lead);
    for (const host::OptionEntry& entry : host::OptionTable()) {
      if (entry.name == form.lead) continue;
      if (host::InForm(entry, form)) {
        line += " \\%[" + Bold(entry.name);
        if (!entry.value.empty()) line += " " + Italic(entry.value);
        line += "]";
      }
    }
    if (!form.operands.empty()) line += " " + Italic(form.operands);
    Line(out, line);
  }
  std::string alone = Bold("desk16");
  const char* bar = " ";
  for (const host::OptionEntry& entry : host::OptionTable()) {
    if (entry.form != host::OptionForm::kAlone) continue;
    alone += bar + Bold(entry.name);
    bar = " | ";
  }
  out << ".br\n";
  Line(out, alone);
  out << ".hy\n";
}

void Options(std::ostream& out) {
  out << ".SH OPTIONS\n";
  for (const host::OptionEntry& entry : host::OptionTable()) {
    out << ".TP\n";
    Line(out, Label(entry));
    std::string text = Roff(entry.help);
    if (entry.form == host::OptionForm::kWindow) text += " (window only)";
    if (entry.form == host::OptionForm::kHeadless && entry.name != "--headless") {
      text += " (with " + Bold("--headless") + " only)";
    }
    if (entry.form == host::OptionForm::kCompare && entry.name != "--compare") {
      text += " (with " + Bold("--compare") + " only)";
    }
    Line(out, text);
  }
}

void ExitStatus(std::ostream& out) {
  out << ".SH EXIT STATUS\n";
  for (const host::ExitStatus& status : host::ExitStatuses()) {
    out << ".TP\n";
    Line(out, Bold(std::to_string(status.status)));
    Line(out, Roff(status.when));
  }
}

// An example: what it does, then the command as a literal display.
void Example(std::ostream& out, std::string_view what, std::string_view command) {
  out << ".PP\n";
  Line(out, Roff(what));
  out << ".PP\n.RS 4\n.EX\n";
  Line(out, Roff(command));
  out << ".EE\n.RE\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: man_page OUTPUT DATE\n";
    return 2;
  }
  std::ostringstream out;
  std::string_view version = host::VersionLine();
  out << ".TH DESK16 1 \"" << argv[2] << "\" \"" << version << "\" \"User Commands\"\n";
  out << ".SH NAME\n";
  Line(out, "desk16 \\- a small mouse-driven desktop of the DOS era, 640x480 in 16 colours");
  Synopsis(out);
  out << ".SH DESCRIPTION\n";
  Line(out, Roff("Desk16 is a tiled background, a taskbar with Run, Programs, Control Panel and "
                 "Shutdown buttons and a live clock, a Control Panel window and a Run dialog with "
                 "a text field, all drawn in its own pixel font and worked with the left mouse "
                 "button. Shutdown, or closing the window, ends it; in the window Alt+Enter "
                 "switches full screen."));
  out << ".PP\n";
  Line(out, Roff("With --headless it runs without a window: the input comes from a script, the "
                 "time from a virtual clock, and the screen goes to PNG files where the script "
                 "asks for a shot. The same script always gives the same pictures. The script "
                 "language is described in") +
                " " + Bold("desk16-script") + "(5).");
  out << ".PP\n";
  Line(out, Roff("A failure (a missing icon file, say) shows the desktop's error report, its "
                 "message then \"Hit any key to return to system\"; the message also goes to "
                 "standard error with the file involved, and the status is 1."));
  Options(out);
  ExitStatus(out);
  out << ".SH FILES\n";
  out << ".TP\n";
  Line(out, Italic("<bin>/../share/desk16/"));
  Line(out, Roff("The icon files (bg8.ico, run.ico, Programs.ico, ctrlpanl.ico, shutdwn.ico), "
                 "found from where the running desk16 is: for /usr/bin/desk16, /usr/share/desk16. "
                 "A whole installed tree moved elsewhere still finds its own. The desktop reads "
                 "its files from its current directory, so desk16 changes into this one (or the "
                 "one --data names) before the desktop starts; shots are still written relative "
                 "to the directory it was started in."));
  out << ".TP\n";
  Line(out, Italic("<bin>/desk16-data"));
  Line(out, Roff("In a build tree, the link to the checkout's data/, tried when there is no "
                 "installed data directory. When neither is there and --data is not given, "
                 "desk16 names the directories it tried in one line on standard error and "
                 "exits with status 2."));
  out << ".SH EXAMPLES\n";
  Example(out, "The desktop in a window, each pixel shown as 2 x 2:", "desk16 --scale 2");
  Example(out,
          "A headless screenshot: a script that waits for the desktop, then writes it to "
          "desktop.png in the current directory:",
          "printf 'wait 10\\nshot desktop.png\\n' > desktop.script\n"
          "desk16 --headless desktop.script");
  Example(out, "The Run dialog, the script read from standard input:",
          "printf 'click 20 467\\nwait 50\\nshot run.png pointer\\n' | desk16 --headless -");
  out << ".SH SEE ALSO\n";
  Line(out, Bold("desk16-script") + "(5)");
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  file.close();
  if (!file) {
    std::cerr << "man_page: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
