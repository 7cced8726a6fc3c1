#include "host/access/announcer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>

#include "input/line_editor.h"
#include "platform/machine.h"

namespace host {
namespace {

constexpr int kCaretColour = 4;  // the Run field's caret, a red "I"

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool Digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "1:07 PM" or "12-24-2026": what the taskbar clock shows.
bool IsDate(std::string_view text) {
  return text.size() == 10 && text[2] == '-' && text[5] == '-' && Digits(text.substr(0, 2)) &&
         Digits(text.substr(3, 2)) && Digits(text.substr(6));
}
bool IsTime(std::string_view text) {
  const auto colon = text.find(':');
  return colon != std::string_view::npos && colon >= 1 && colon <= 2 &&
         Digits(text.substr(0, colon)) && text.size() == colon + 6 &&
         Digits(text.substr(colon + 1, 2)) &&
         (text.substr(colon + 3) == " AM" || text.substr(colon + 3) == " PM");
}
bool IsClock(const ScreenLabel& label) { return IsTime(label.text) || IsDate(label.text); }

// Every mark the Run field takes, by the name a screen reader gives it: a mark alone is silent
// in espeak-ng's default and in most voices, and inside a name it is easily passed over.
constexpr std::array<std::pair<char, std::string_view>, 33> kMarkNames = {{
    {' ', "space"},        {'!', "exclamation"},   {'"', "quote"},     {'#', "hash"},
    {'$', "dollar"},       {'%', "percent"},       {'&', "and"},       {'\'', "apostrophe"},
    {'(', "left paren"},   {')', "right paren"},   {'*', "star"},      {'+', "plus"},
    {',', "comma"},        {'-', "dash"},          {'.', "dot"},       {'/', "slash"},
    {':', "colon"},        {';', "semicolon"},     {'<', "less than"}, {'=', "equals"},
    {'>', "greater than"}, {'?', "question mark"}, {'@', "at"},        {'[', "left bracket"},
    {'\\', "backslash"},   {']', "right bracket"}, {'^', "caret"},     {'_', "underscore"},
    {'`', "backtick"},     {'{', "left brace"},    {'|', "bar"},       {'}', "right brace"},
    {'~', "tilde"},
}};

std::optional<std::string_view> MarkName(char c) {
  for (const auto& [mark, name] : kMarkNames) {
    if (mark == c) return name;
  }
  return std::nullopt;
}

// One typed character as it is said: a letter or digit as itself, a mark by its name.
std::string Spoken(char c) { return std::string(MarkName(c).value_or(std::string_view(&c, 1))); }

// Typed text as it is said: words as they are, each mark inside them by its name ("edit dot
// com"), blanks between words as one pause; a text of blanks alone is "blank".
std::string SpokenText(std::string_view text) {
  std::string out;
  auto pause = [&out] {
    if (!out.empty() && out.back() != ' ') out += ' ';
  };
  for (char c : text) {
    if (c == ' ') {
      pause();
    } else if (const auto name = MarkName(c)) {
      pause();
      out += *name;
      out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() && !text.empty() ? "blank" : out;
}

// The word a space has just ended: the text's last run of characters before it, or "".
std::string_view WordEnded(std::string_view text) {
  text.remove_suffix(1);
  const auto space = text.find_last_of(' ');
  return space == std::string_view::npos ? text : text.substr(space + 1);
}

// Pieces joined as sentences: each ends with a full stop unless it ends with a mark already.
std::string Sentences(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) {
    if (piece.empty()) continue;
    if (!out.empty()) out += ' ';
    out += piece;
    if (std::string_view(".?!,:").find(piece.back()) == std::string_view::npos) out += '.';
  }
  return out;
}

bool ReadingOrder(const ScreenLabel* a, const ScreenLabel* b) {
  return a->box.top != b->box.top ? a->box.top < b->box.top : a->box.left < b->box.left;
}

// The labels in reading order, lines that continue one another (the same left edge, ten pixels
// apart: a window's body) joined into one text.
std::vector<std::string> Texts(std::vector<const ScreenLabel*> labels) {
  std::sort(labels.begin(), labels.end(), ReadingOrder);
  std::vector<std::string> texts;
  const ScreenLabel* last = nullptr;
  std::string run;
  for (const ScreenLabel* label : labels) {
    const bool continues = last != nullptr && label->box.left == last->box.left &&
                           label->box.top == last->box.top + 10;
    if (!continues && last != nullptr) texts.push_back(Trimmed(run)), run.clear();
    run += label->text;
    last = label;
  }
  if (last != nullptr) texts.push_back(Trimmed(run));
  return texts;
}

std::map<std::string, int> Counted(const std::vector<ScreenLabel>& labels, bool titles_only) {
  std::map<std::string, int> counts;
  for (const ScreenLabel& label : labels) {
    if (IsClock(label) || (titles_only && !label.shadowed)) continue;
    ++counts[label.text];
  }
  return counts;
}

}  // namespace

Announcer::Announcer(Say say) : say_(std::move(say)) {
  platform::TheMachine().video().Watch(&screen_);
}

Announcer::~Announcer() {
  if (platform::TheMachine().video().watcher() == &screen_) {
    platform::TheMachine().video().Watch(nullptr);
  }
}

void Announcer::Settle() {
  if (!screen_.report().empty()) {
    if (!reported_) say_(Sentences({screen_.report(), "Hit any key to return to system"}));
    reported_ = true;
    return;
  }
  reported_ = false;
  const std::vector<ScreenLabel>& now = screen_.labels();
  if (!started_) {
    if (now.empty()) return;
    started_ = true;
    Clock();
    say_("Desk16 desktop.");
    std::string buttons;
    for (const std::string& button : TaskbarButtons()) {
      buttons += (buttons.empty() ? "" : ", ") + button;
    }
    if (!buttons.empty()) say_("Taskbar: " + buttons + ".");
    if (!clock_.empty()) say_(ClockText());
    labels_ = Counted(now, false);
    titles_ = Counted(now, true);
    return;
  }
  Windows(now);
  Field();
  Clock();
}

// A title that went is a window closed; the labels that came, titles first, are a window opened.
void Announcer::Windows(const std::vector<ScreenLabel>& now) {
  std::map<std::string, int> titles = Counted(now, true), labels = Counted(now, false);
  for (const auto& [title, count] : titles_) {
    if (titles[title] >= count) continue;
    say_(Trimmed(title) + " closed" + FieldClosed() + ".");
    if (field_open_ && run_closed_) run_closed_(TypedCommand);
  }
  std::map<std::string, int> seen;
  std::vector<const ScreenLabel*> came_titles, came;
  std::vector<const ScreenLabel*> ordered;
  for (const ScreenLabel& label : now) ordered.push_back(&label);
  std::sort(ordered.begin(), ordered.end(),
            [](const ScreenLabel* a, const ScreenLabel* b) { return a->drawn < b->drawn; });
  for (const ScreenLabel* label : ordered) {
    if (IsClock(*label)) continue;
    const auto before = labels_.find(label->text);
    const int had = before == labels_.end() ? 0 : before->second;
    if (++seen[label->text] <= had) continue;
    (label->shadowed ? came_titles : came).push_back(label);
  }
  if (!came_titles.empty() || !came.empty()) {
    std::vector<std::string> pieces = Texts(came_titles);
    for (std::string& text : Texts(came)) pieces.push_back(std::move(text));
    say_(Sentences(pieces));
  }
  labels_ = std::move(labels);
  titles_ = std::move(titles);
}

// The Run field is the row of cells where the red caret stands: its text is what lies between
// the caret's first place and where it stands now.
void Announcer::Field() {
  const auto& cells = screen_.cells();
  const auto caret = std::find_if(cells.begin(), cells.end(), [](const auto& cell) {
    return cell.second.character == 'I' && cell.second.colour == kCaretColour;
  });
  if (caret == cells.end()) {
    const bool row_left = std::none_of(cells.begin(), cells.end(), [this](const auto& cell) {
      return cell.first.first == field_row_;
    });
    if (field_open_ && row_left) field_open_ = false;
    return;
  }
  const auto [row, column] = caret->first;
  if (!field_open_ || row != field_row_ || column < field_column_) {
    field_open_ = true;
    field_row_ = row;
    field_column_ = column;
    field_text_.clear();
    say_("Text field, empty.");
    return;
  }
  std::string text;
  for (int c = field_column_; c < column; ++c) {
    const auto cell = cells.find({row, c});
    text += cell == cells.end() ? ' ' : cell->second.character;
  }
  const std::string& old = field_text_;
  if (text.size() == old.size() + 1 && text.starts_with(old)) {
    say_(Spoken(text.back()));
    if (text.back() == ' ' && !WordEnded(text).empty()) say_(SpokenText(WordEnded(text)));
  } else if (old.size() == text.size() + 1 && old.starts_with(text)) {
    say_("Erased " + Spoken(old.back()) + ".");
  } else if (text != old) {
    say_("Text field: " + SpokenText(text) + ".");
  }
  field_text_ = text;
}

// How a window that held the Run field left its name: the editor's text once it has ended (Enter
// and a click keep it, Escape empties it), or "" for a window without the field.
std::string Announcer::FieldClosed() const {
  if (!field_open_) return "";
  if (!TypedCommand.empty()) return ", name kept: " + SpokenText(TypedCommand);
  return field_text_.empty() ? ", nothing typed" : ", name dropped";
}

void Announcer::ShutDown() { say_("Desk16 shut down."); }

// The time and the date are told apart by their form; the clock's own change of minute is not
// announced.
void Announcer::Clock() {
  const ScreenLabel* shown = nullptr;
  for (const ScreenLabel& label : screen_.labels()) {
    if (IsClock(label) && (shown == nullptr || label.drawn > shown->drawn)) shown = &label;
  }
  if (shown == nullptr) return;
  const bool switched = !clock_.empty() && IsDate(clock_) != IsDate(shown->text);
  clock_ = shown->text;
  if (switched && started_) say_(ClockText());
}

std::string Announcer::ClockText() const { return clock_.empty() ? "" : "Clock: " + clock_ + "."; }

// The taskbar is the row of labels the clock stands in.
std::vector<Announcer::Target> Announcer::TaskbarTargets() const {
  const ScreenLabel* clock = nullptr;
  for (const ScreenLabel& label : screen_.labels()) {
    if (IsClock(label)) clock = &label;
  }
  std::vector<const ScreenLabel*> buttons;
  for (const ScreenLabel& label : screen_.labels()) {
    if (IsClock(label) || label.shadowed) continue;
    if (clock != nullptr && std::abs(label.box.top - clock->box.top) > 10) continue;
    buttons.push_back(&label);
  }
  std::sort(buttons.begin(), buttons.end(), ReadingOrder);
  std::vector<Target> targets;
  for (const ScreenLabel* label : buttons) targets.push_back({Trimmed(label->text), label->box});
  if (clock != nullptr) targets.push_back({Trimmed(clock->text), clock->box, true});
  return targets;
}

std::vector<std::string> Announcer::TaskbarButtons() const {
  std::vector<std::string> names;
  for (const Target& target : TaskbarTargets()) {
    if (!target.clock) names.push_back(target.name);
  }
  return names;
}

}  // namespace host
