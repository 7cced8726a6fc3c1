/*
 * Turns the command line into an Options value, or into a one-line reason for refusing it, and
 * prints the help from the same tables. Each row of kOptions carries an option's name, help text,
 * form of the command line and setter, so parsing, usage lines and form checks all follow from one
 * entry. ParseOptions first runs the setters in argument order, then assigns the operands, and
 * only then checks combinations, because those checks need the final mode. An empty string means
 * success throughout. PrintHelp reads the tables alone and needs no parsed options.
 */
#include "host/program/options.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "host/access/voice.h"
#include "host/program/key_table.h"
#include "host/text/clock_reading.h"

#ifndef DESK16_VERSION
#error "DESK16_VERSION comes from the project() version in CMakeLists.txt"
#endif

namespace host {
namespace {

// ScaleNamed reads a single digit, so this cannot go above 9 without changing it. The help and
// error texts spell out "1 to 8" themselves and must be kept in step.
constexpr int kLargestScale = 8;
// The longest idle reset: a day.
constexpr double kLongestIdleMinutes = 24 * 60;

// Minutes as a decimal number (5, 0.5), from 0 (off) to a day.
std::optional<double> MinutesNamed(std::string_view text) {
  // Twelve characters are few enough that the whole part stays exact in a double.
  if (text.empty() || text.size() > 12) return std::nullopt;
  // `scale` is the place value of the latest digit after the point: 1 before any, then 0.1, 0.01
  // and so on.
  double whole = 0, fraction = 0, scale = 1;
  bool point = false, digits = false;
  for (char c : text) {
    // A second point fails this test and falls through to the refusal below, as a sign, a blank or
    // an exponent does.
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        scale /= 10;
        // For "2.25" the whole part is 2, then 2 * 0.1 and 5 * 0.01 are added here, giving 2.25.
        fraction += (c - '0') * scale;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  const double minutes = whole + fraction;
  // `digits` refuses a lone ".", while "5." and ".5" both pass. The limit itself is allowed: 1440
  // is taken, 1440.5 is not.
  if (!digits || minutes > kLongestIdleMinutes) return std::nullopt;
  return minutes;
}

// Words a minute, as espeak-ng takes them.
std::optional<int> RateNamed(std::string_view text) {
  // Three digits at most, so `rate` cannot pass 999 and the sum below cannot overflow.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int rate = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    rate = rate * 10 + (c - '0');
  }
  // Both ends of the range are accepted. The help and the error message give the range in their
  // own words, so a change to these constants needs those changed too.
  if (rate < VoiceSettings::kSlowest || rate > VoiceSettings::kFastest) return std::nullopt;
  return rate;
}

std::optional<int> ScaleNamed(std::string_view text) {
  // Exactly one character from '1' to '8' is taken, so "0", "9", "08" and "+3" are all refused.
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kLargestScale) return std::nullopt;
  return text[0] - '0';
}

// Setters for the table. A flag ignores `value`; an option with a value gets nullopt when the
// command line ends before it.
using Value = std::optional<std::string_view>;

// The two setters most options share: a flag, and a text (a file or a directory) that must be
// given, with what is said when the command line ends first.
template <bool Options::*kFlag>
std::string SetFlag(Options& o, Value) {
  // The field is a template argument, so each flag gets a function of its own with the parameters
  // the table's setters share. Giving a flag twice changes nothing.
  o.*kFlag = true;
  return "";
}

// The message is passed by reference because a string literal cannot be a template argument. That
// is why each message below is a named constant at namespace scope.
template <std::optional<std::string> Options::*kText, const std::string_view& kMissing>
std::string SetText(Options& o, Value v) {
  // Missing means that the command line ended. An empty argument still counts as given and is
  // stored as an empty text.
  if (!v) return std::string(kMissing);
  // When the option is repeated, the last text replaces the earlier ones.
  o.*kText = std::string(*v);
  return "";
}

constexpr std::string_view kDataMissing = "--data needs a directory";
constexpr std::string_view kDemoMissing = "--demo needs a file";
constexpr std::string_view kRecordMissing = "--record needs a file";
constexpr std::string_view kProgramsMissing = "--programs needs a file";
constexpr std::string_view kPlayMissing = "--play needs a file";
constexpr std::string_view kShotDirMissing = "--shot-dir needs a directory";
constexpr std::string_view kTranscriptMissing = "--transcript needs a file";
constexpr std::string_view kFilmMissing = "--film needs a file name (OUT.gif)";
constexpr std::string_view kSpeakToMissing = "--speak-to needs a file name (OUT.wav)";
constexpr std::string_view kDiffMissing = "--diff needs a file name (OUT.png)";
constexpr std::string_view kVoiceMissing = "--speech-voice needs one of espeak-ng's voice names";
constexpr std::string_view kLanguageMissing = "--speech-language needs a language (de, fr, ...)";

// Given as the last field of an entry, this replaces the sentence WrongForm would build from the
// option's name, so the three options are told the same thing.
constexpr std::string_view kCaptureOnlyInTheWindow =
    "--record, --play and --shot-dir are for the window, not --headless";

// The order of the rows is visible: the usage lines and the option list follow it, and WrongForm
// reports the first misplaced option by it. An empty value name, the third field, marks a flag,
// and ReadArguments then leaves the next argument alone. The last field, what to say when the
// option is in the wrong form, may be left out. Other code refers to an option by the address of
// its row, so the rows must not be copied for such use.
constexpr std::array kOptions = {
    OptionEntry{"--data", "", "DIR", OptionForm::kAny,
                "change into DIR, where the icon files are, before the desktop starts; by "
                "default the ones installed with desk16, in ../share/desk16 beside the directory "
                "it is in",
                SetText<&Options::data, kDataMissing>},
    OptionEntry{"--scale", "", "N", OptionForm::kWindow,
                "show each pixel as N x N (1 to 8; default: the largest that fits, at most 3); "
                "a scale larger than the display's work area is the largest that fits, said in "
                "one line",
                [](Options& o, Value v) -> std::string {
                  // A missing value and an unreadable one both leave the field empty, so one
                  // message serves both. A bad repeat also clears an earlier good value, and
                  // parsing stops there.
                  o.scale = v ? ScaleNamed(*v) : std::nullopt;
                  return o.scale ? "" : "--scale needs a whole number from 1 to 8";
                }},
    OptionEntry{"--fullscreen", "", "", OptionForm::kWindow,
                "start in full screen (Alt+Enter switches)", SetFlag<&Options::fullscreen>},
    OptionEntry{"--fill", "", "", OptionForm::kWindow,
                "show the picture as large as the window allows with its shape kept: the largest "
                "whole factor, then one smooth step to the size, so that each pixel stays a crisp "
                "block with at most one mixed line of the display's pixels at its edges; "
                "remembered like the scale, and a --scale turns it off (shots, films and "
                "recordings are the desktop's own pixels, whatever the window shows)",
                SetFlag<&Options::fill>},
    OptionEntry{"--display", "", "N", OptionForm::kWindow,
                "open on display N (0 the first, as the window system numbers them), in full "
                "screen there with --fullscreen or --kiosk; remembered; a display that is not "
                "there is said in one line and the first is used",
                [](Options& o, Value v) -> std::string {
                  // The digits and the length are checked before std::stoi runs, since it throws
                  // on text that does not start with a number and on one too large for an int.
                  const bool digits = v && !v->empty() && v->size() <= 2 &&
                                      std::all_of(v->begin(), v->end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
                  if (!digits) return "--display needs a whole number from 0 to 63";
                  o.display = std::stoi(std::string(*v));
                  return "";
                }},
    OptionEntry{"--stats", "", "", OptionForm::kWindow,
                "at exit, print to standard error the frames presented, the scale in use, polls "
                "per second, the program's processor time, and the time from an input to the "
                "frame that shows it (median and 99th percentile)",
                SetFlag<&Options::stats>},
    OptionEntry{"--clock", "", "CLOCK", OptionForm::kWindow,
                "start the desktop's clock at CLOCK, a time and date written as a script's clock "
                "line writes them, \"HH:MM:SS.hh MM-DD-YYYY\" (years 1980 to 2099), and let it "
                "run from there; by default the clock is the local time",
                [](Options& o, Value v) -> std::string {
                  if (v) o.clock = ClockReadingNamed(*v);
                  if (o.clock) return "";
                  // The text is quoted only when there was one. It may hold any byte, which is
                  // acceptable here because main passes the whole reason through Shown before
                  // printing it.
                  return "--clock needs " + std::string(kClockReadingForm) +
                         (v ? ", not '" + std::string(*v) + "'" : "");
                }},
    OptionEntry{"--kiosk", "", "", OptionForm::kWindow,
                "for a show: full screen from the start, the pointer kept on the picture, "
                "Shutdown and the key after an error report start the desktop afresh, and the "
                "window does not close; holding Ctrl+Alt+End for 3 seconds, or a signal, ends it "
                "(status 0)",
                SetFlag<&Options::kiosk>},
    OptionEntry{"--idle-reset", "", "MINUTES", OptionForm::kWindow,
                "with no input for MINUTES (a decimal number; 0: never), start the desktop afresh "
                "for the next visitor, or play the --demo again; by default 5 with --kiosk, "
                "otherwise never",
                [](Options& o, Value v) -> std::string {
                  // This tests whether a number was read, not its value: 0 is a valid answer
                  // meaning never, and stays distinct from the option not being given.
                  o.idle_reset_minutes = v ? MinutesNamed(*v) : std::nullopt;
                  return o.idle_reset_minutes
                             ? ""
                             : "--idle-reset needs minutes, from 0 (never) to 1440";
                }},
    OptionEntry{"--demo", "", "SCRIPT", OptionForm::kWindow,
                "while no one uses the desktop (from the start, and after the --idle-reset "
                "time), play SCRIPT (a recording, or any headless script) in the window over and "
                "over; the first real input stops it and starts the desktop afresh",
                SetText<&Options::demo, kDemoMissing>},
    OptionEntry{"--programs", "", "FILE", OptionForm::kWindow,
                "when the Run dialog closes with a name that FILE's table gives (ignoring case), "
                "start its program: directly, never through a shell, with no input; one entry a "
                "line, the name then the command, words parted by blanks, double quotes holding "
                "blanks. By default $XDG_CONFIG_HOME/desk16/programs (else "
                "~/.config/desk16/programs) when it exists; a bad line refuses to start (status 2)",
                SetText<&Options::programs, kProgramsMissing>,
                "--programs is for the window: a headless run starts nothing, and a script checks "
                "a table with expect-start lines"},
    OptionEntry{"--forget", "", "", OptionForm::kWindow,
                "start from the default window, not the one remembered from the last run (its "
                "scale, size, place and full screen, kept in $XDG_STATE_HOME/desk16/, else "
                "~/.local/state/desk16/)",
                SetFlag<&Options::forget>},
    OptionEntry{"--record", "", "FILE", OptionForm::kWindow,
                "write the session, as it goes, as a headless script that replays it exactly, "
                "or shows it again in the window",
                SetText<&Options::record, kRecordMissing>, kCaptureOnlyInTheWindow},
    OptionEntry{"--play", "", "SCRIPT", OptionForm::kWindow,
                "show SCRIPT (a recording, or any headless script) in the window at its own pace, "
                "taking no other input, then go on live; Escape ends it early",
                SetText<&Options::play, kPlayMissing>, kCaptureOnlyInTheWindow},
    OptionEntry{"--shot-dir", "", "DIR", OptionForm::kWindow,
                "where the screenshots of PrintScreen or F12 (a key no desktop takes for itself) "
                "and Ctrl+F5's films go, the title saying for a few seconds what went where; each "
                "screenshot is also copied to the clipboard as an image (on X while the window "
                "runs, on Windows for good) "
                "(default: the pictures directory as xdg-user-dir finds it: $XDG_PICTURES_DIR, "
                "else the one named in $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures, else the "
                "home directory)",
                SetText<&Options::shot_dir, kShotDirMissing>, kCaptureOnlyInTheWindow},
    OptionEntry{"--shot-scale", "", "N", OptionForm::kWindow,
                "PrintScreen's screenshots at N times the size (1 to 8), each pixel an N x N "
                "block, as a script's shot FILE scale N writes them, for posting",
                [](Options& o, Value v) -> std::string {
                  // The digits are read as for --scale, but into a field of its own, so the
                  // window's scale and the screenshots' are set independently.
                  o.shot_scale = v ? ScaleNamed(*v) : std::nullopt;
                  return o.shot_scale ? "" : "--shot-scale needs a whole number from 1 to 8";
                }},
    OptionEntry{"--transcript", "", "FILE", OptionForm::kAny,
                "write what a screen reader would announce (the taskbar at start, each window "
                "with its text, each key typed into the Run field, the clock switching, the error "
                "report) to FILE, one announcement a line, as it happens",
                SetText<&Options::transcript, kTranscriptMissing>},
    OptionEntry{"--keyboard-pointer", "", "", OptionForm::kWindow,
                "let keys work the pointer, announcing what they reach: F2 moves it to the next "
                "taskbar button, then the clock, then back (Shift+F2 the other way), F3 clicks "
                "there, F4 holds the left button down until F4 again, F8 reads the clock; these "
                "keys never reach the desktop",
                SetFlag<&Options::keyboard_pointer>},
    OptionEntry{"--speak", "", "", OptionForm::kWindow,
                "speak what a screen reader would announce (as --transcript writes it) through "
                "espeak-ng (Debian: libespeak-ng1) and the sound device, dropping what is stale "
                "when the screen moves on; without espeak-ng or a sound device one line says so "
                "and the desktop starts silent",
                SetFlag<&Options::speak>},
    OptionEntry{"--speak-to", "", "FILE.wav", OptionForm::kAny,
                "write what is spoken (as --speak speaks it, nothing dropped) to FILE.wav, a WAV "
                "file on the run's own time line: each announcement at the moment it is made "
                "(headless, by the script's virtual clock, so the same script always gives the "
                "same file), silence between, to the end of the run; needs espeak-ng",
                SetText<&Options::speak_to, kSpeakToMissing>},
    OptionEntry{"--speech-voice", "", "NAME", OptionForm::kAny,
                "speak with espeak-ng's voice NAME (en-gb, en-us+f3; espeak-ng --voices lists "
                "them) instead of its default",
                SetText<&Options::speech_voice, kVoiceMissing>},
    OptionEntry{"--speech-language", "", "LANG", OptionForm::kAny,
                "speak with espeak-ng's voice for the language LANG (de, fr, pt-br); the "
                "announcements stay in English",
                SetText<&Options::speech_language, kLanguageMissing>},
    OptionEntry{"--speech-rate", "", "WPM", OptionForm::kAny,
                "speak at WPM words a minute, 80 to 450 (default 160)",
                [](Options& o, Value v) -> std::string {
                  // RateNamed has already applied the range, so a field that is filled here holds
                  // a usable rate.
                  o.speech_rate = v ? RateNamed(*v) : std::nullopt;
                  return o.speech_rate ? "" : "--speech-rate needs words a minute, from 80 to 450";
                }},
    OptionEntry{"--headless", "", "", OptionForm::kHeadless,
                "run without a window, the input from SCRIPT (a file, or - for standard input); "
                "shots are written relative to the directory desk16 was started in",
                SetFlag<&Options::headless>},
    OptionEntry{"--update-expected", "", "", OptionForm::kHeadless,
                "each expect line writes its file (the screen as it is then) instead of comparing; "
                "an expect line the run never reaches is named, and the status is 3",
                SetFlag<&Options::update_expected>},
    OptionEntry{"--film", "", "OUT.gif", OptionForm::kHeadless,
                "write an animated GIF of the run, a frame for each change of the picture, timed "
                "by the script's virtual clock",
                SetText<&Options::film, kFilmMissing>,
                "--film goes with --headless (in the window, Ctrl+F5 films)"},
    OptionEntry{"--film-every-picture", "", "", OptionForm::kAny,
                "films (--film, Ctrl+F5) get a frame for every picture, however briefly it "
                "stood, for tools that read every frame; by default a picture shown for less "
                "than 2 hundredths of a second, which a browser would hold for about a tenth, "
                "gives way to the picture after it",
                SetFlag<&Options::film_every_picture>},
    OptionEntry{"--compare", "", "", OptionForm::kCompare,
                "compare two pictures (shots, expected screens: PNG files in the desktop's 16 "
                "colours, 640x480 or a shot's size at a scale) colour index by colour index, as "
                "a script's expect line compares the screen; when they differ, say how many "
                "pixels and the first few, A's colour before B's, on standard output",
                SetFlag<&Options::compare>},
    OptionEntry{"--diff", "", "OUT.png", OptionForm::kCompare,
                "when the pictures differ, write the picture of the differences an expect line "
                "writes: the differing pixels in light magenta over A dimmed",
                SetText<&Options::diff, kDiffMissing>},
    OptionEntry{"--help", "-h", "", OptionForm::kAlone, "print the usage and the options, and exit",
                SetFlag<&Options::help>},
    OptionEntry{"--version", "", "", OptionForm::kAlone, "print the version and exit",
                SetFlag<&Options::version>},
};

// One usage line is printed for each row, in this order. The lead must match an option's name
// exactly, or be empty, because PrintUsage uses it to keep that option from appearing a second
// time in brackets.
constexpr std::array kForms = {
    CommandForm{"", OptionForm::kWindow, "", "the desktop in a window"},
    CommandForm{"--headless", OptionForm::kHeadless, "SCRIPT",
                "no window: input from SCRIPT (a file, or - for standard input)"},
    CommandForm{"--compare", OptionForm::kCompare, "A.png B.png",
                "two pictures compared pixel by pixel: status 0 alike, 3 different"},
};

// These are descriptions for the help and set no status themselves: the 2 for a bad command line,
// for example, is returned by Fail in main.cpp.
constexpr std::array kStatuses = {
    ExitStatus{0,
               "after Shutdown, when the window is closed, when a kiosk is ended by its held "
               "keys or a signal, or when the script runs out"},
    ExitStatus{1, "after an error report (a kiosk starts afresh instead)"},
    ExitStatus{2, "a bad command line or script, no data directory, or a picture --compare cannot "
                  "read"},
    ExitStatus{3, "when an expect line found the screen different (or the desktop ended before "
                  "it), an expect-start line another program, or --compare the pictures "
                  "different"},
};

// The two literals are joined when compiled, so DESK16_VERSION has to be defined as a quoted
// string. The view then lasts as long as the program.
constexpr std::string_view kVersionLine = "desk16 " DESK16_VERSION;

// Returns the row itself, not a copy, so that WrongForm can later compare addresses. Null means
// that no option has this name.
const OptionEntry* Find(std::string_view arg) {
  for (const OptionEntry& entry : kOptions) {
    // Names match whole: neither "--full" nor "--scale=3" finds anything. Without the test for an
    // empty alias, an empty argument would match the first option that has none.
    if (arg == entry.name || (!entry.alias.empty() && arg == entry.alias)) return &entry;
  }
  return nullptr;
}

// Writes `text` in lines of at most `width` columns, each indented by `indent`; the first line
// starts at column `at` (which may already hold a label).
void Wrap(std::ostream& out, std::string_view text, std::size_t indent, std::size_t at,
          std::size_t width = 80) {
  // `column` counts what is already on the line, and `first` is true while the line has no word
  // from this loop yet.
  std::size_t column = at;
  bool first = true;
  while (!text.empty()) {
    // Splitting at single blanks turns a run of blanks into empty words, so the run survives. The
    // seven blanks that begin the later usage lines put "desk16" at column 7, right under the one
    // after "usage: ".
    std::size_t end = text.find(' ');
    std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The 1 is for the blank before the word. From column 76 a word of three letters ends at 80
    // and stays, while one of four goes to the next line. A word is not split, and the test on
    // `first` lets one that is too long stand on its line instead of breaking again before it.
    if (!first && column + 1 + word.size() > width) {
      out << "\n" << std::string(indent, ' ');
      column = indent;
      first = true;
    }
    if (!first) {
      out << ' ';
      ++column;
    }
    out << word;
    column += word.size();
    first = false;
  }
  // The line is ended even for an empty text, so callers add no line end of their own.
  out << "\n";
}

// Gives "--scale N" for an option with a value and the bare "--stats" for a flag. The alias is
// left to the caller, as only the option list shows it.
std::string Label(const OptionEntry& entry) {
  std::string label(entry.name);
  if (!entry.value.empty()) label += " " + std::string(entry.value);
  return label;
}

// What the first option given in the wrong form of the command line is told (a window option
// with --headless, a headless one without it, anything of the desktop's with --compare), or "".
std::string WrongForm(const Options& options, const std::vector<const OptionEntry*>& given) {
  // The walk follows the table, not the command line, so with "--headless S --speak --scale 2" it
  // is --scale that is reported, its row being the earlier one.
  for (const OptionEntry& entry : kOptions) {
    // `given` holds pointers from Find into this same array, so comparing addresses is enough.
    if (std::find(given.begin(), given.end(), &entry) == given.end()) continue;
    // This refuses more than window options: those of any form, such as --data, are the desktop's
    // and mean nothing to a comparison.
    if (options.compare && entry.form != OptionForm::kCompare) {
      return std::string(entry.name) + " does not go with --compare";
    }
    if (!options.compare && entry.form == OptionForm::kCompare && entry.name != "--compare") {
      return std::string(entry.name) + " goes with --compare";
    }
    const bool headless = options.headless;
    // Options marked kAny fail neither test and pass in both modes.
    const bool wrong = headless ? entry.form == OptionForm::kWindow
                                : entry.form == OptionForm::kHeadless && entry.name != "--headless";
    if (!wrong) continue;
    // An entry's own sentence wins over the general one, as when --film without --headless also
    // points to Ctrl+F5.
    if (!entry.wrong_form.empty()) return std::string(entry.wrong_form);
    return std::string(entry.name) +
           (headless ? " is for the window, not --headless" : " goes with --headless");
  }
  return "";
}

// The usage lines: each form of the command line with its options, then the options alone.
void PrintUsage(std::ostream& out, std::size_t text_column) {
  const char* lead = "usage: ";
  for (const CommandForm& form : kForms) {
    std::string line = std::string(lead) + "desk16";
    if (!form.lead.empty()) line += " " + std::string(form.lead);
    for (const OptionEntry& entry : kOptions) {
      // The option that selects the form already stands in front as its lead and is not optional
      // there.
      if (entry.name == form.lead) continue;
      if (InForm(entry, form)) line += " [" + Label(entry) + "]";
    }
    if (!form.operands.empty()) line += " " + std::string(form.operands);
    // "usage: desk16 " is 14 columns wide, so continued lines start under the first option.
    Wrap(out, line, 14, 0);
    out << std::string(text_column, ' ');
    Wrap(out, form.what, text_column, text_column);
    // Only the first line shows "usage:". Later ones get as many blanks, which keeps every
    // "desk16" in one column.
    lead = "       ";
  }
  std::string alone = std::string(lead) + "desk16";
  // The first name follows a blank and the others a bar, giving "desk16 --help | --version".
  const char* bar = " ";
  for (const OptionEntry& entry : kOptions) {
    if (entry.form != OptionForm::kAlone) continue;
    alone += bar + std::string(entry.name);
    bar = " | ";
  }
  out << alone << "\n";
}

}  // namespace

// A kAny option belongs to the window and headless forms but not to --compare. A kAlone option
// matches no row of kForms, so PrintUsage lists those on a line of their own.
bool InForm(const OptionEntry& entry, const CommandForm& form) {
  return entry.form == form.options ||
         (entry.form == OptionForm::kAny && form.options != OptionForm::kCompare);
}

// These hand out views of the constants above, valid for the whole run, so that other code can
// read the same tables the parser uses.
std::span<const OptionEntry> OptionTable() { return kOptions; }
std::span<const CommandForm> CommandForms() { return kForms; }
std::span<const ExitStatus> ExitStatuses() { return kStatuses; }
std::string_view VersionLine() { return kVersionLine; }

// What the operands are: --compare's two pictures, or the one SCRIPT of --headless.
std::string TakeOperands(const std::vector<std::string_view>& operands, Options& options) {
  // The mode must be settled before this runs, because it decides how many operands are allowed.
  if (options.compare) {
    if (operands.size() > 2) return "unexpected argument '" + std::string(operands[2]) + "'";
    if (operands.size() < 2) return "--compare needs two pictures, A.png B.png";
    // Exactly two arrive here. Compare in main.cpp reads both by index without checking again.
    options.pictures.assign(operands.begin(), operands.end());
    return "";
  }
  if (operands.empty()) return "";
  // Only a headless run complains about the second operand. Without --headless the first is
  // already one too many and is named below.
  if (operands.size() > 1 && options.headless) {
    return "unexpected argument '" + std::string(operands[1]) + "'";
  }
  // Stored before the check so that the message can quote it.
  options.script = std::string(operands[0]);
  if (!options.headless && !options.help && !options.version) {
    return "unexpected argument '" + *options.script + "' (a SCRIPT goes with --headless)";
  }
  return "";
}

namespace {

// The arguments read in turn: each option's entry sets its field, the rest are operands. Returns
// the reason for the first bad one, or "".
std::string ReadArguments(const std::vector<std::string_view>& args, Options& options,
                          std::vector<const OptionEntry*>& given,
                          std::vector<std::string_view>& operands) {
  bool options_ended = false;  // after "--" every argument is an operand, dashes and all
  // The index also moves inside the loop, when an option takes the argument after it as its value.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (options_ended) {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (const OptionEntry* entry = Find(arg)) {
      Value value;
      // The next argument is taken whatever it looks like: "--film --help" names a film "--help"
      // and prints no help. At the end of the line `value` stays empty, and the setter supplies
      // the message.
      if (!entry->value.empty() && i + 1 < args.size()) value = args[++i];
      // The setter writes to `options` at once, so after a failure the fields set by earlier
      // arguments remain. The caller must not use them once a reason is returned.
      std::string bad = entry->set(options, value);
      if (!bad.empty()) return bad;
      // A repeated option is recorded twice, which does no harm as the list is only searched.
      given.push_back(entry);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + std::string(arg) + "'";
    } else {
      // A lone "-" ends up here, since the test above wants more than one character. It is the
      // SCRIPT that stands for standard input.
      operands.push_back(arg);
    }
  }
  return "";
}

// Options that do not go together, in the order they are told.
struct Conflict {
  // Lambdas that capture nothing convert to this plain pointer, which lets the whole table be a
  // constant.
  bool (*applies)(const Options& o);
  std::string_view reason;
};
// The first row that applies is the one reported. The rows about window options test for no
// --headless, because this table is read before WrongForm: in a headless run the better answer is
// that the option is for the window at all.
constexpr std::array kConflicts = {
    Conflict{[](const Options& o) { return !o.headless && o.record && o.play; },
             "--record and --play do not go together"},
    // A recording replays one run of the desktop; these start it afresh.
    Conflict{[](const Options& o) {
               // An explicit --idle-reset 0 means never, so it may stand beside --record.
               return !o.headless && o.record &&
                      (o.kiosk || o.demo || (o.idle_reset_minutes && *o.idle_reset_minutes > 0));
             },
             "--record does not go with --kiosk, --idle-reset or --demo"},
    Conflict{[](const Options& o) { return !o.headless && o.play && o.demo; },
             "--play and --demo do not go together"},
    Conflict{[](const Options& o) {
               // Settings for a voice need something that speaks, and either of the two outputs
               // will do.
               return (o.speech_voice || o.speech_language || o.speech_rate) && !o.speak &&
                      !o.speak_to;
             },
             "--speech-voice, --speech-language and --speech-rate go with --speak or --speak-to"},
    Conflict{[](const Options& o) { return o.speech_voice && o.speech_language; },
             "--speech-voice and --speech-language do not go together (a voice has its language)"},
};

}  // namespace

// Returns the reason for the first problem found, or an empty string. The order of the steps
// decides which problem is told when there are several, and later steps rely on earlier ones.
std::string ParseOptions(const std::vector<std::string_view>& args, Options& options) {
  std::vector<const OptionEntry*> given;
  std::vector<std::string_view> operands;
  // Arguments are checked even when help is asked for, so "--help" followed by an unknown option
  // is still an error.
  if (std::string bad = ReadArguments(args, options, given, operands); !bad.empty()) return bad;
  // Help and version skip the remaining checks, so "--headless --help" prints the usage without
  // asking for a SCRIPT.
  if (options.help || options.version) return "";
  // Told before the operands are counted, since the two modes expect different ones.
  if (options.compare && options.headless) return "--compare does not go with --headless";
  if (std::string bad = TakeOperands(operands, options); !bad.empty()) return bad;
  // The conflict table is not needed here: WrongForm refuses each option that is not part of a
  // comparison.
  if (options.compare) return WrongForm(options, given);
  // main reads the script's name without testing it once --headless is set, and relies on this
  // line.
  if (options.headless && !options.script) return "--headless needs a SCRIPT (a file, or -)";
  for (const Conflict& conflict : kConflicts) {
    if (conflict.applies(options)) return std::string(conflict.reason);
  }
  return WrongForm(options, given);
}

void PrintHelp(std::ostream& out) {
  constexpr std::size_t kTextColumn = 17;
  PrintUsage(out, kTextColumn);
  // A label, then its text from kTextColumn (on a line of its own after a long label).
  auto entry_text = [&out](const std::string& label, std::string_view text) {
    out << label;
    // At least one blank must part label and text. "  --scale N" has 11 characters and gets 6
    // blanks, while "  --idle-reset MINUTES" has 22 and its text starts on the next line.
    if (label.size() + 1 > kTextColumn) {
      out << "\n" << std::string(kTextColumn, ' ');
    } else {
      out << std::string(kTextColumn - label.size(), ' ');
    }
    Wrap(out, text, kTextColumn, kTextColumn);
  };
  out << "options:\n";
  for (const OptionEntry& entry : kOptions) {
    std::string label = "  " + Label(entry);
    if (!entry.alias.empty()) label += ", " + std::string(entry.alias);
    entry_text(label, entry.help);
  }
  out << "keys:\n";
  // The keys are searched once for each group, so they print under their heading wherever they
  // stand in the table.
  for (const KeyGroup& group : KeyGroups()) {
    out << "  " << group.title << ":\n";
    for (const KeyEntry& key : KeyTable()) {
      if (key.place == group.place) entry_text("    " + std::string(key.keys), key.what);
    }
  }
  out << "exit status:\n";
  for (const ExitStatus& status : kStatuses) {
    out << "  " << status.status << "  ";
    // Two blanks, one digit and two blanks make the 5 columns already written, which holds while
    // each status is a single digit.
    Wrap(out, status.when, 5, 5);
  }
}

}  // namespace host
