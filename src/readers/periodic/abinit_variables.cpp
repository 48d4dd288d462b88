#include "readers/periodic/abinit_variables.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/periodic/input_syntax.h"

namespace osprey {
namespace {

// In bohr.
std::optional<double> LengthUnitOf(std::string_view word) {
  if (word.starts_with("angstr") || word == "ang") return 1 / kAngstromPerBohr;
  if (word == "nm") return 10 / kAngstromPerBohr;
  if (word == "bohr" || word == "bohrs" || word == "au") return 1;
  return std::nullopt;
}

double ParseValue(std::string_view word) {
  if (!Contains(word, "sqrt(") || !word.ends_with(')')) return RequireFraction(word);
  const double root = std::sqrt(RequireFraction(Before(After(word, "("), ")")));
  if (std::isnan(root)) throw Error{Sprintf("\"%s\" is no real number.", ToUtf8(word))};
  return word.starts_with('-') ? -root : root;
}

bool IsName(std::string_view word) { return IsLetter(word[0]) && !word.starts_with("sqrt(") && !LengthUnitOf(word); }

// Variables that take one value in every dataset, with the forms a dataset or a series gives them ("ecut2", "ecut:",
// "ecut+").
bool IsSingleValued(std::string_view key) {
  static constexpr std::string_view kNames[] = {"natom",  "ntypat", "occopt", "ecut",   "nstep",  "ixc",
                                                "ionmov", "optcell", "ntime", "nsppol", "nspinor", "nspden",
                                                "kptopt", "iscf",   "tsmear", "toldfe", "toldff", "tolvrs",
                                                "tolwfr", "tolmxf", "ecutsm", "dilatmx", "ndtset", "natrd",
                                                "spgroup", "chkprim"};
  const std::size_t end = key.find_last_not_of("0123456789?:+*");
  const std::string_view name = key.substr(0, end == key.npos ? 0 : end + 1);
  return std::ranges::find(kNames, name) != std::end(kNames);
}

}  // namespace

void AbinitVariables::AddLine(std::string_view line, const Place& place) { AddWords(line, place, true); }

void AbinitVariables::AddWords(std::string_view line, const Place& place, bool startsLine) {
  if (!place.file.empty()) file_ = place.file;
  const std::size_t stop = line.find_first_of("#!\"");
  const std::string text = ToLower(line.substr(0, stop));
  const std::vector<std::string_view> words = SplitWords(text, "=,");
  if (startsLine && !words.empty() && !IsName(words[0]) && !current_.empty()) RequireRoomFor(words, place);
  if (startsLine) onNameLine_ = false;
  for (const std::string_view word : words) {
    if (IsName(word)) {
      current_ = word;
      words_[current_].clear();
      wordLines_[current_].clear();
      nameLines_[current_] = place.number;
      firstLineValues_ = 0;
      onNameLine_ = true;
    } else {
      words_[current_].emplace_back(word);
      wordLines_[current_].push_back(place.number);
      if (onNameLine_ && !LengthUnitOf(word)) ++firstLineValues_;
    }
  }
  if (stop == line.npos || line[stop] != '"') return;
  // A quoted text belongs to the variable before it, and the line goes on after it.
  const std::string_view rest = line.substr(stop + 1);
  const std::size_t end = rest.find('"');
  texts_[current_] = rest.substr(0, end);
  if (end != rest.npos) AddWords(rest.substr(end + 1), place, false);
}

void AbinitVariables::RequireRoomFor(const std::vector<std::string_view>& words, const Place& place) const {
  const std::size_t count = std::ranges::count_if(words, [](std::string_view word) { return !LengthUnitOf(word); });
  const auto refuse = [&](std::string problem) {
    throw place.number > 0 ? Error{place, problem} : Error{problem};
  };
  if (layout_ == Layout::kEcho && count > firstLineValues_) {
    refuse(Sprintf("The line goes on with %s, but holds %zu values, where the line of its name holds %zu: the name of "
                   "their variable is lost.",
                   current_, count, firstLineValues_));
  }
  if (IsSingleValued(current_) && !words_.at(current_).empty())
    refuse(Sprintf("The line goes on with %s, which takes one value: the name of their variable is lost.", current_));
}

std::int64_t AbinitVariables::LineOf(std::string_view name, std::size_t word) const {
  const std::vector<std::int64_t>* lines = Find(wordLines_, name);
  if (lines && word < lines->size() && (*lines)[word] > 0) return (*lines)[word];
  // The name of a variable given in a dataset only is looked up as the words are.
  const std::string number = std::to_string(dataset_);
  for (const std::string& key : {std::string{name} + number, std::string{name}}) {
    if (const auto found = nameLines_.find(key); found != nameLines_.end()) return found->second;
  }
  return 0;
}

Error AbinitVariables::Placed(std::string_view name, std::size_t word, std::string_view problem) const {
  const std::int64_t line = LineOf(name, word);
  return line > 0 ? Error{Place{file_, line}, problem} : Error{std::string{problem}};
}

int AbinitVariables::FirstDataset() const {
  if (Has("jdtset")) return Integer("jdtset", 1);
  return Has("udtset") ? 11 : 1;
}

template <class Value>
const Value* AbinitVariables::Find(const std::map<std::string, Value>& values, std::string_view name) const {
  // ":" begins a series; in a double loop "?" stands for either digit.
  const std::string number = std::to_string(dataset_);
  const std::string outer = std::to_string(dataset_ / 10), inner = std::to_string(dataset_ % 10);
  for (const std::string& suffix : std::array<std::string, 7>{number, outer + "?", "?" + inner, ":", ":?", "?:", ""}) {
    if (const auto found = values.find(std::string{name} + suffix); found != values.end()) return &found->second;
  }
  return nullptr;
}

std::vector<double> AbinitVariables::Numbers(std::string_view name, std::size_t count,
                                             std::optional<double> otherwise) const {
  const std::vector<std::string>* words = Find(name);
  if (!words && otherwise) return std::vector(count, *otherwise);
  if (!words) throw Error{Sprintf("The variable %s is missing.", name)};
  std::vector<double> values;
  double unit = 1;
  std::size_t at = 0;
  try {
    for (; at < words->size(); ++at) {
      const std::string& word = (*words)[at];
      if (const std::optional<double> factor = LengthUnitOf(word)) {
        unit = *factor;
      } else if (values.size() < count && !Contains(word, "*")) {
        values.push_back(ParseValue(word));
      } else if (values.size() < count) {
        const std::size_t repeats = word.starts_with('*') ? count : std::max(RequireInt(Before(word, "*")), 0);
        values.resize(std::min(values.size() + repeats, count), ParseValue(After(word, "*")));
      }
    }
  } catch (const Error& problem) {
    throw Placed(name, at, Sprintf("%s: %s", name, problem.what()));
  }
  if (values.size() < count)
    throw Placed(name, words->empty() ? 0 : words->size() - 1,
                 Sprintf("%s has %d values, but needs %d.", name, values.size(), count));
  for (double& value : values) value *= unit;
  return values;
}

std::vector<double> AbinitVariables::ExactNumbers(std::string_view name, std::size_t count,
                                                  std::optional<double> otherwise) const {
  std::vector<double> values = Numbers(name, count, otherwise);
  const std::vector<std::string>* words = Find(name);
  std::size_t given = 0;
  for (const std::string& word : words ? *words : std::vector<std::string>{}) {
    if (LengthUnitOf(word)) continue;
    const int repeats = !Contains(word, "*")    ? 1
                        : word.starts_with('*') ? static_cast<int>(count)
                                                : std::max(RequireInt(Before(word, "*")), 0);
    given += static_cast<std::size_t>(repeats);
  }
  if (given > count)
    throw Placed(name, words->size() - 1, Sprintf("%s has %d values, but takes %d.", name, given, count));
  return values;
}

const std::vector<std::string>* AbinitVariables::Find(std::string_view name) const { return Find(words_, name); }

std::optional<std::string> AbinitVariables::Text(std::string_view name) const {
  const std::string* text = Find(texts_, name);
  return text ? std::optional{*text} : std::nullopt;
}

namespace {

// "acell2" is acell in dataset 2.
bool IsFormOf(std::string_view key, std::string_view name) {
  return key.starts_with(name) && std::ranges::all_of(key.substr(name.size()), IsDigit);
}

}  // namespace

bool AbinitVariables::HasInAnyDataset(std::string_view name) const {
  return std::ranges::any_of(words_, [&](const auto& entry) { return IsFormOf(entry.first, name); });
}

std::vector<std::string> AbinitVariables::KeepFrom(const AbinitVariables& earlier,
                                                   const std::vector<std::string_view>& names) {
  std::vector<std::string> kept;
  for (const std::string_view name : names) {
    if (HasInAnyDataset(name) || !earlier.HasInAnyDataset(name)) continue;
    for (const auto& [key, values] : earlier.words_) {
      if (!IsFormOf(key, name)) continue;
      words_[key] = values;
      wordLines_[key] = earlier.wordLines_.at(key);
      if (const auto line = earlier.nameLines_.find(key); line != earlier.nameLines_.end())
        nameLines_[key] = line->second;
    }
    if (file_.empty()) file_ = earlier.file_;
    kept.emplace_back(name);
  }
  return kept;
}

int AbinitVariables::Integer(std::string_view name, int otherwise) const {
  constexpr double kLargest = 1e6;  // of a count or a code
  const double value = Numbers(name, 1, otherwise)[0];
  if (value < 0 || value > kLargest || value != std::floor(value))
    throw Placed(name, 0, Sprintf("%s cannot be %g.", name, value));
  return static_cast<int>(value);
}

}  // namespace osprey
