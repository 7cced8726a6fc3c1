// Writes the manual page desk16(1) at build time from the program's own tables of options and
// keys, so that the page and `desk16 --help` always name the same ones. DATA_DIR and EXAMPLES_DIR
// are where the install puts the icon files and the example scripts, for FILES and EXAMPLES.
//   man_page OUTPUT DATE DATA_DIR EXAMPLES_DIR
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "host/program/key_table.h"
#include "host/program/options.h"

namespace {

// Text for a roff text line: backslashes kept, a minus that starts a word (an option's dashes,
// "-" for standard input) written as a minus sign, other hyphens left as hyphens.
std::string Roff(std::string_view text) {
  // Works in one pass over the raw text, so it must run exactly once on a string: a second pass
  // would turn the "\-" it wrote into "\e-", printing a backslash.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      // A bare backslash would start a roff escape and swallow what follows; "\e" prints one. The
      // "\n" inside a printf example thus comes out as "\en" and reads as "\n" on the page.
      out += "\\e";
    } else if (c == '-') {
      // Looks at the character before in the input, not in the output. In "--shot-dir" the first
      // dash is at index 0 and the second follows a dash, so both become "\-"; the third follows a
      // "t" and stays a hyphen.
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
  // "\&" is a zero-width character that keeps the dot or quote off the start of the line. Only the
  // first character of the whole text is checked, so text with a newline inside must not start a
  // later line with either one. The text is otherwise written as given, so callers escape it
  // first.
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out << "\\&";
  out << text << "\n";
}

// Takes raw text and escapes it here. It ends by going back to roman rather than to the font
// before, so pieces are joined side by side, not nested.
std::string Bold(std::string_view text) { return "\\fB" + Roff(text) + "\\fR"; }
std::string Italic(std::string_view text) { return "\\fI" + Roff(text) + "\\fR"; }

// The tag of an entry in OPTIONS. The value follows the name and is not repeated after the alias:
// name "--a", value "N" and alias "-b" give "--a N, -b".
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
    // Roff fills lines, so without a break the forms would run together in one paragraph.
    if (!first) out << ".br\n";
    first = false;
    std::string line = Bold("desk16");
    if (!form.lead.empty()) line += " " + Bold(form.lead);
    for (const host::OptionEntry& entry : host::OptionTable()) {
      // The lead is already printed without brackets, as a required word; here it would show a
      // second time as optional.
      if (entry.name == form.lead) continue;
      if (host::InForm(entry, form)) {
        // .nh stops roff from adding hyphens, but a line could still break after a hyphen the
        // option already has; the "\%" in front of the word prevents that. The plain space before
        // the value leaves a place where the line may break.
        line += " \\%[" + Bold(entry.name);
        if (!entry.value.empty()) line += " " + Italic(entry.value);
        line += "]";
      }
    }
    if (!form.operands.empty()) line += " " + Italic(form.operands);
    Line(out, line);
  }
  // The options that are used by themselves share a last line as alternatives. The separator
  // starts as a space and becomes a bar after the first, so two of them read "desk16 --a | --b".
  std::string alone = Bold("desk16");
  const char* bar = " ";
  for (const host::OptionEntry& entry : host::OptionTable()) {
    if (entry.form != host::OptionForm::kAlone) continue;
    alone += bar + Bold(entry.name);
    bar = " | ";
  }
  out << ".br\n";
  Line(out, alone);
  // Turns hyphenation back on for the sections that follow; it pairs with the .nh above.
  out << ".hy\n";
}

void Options(std::ostream& out) {
  out << ".SH OPTIONS\n";
  for (const host::OptionEntry& entry : host::OptionTable()) {
    // .TP takes the next line as the tag and what follows as its indented text, so the label has
    // to go out as a single line.
    out << ".TP\n";
    Line(out, Label(entry));
    // The help is escaped before the notes are added: they carry font codes from Bold, which Roff
    // would turn into visible text.
    std::string text = Roff(entry.help);
    if (entry.form == host::OptionForm::kWindow) text += " (window only)";
    // The option that selects the mode gets no note, since it would say that --headless needs
    // --headless. The same holds for --compare below.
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
  // .EX turns filling off, so a newline inside a command stays a line break on the page. .RS
  // indents the block by 4; the two are closed in reverse order below.
  out << ".PP\n.RS 4\n.EX\n";
  Line(out, Roff(command));
  out << ".EE\n.RE\n";
}

// The keys and gestures, a subsection for each place they are answered.
void Keys(std::ostream& out) {
  out << ".SH KEYS\n";
  for (const host::KeyGroup& group : host::KeyGroups()) {
    // The title stands on the request's own line, where a leading dot does no harm, so it does not
    // go through Line.
    out << ".SS " << Roff(group.title) << "\n";
    for (const host::KeyEntry& key : host::KeyTable()) {
      // The whole key table is scanned again for each group: groups come in their own order, and
      // keys within one in table order. A key whose place matches no group would not appear on the
      // page.
      if (key.place != group.place) continue;
      out << ".TP\n";
      Line(out, Bold(key.keys));
      Line(out, Roff(key.what));
    }
  }
}

// The tag comes already marked up, so that callers can join bold and italic pieces; the text comes
// raw and is escaped here. Font codes put in the text would be printed literally.
void Tagged(std::ostream& out, const std::string& tag, std::string_view text) {
  out << ".TP\n";
  Line(out, tag);
  Line(out, Roff(text));
}

void Environment(std::ostream& out) {
  out << ".SH ENVIRONMENT\n";
  // Unlike the options and keys, these entries are written out by hand, so a change in how the
  // program uses a variable has to be made here as well.
  Tagged(out, Bold("DISPLAY"),
         "The X display the window opens on. With neither it nor WAYLAND_DISPLAY set, desk16 "
         "says that no display is available and that --headless needs none.");
  Tagged(out, Bold("WAYLAND_DISPLAY"),
         "A Wayland session: the window opens there, or through X when DISPLAY is set too and "
         "Wayland does not answer.");
  Tagged(out, Bold("SDL_VIDEODRIVER"),
         "When set, the choice of the window's video driver is left to SDL, as it names it.");
  Tagged(out, Bold("HOME"),
         "The home directory: the remembered window and the programs table are kept under it, "
         "and screenshots go to its Pictures directory, when the variables below do not say "
         "otherwise.");
  Tagged(out, Bold("XDG_STATE_HOME"),
         "Where the remembered window is kept (see FILES); by default ~/.local/state.");
  Tagged(out, Bold("XDG_PICTURES_DIR"),
         "The pictures directory, where the screenshots and films go when --shot-dir is not "
         "given.");
  Tagged(out, Bold("XDG_CONFIG_HOME"),
         "By default ~/.config: where the user's own programs table is looked for (see FILES), "
         "and user-dirs.dirs, whose XDG_PICTURES_DIR line names the pictures directory when "
         "the variable itself does not, as desktops keep it, in the user's language.");
  Tagged(out, Bold("SDL_AUDIODRIVER") + ", " + Bold("AUDIODEV"),
         "SDL's choice of sound driver and device for --speak (alsa, pulseaudio, pipewire; an "
         "ALSA device name).");
  Tagged(out, Bold("PATH"),
         "How desk16, started by its name alone, finds where it is (and so its icon files) "
         "when the system cannot tell it; and where a program that the programs table names "
         "by a bare name is looked for.");
}

void Files(std::ostream& out, std::string_view data_dir, std::string_view examples_dir) {
  out << ".SH FILES\n";
  Tagged(out, Italic(std::string(data_dir) + "/"),
         "The icon files (bg8.ico, run.ico, Programs.ico, ctrlpanl.ico, shutdwn.ico), found "
         "from where the running desk16 is, as ../share/desk16 beside its bin directory, so "
         "that a whole installed tree moved elsewhere still finds its own. The desktop reads "
         "its files from its current directory: desk16 changes into this one (or the one "
         "--data names) before the desktop starts; shots and the other files it writes are "
         "still named relative to the directory it was started in. When there is none and "
         "--data is not given, desk16 names the directories it tried and exits with status 2.");
  // The variable is printed by name, not expanded at build time, as its value belongs to the
  // reader's system.
  Tagged(
      out,
      Italic("$XDG_STATE_HOME/desk16/window") + ", else " + Italic("~/.local/state/desk16/window"),
      "The remembered window: its scale, size, place (its frame's corner), full screen and "
      "whether it was maximised, written as the window "
      "closes and restored at the next start unless the command line says otherwise; "
      "--forget starts without it, and a kiosk neither reads nor writes it. A file that "
      "cannot be read, makes no sense, or is larger than the display, is ignored with one "
      "line on standard error.");
  Tagged(out, Italic("desk16-YYYYMMDD-HHMMSS.png") + ", " + Italic("desk16-YYYYMMDD-HHMMSS.gif"),
         "Screenshots and films, in the pictures directory as xdg-user-dir finds it (see "
         "XDG_PICTURES_DIR and XDG_CONFIG_HOME), else ~/Pictures, else the home directory; "
         "--shot-dir names another.");
  Tagged(out,
         Italic("$XDG_CONFIG_HOME/desk16/programs") + ", else " +
             Italic("~/.config/desk16/programs"),
         "The programs table the Run dialog starts from when --programs is not given, read only "
         "when it exists: one entry a line, a name then the command it starts. An example is "
         "installed as " + std::string(examples_dir) + "/programs.");
  Tagged(out, Italic(std::string(examples_dir) + "/tour.script"),
         "A short tour of the desktop as a headless script: Run opened and a name typed, the "
         "Control Panel held, the clock switched to the date and back. The EXAMPLES below play "
         "it.");
}

// The examples as an installed desk16 runs them, the example script named where it is installed.
void Examples(std::ostream& out, std::string_view examples_dir) {
  // Kept raw, since Example escapes the whole command it is joined into.
  const std::string tour = std::string(examples_dir) + "/tour.script";
  out << ".SH EXAMPLES\n";
  Example(out, "The desktop in a window, each pixel shown as 2 x 2:", "desk16 --scale 2");
  Example(out, "The tour, shown in the window at its own pace; then the desktop is yours:",
          "desk16 --play " + tour);
  Example(out, "The tour filmed without a window, as tour.gif in the current directory:",
          "desk16 --headless --film tour.gif " + tour);
  Example(out,
          "What a screen reader would say during the tour, written as text and spoken into a "
          "WAV file that lines up with the film:",
          "desk16 --headless --transcript tour.txt --speak-to tour.wav " + tour);
  // Two kinds of newline meet in this command: "\\n" is a backslash and an n for printf to
  // interpret, while the single "\n" after desktop.script really ends the line, giving two
  // commands in the display.
  Example(out,
          "A headless screenshot: a script that waits for the desktop, then writes it to "
          "desktop.png in the current directory:",
          "printf 'wait 10\\nshot desktop.png\\n' > desktop.script\n"
          "desk16 --headless desktop.script");
  Example(out, "The Run dialog, the script read from standard input:",
          "printf 'click 20 467\\nwait 50\\nshot run.png pointer\\n' | desk16 --headless -");
  Example(out,
          "A show: full screen, the tour played over and over while nobody uses the desktop, "
          "and from 2 minutes after the last visitor's input:",
          "desk16 --kiosk --idle-reset 2 --demo " + tour);
}

void Description(std::ostream& out) {
  out << ".SH DESCRIPTION\n";
  Line(out, Roff("Desk16 is a tiled background, a taskbar with Run, Programs, Control Panel and "
                 "Shutdown buttons and a live clock, a Control Panel window and a Run dialog with "
                 "a text field, all drawn in its own pixel font and worked with the left mouse "
                 "button (see KEYS). Shutdown, or closing the window, ends it; in the window "
                 "Alt+Enter switches full screen."));
  out << ".PP\n";
  // Only the prose goes through Roff; the page reference is added afterwards with its font codes
  // intact, the section number staying roman.
  Line(out, Roff("With --headless it runs without a window: the input comes from a script, the "
                 "time from a virtual clock, and the screen goes to PNG files where the script "
                 "asks for a shot. The same script always gives the same pictures. The script "
                 "language is described in") +
                " " + Bold("desk16-script") + "(5).");
  out << ".PP\n";
  Line(out, Roff("A failure (a missing icon file, say) shows the desktop's error report, its "
                 "message then \"Hit any key to return to system\"; the message also goes to "
                 "standard error with the file involved, and the status is 1."));
}

}  // namespace

// Builds the whole page in memory before opening OUTPUT, so a wrong argument count leaves an
// existing file untouched. Exits with 2 for wrong usage and 1 when the page cannot be written.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: man_page OUTPUT DATE DATA_DIR EXAMPLES_DIR\n";
    return 2;
  }
  std::ostringstream out;
  std::string_view version = host::VersionLine();
  // .TH has to come before the first section. The date and version are quoted because they may
  // contain spaces, which would otherwise split them into further arguments.
  out << ".TH DESK16 1 \"" << argv[2] << "\" \"" << version << "\" \"User Commands\"\n";
  out << ".SH NAME\n";
  // Tools such as whatis and apropos take the name and summary from this line, split at the "\-".
  // The escape is written by hand, so the text skips Roff.
  Line(out, "desk16 \\- a small mouse-driven desktop of the DOS era, 640x480 in 16 colours");
  // Each call writes its own .SH heading, so the order of the calls is the order of the sections.
  Synopsis(out);
  Description(out);
  Options(out);
  Keys(out);
  ExitStatus(out);
  Environment(out);
  Files(out, argv[3], argv[4]);
  Examples(out, argv[4]);
  out << ".SH SEE ALSO\n";
  Line(out, Bold("desk16-script") + "(5), " + Bold("espeak-ng") + "(1)");
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  // Closing flushes what is still buffered, so a full disk may show up only here; the stream is
  // tested afterwards for that reason. A failed open leaves the stream failed too, so the one test
  // covers both.
  file.close();
  if (!file) {
    std::cerr << "man_page: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
