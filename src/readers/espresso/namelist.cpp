#include "readers/espresso/namelist.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"

namespace osprey {
namespace {

// The line without what follows a "!" or "#" that stands outside quotes.
std::string_view WithoutComment(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '!' || c == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r'; }

struct NamelistVariable {
  std::string_view namelist, name;
};

constexpr NamelistVariable kPwVariables[] = {
#include "pw_namelists.inc"
};

// Whether `a` becomes `b` by one letter lost, added, changed, or two neighbours swapped.
bool IsOneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t first = 0;
  while (first < a.size() && a[first] == b[first]) ++first;
  if (first == a.size()) return a.size() != b.size();
  if (a.size() < b.size()) return a.substr(first) == b.substr(first + 1);
  if (a.substr(first + 1) == b.substr(first + 1)) return true;
  return first + 1 < a.size() && a[first] == b[first + 1] && a[first + 1] == b[first] &&
         a.substr(first + 2) == b.substr(first + 2);
}

// pw.x stops at a name that its namelist does not hold, and the variable meant keeps its default: "celdm(6)" would
// leave the cell's last angle at 90 degrees. The names are those of one version of pw.x, and inputs of others hold
// names of their own ("twochem" of a later pw.x, kcw.x's &control), so only a name one edit from a name of its
// namelist, which no version spells so, is taken for a damaged one; any other is passed over, as another version's.
void CheckPwName(std::string_view namelist, std::string_view name) {
  const std::string_view base = name.substr(0, name.find('('));
  bool known = false;
  std::string_view near;
  for (const NamelistVariable& variable : kPwVariables) {
    if (variable.namelist != namelist) continue;
    known |= variable.name == base;
    if (near.empty() && IsOneEditApart(variable.name, base)) near = variable.name;
  }
  if (!known && !near.empty()) {
    throw Error{Sprintf("\"%s\" is no variable of the namelist &%s, which pw.x would stop at; \"%s\" may be meant.",
                        std::string{name}, std::string{namelist}, std::string{near})};
  }
}

// Reads "name = value" pairs of one namelist body, which may span lines and hold several pairs a line.
class NamelistBody {
 public:
  NamelistBody(std::string_view namelist, std::map<std::string, std::string>& values,
               std::map<std::string, std::int64_t>& lines)
      : namelist_{namelist}, values_{values}, lines_{lines} {}

  // False at the closing "/". `line`: its number in the file.
  bool Add(std::string_view text, std::int64_t line) {
    line_ = line;
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && IsSeparator(text[i])) ++i;
      if (i == text.size()) break;
      if (text[i] == '/' && !name_.empty() && expectingValue_)
        throw Error{Sprintf("\"%s\" has no value: the namelist ends after its \"=\".", name_)};
      if (text[i] == '/') return false;
      if (!name_.empty() && expectingValue_) {
        i = ReadValue(text, i);
        continue;
      }
      // A name, then "=". A word that no "=" follows is a further value of an array, which is not kept.
      std::size_t end = i;
      // The index of "starting_ns_eigenvalue(5,2,2)" holds commas.
      for (bool inIndex = false; end < text.size() && (IsNameCharacter(text[end]) || (inIndex && text[end] == ','));
           ++end)
        inIndex = text[end] == '(' || (inIndex && text[end] != ')');
      std::size_t next = end;
      while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
      if (end == i || next == text.size() || text[next] != '=') {
        if (name_.empty()) throw Error{Sprintf("\"%s\" is no assignment.", std::string{Trim(text)})};
        const std::size_t start = i;
        while (i < text.size() && !IsSeparator(text[i]) && text[i] != '/' && text[i] != '=') ++i;
        // A word that "=" follows is a name, which pw.x stops at when it does not read, as "celldm(****)".
        std::size_t after = i;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
        if (i > start && after < text.size() && text[after] == '=')
          throw Error{Sprintf("The name \"%s\" is damaged.", std::string{text.substr(start, i - start)})};
        if (i == start) ++i;
        continue;
      }
      name_ = ToLower(text.substr(i, end - i));
      CheckIndex(name_);
      CheckPwName(namelist_, name_);
      i = next + 1;
      expectingValue_ = true;
    }
    return true;
  }

 private:
  static bool IsNameCharacter(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '(' || c == ')' || c == '%';
  }

  // An element of an array, "celldm(3)" or "starting_ns_eigenvalue(1,2,1)", counts from 1. pw.x stops at an index
  // that does not read, where the value would be lost and the variable keep its default; celldm has six.
  static void CheckIndex(const std::string& name) {
    const std::size_t open = name.find('(');
    if (open == std::string::npos && name.find(')') == std::string::npos) return;
    const std::size_t close = name.find(')');
    if (open == std::string::npos || close != name.size() - 1 || open == 0)
      throw Error{Sprintf("The name \"%s\" is damaged: its parentheses do not hold an index.", name)};
    for (const std::string_view index : Split(std::string_view{name}.substr(open + 1, close - open - 1), ',')) {
      const std::optional<int> number = ParseInt(Trim(index));
      if (!number || *number < 1)
        throw Error{Sprintf("The index of \"%s\" is not a whole number from 1: the name is damaged.", name)};
      if (name.starts_with("celldm(") && *number > 6)
        throw Error{Sprintf("\"%s\" is no value of celldm, which has six.", name)};
    }
  }

  std::size_t ReadValue(std::string_view text, std::size_t i) {
    std::string value;
    if (text[i] == '\'' || text[i] == '"') {
      const char quote = text[i];
      const std::size_t end = text.find(quote, i + 1);
      if (end == std::string_view::npos) throw Error{"A quoted value of \"" + name_ + "\" does not end."};
      value = std::string{text.substr(i + 1, end - i - 1)};
      i = end + 1;
    } else {
      const std::size_t start = i;
      while (i < text.size() && !IsSeparator(text[i]) && text[i] != '/') ++i;
      value = std::string{text.substr(start, i - start)};
      // A word that "=" follows is the next name: the value was lost ("ntyp =" cut short), and that name's value
      // would be taken for it.
      std::size_t after = i;
      while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
      if (after < text.size() && text[after] == '=')
        throw Error{Sprintf("\"%s\" has no value: the name \"%s\" stands after its \"=\".", name_, value)};
    }
    values_[name_] = value;
    lines_[name_] = line_;
    expectingValue_ = false;
    return i;
  }

  std::string namelist_;
  std::map<std::string, std::string>& values_;
  std::map<std::string, std::int64_t>& lines_;
  std::int64_t line_ = 0;
  std::string name_;
  bool expectingValue_ = false;
};

// "ATOMIC_POSITIONS {crystal}", "CELL_PARAMETERS (alat= 8.68)", "K_POINTS automatic".
EspressoCard CardOfLine(std::string_view line) {
  const std::string_view text = Trim(line);
  const std::size_t end = text.find_first_of(" \t{(");
  EspressoCard card{.name = ToUpper(text.substr(0, end))};
  if (end != std::string_view::npos) {
    std::string option{Trim(text.substr(end))};
    std::erase_if(option, [](char c) { return c == '{' || c == '}' || c == '(' || c == ')'; });
    card.option = ToLower(Trim(option));
  }
  return card;
}

bool IsCardName(std::string_view line) {
  static const char* const kCards[] = {"ATOMIC_SPECIES",    "ATOMIC_POSITIONS", "K_POINTS",
                                       "CELL_PARAMETERS",   "OCCUPATIONS",      "CONSTRAINTS",
                                       "ATOMIC_VELOCITIES", "ATOMIC_FORCES",    "ADDITIONAL_K_POINTS",
                                       "SOLVENTS",          "HUBBARD"};
  const std::string upper = ToUpper(Trim(line));
  for (const char* card : kCards) {
    const std::string_view name{card};
    if (upper.starts_with(name) &&
        (upper.size() == name.size() || !IsLetter(upper[name.size()]) || upper[name.size()] == '{'))
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> EspressoInput::Find(std::string_view namelist, std::string_view name) const {
  const auto group = namelists.find(std::string{namelist});
  if (group == namelists.end()) return std::nullopt;
  const auto value = group->second.find(std::string{name});
  if (value == group->second.end()) return std::nullopt;
  return value->second;
}

std::optional<double> EspressoInput::Number(std::string_view namelist, std::string_view name) const {
  const std::optional<std::string> text = Find(namelist, name);
  if (!text) return std::nullopt;
  const std::optional<double> value = ParseDouble(*text);
  if (!value) throw RefusalAt(PlaceOf(namelist, name), NumberRefusal(name, *text));
  return value;
}

Error RefusalAt(const Place& place, std::string_view problem) {
  return place.number > 0 ? Error{place, problem} : Error{std::string{problem}};
}

Place EspressoInput::PlaceOf(std::string_view namelist, std::string_view name) const {
  if (const auto group = lineNumbers.find(std::string{namelist}); group != lineNumbers.end()) {
    if (const auto value = group->second.find(std::string{name}); value != group->second.end())
      return {file, value->second};
  }
  const auto heading = namelistLines.find(std::string{namelist});
  return {file, heading == namelistLines.end() ? 0 : heading->second};
}

const EspressoCard* EspressoInput::Card(std::string_view name) const {
  for (const EspressoCard& card : cards) {
    if (card.name == name) return &card;
  }
  return nullptr;
}

EspressoInput ParseEspressoInput(std::string_view text, std::string_view file) {
  EspressoInput input{.file = std::string{file}};
  std::optional<NamelistBody> body;
  std::string open;  // the namelist being read
  std::int64_t number = 0;
  const auto add = [&](std::string_view part) {
    try {
      if (!body->Add(part, number)) body.reset();
    } catch (const Error& problem) {
      if (problem.HasPlace()) throw;
      throw Error{Place{input.file, number}, problem.what()};
    }
  };
  for (const std::string_view rawLine : Split(text, '\n')) {
    ++number;
    const std::string_view line = WithoutComment(rawLine);
    if (IsBlank(line)) continue;
    if (body) {
      add(line);
      continue;
    }
    const std::string_view trimmed = Trim(line);
    if (trimmed.starts_with('&')) {
      const std::size_t end = trimmed.find_first_of(" \t,/");
      open = ToLower(trimmed.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
      body.emplace(open, input.namelists[open], input.lineNumbers[open]);
      input.namelistLines[open] = number;
      if (end != std::string_view::npos) add(trimmed.substr(end));
      continue;
    }
    if (IsCardName(trimmed)) {
      input.cards.push_back(CardOfLine(trimmed));
      input.cards.back().line = number;
      continue;
    }
    if (input.cards.empty()) continue;
    input.cards.back().lines.emplace_back(Trim(line));
    input.cards.back().lineNumbers.push_back(number);
  }
  if (body) throw RefusalAt(input.PlaceOf(open), "The namelist &" + open + " does not end with \"/\".");
  return input;
}

}  // namespace osprey
