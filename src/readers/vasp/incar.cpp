#include "readers/vasp/incar.h"

#include <algorithm>
#include <variant>

#include "base/error.h"
#include "base/text.h"
#include "base/tokens.h"
#include "base/typed_numbers.h"

namespace osprey {
namespace {

enum class Written { Always, UnlessZero, IfPositive, UnlessNegative, OnlyIfGiven };

struct TagRow {
  std::string_view key;
  std::variant<int IncarValues::*, double IncarValues::*, bool IncarValues::*, IncarPrecision IncarValues::*,
               std::string IncarValues::*>
      member;
  Written written = Written::Always;
};

// In the order of writing.
const TagRow kTags[] = {
    {"IALGO", &IncarValues::ialgo},
    {"IWAVPR", &IncarValues::iwavpr},
    {"PREC", &IncarValues::prec},
    {"ISPIN", &IncarValues::ispin},
    {"IBRION", &IncarValues::ibrion},
    {"NSW", &IncarValues::nsw, Written::IfPositive},
    {"ISIF", &IncarValues::isif},
    {"ISYM", &IncarValues::isym},
    {"ISMEAR", &IncarValues::ismear},
    {"LCHARG", &IncarValues::lcharg},
    {"ENCUT", &IncarValues::encut, Written::UnlessZero},
    {"EDIFF", &IncarValues::ediff, Written::UnlessZero},
    {"POTIM", &IncarValues::potim, Written::UnlessZero},
    {"SIGMA", &IncarValues::sigma, Written::UnlessZero},
    {"LVTOT", &IncarValues::lvtot},
    {"LELF", &IncarValues::lelf},
    {"LPETIM", &IncarValues::lpetim},
    {"LCORR", &IncarValues::lcorr},
    {"LWAVE", &IncarValues::lwave},
    {"LREAL", &IncarValues::lreal},
    {"EMIN", &IncarValues::emin, Written::UnlessZero},
    {"EMAX", &IncarValues::emax, Written::UnlessZero},
    {"RWIGS", &IncarValues::rwigs, Written::UnlessZero},
    {"NPAR", &IncarValues::npar, Written::IfPositive},
    {"ICHARG", &IncarValues::icharg, Written::UnlessNegative},
    {"SYSTEM", &IncarValues::system, Written::OnlyIfGiven},
    {"NWRITE", &IncarValues::nwrite, Written::OnlyIfGiven},
    {"EDIFFG", &IncarValues::ediffg, Written::OnlyIfGiven},
    {"ZVAL", &IncarValues::zval, Written::OnlyIfGiven},
};

constexpr std::string_view kPrecisionNames[] = {"Low", "Medium", "High"};

const TagRow* FindRow(std::string_view key) {
  const TagRow* row = std::ranges::find(kTags, key, &TagRow::key);
  return row == std::end(kTags) ? nullptr : row;
}

// A number is the first word, which must read whole: VASP stops at one that does not.
void Parse(std::string_view text, std::string_view key, int& value) {
  value = RequireTypedInteger(Tokens{text}.Next(), key);
}
void Parse(std::string_view text, std::string_view key, double& value) {
  value = RequireTypedNumber(Tokens{text}.Next(), key);
}
void Parse(std::string_view text, std::string_view, bool& value) {
  value = ParseLogical(Tokens{text}.Next()) != IncarLogical::False;
}
void Parse(std::string_view text, std::string_view, std::string& value) { value = text; }
void Parse(std::string_view text, std::string_view, IncarPrecision& value) {
  for (int i = 0; i < std::ssize(kPrecisionNames); ++i) {
    if (StartsWithIgnoringCase(text, kPrecisionNames[i].substr(0, 1))) value = static_cast<IncarPrecision>(i);
  }
}

std::string Show(int value) { return std::to_string(value); }
std::string Show(double value) { return Sprintf("%g", value); }
std::string Show(bool value) { return value ? ".TRUE." : ".FALSE."; }
std::string Show(const std::string& value) { return ReplaceAll(Trim(value), ",", "."); }
std::string Show(IncarPrecision value) { return std::string{kPrecisionNames[static_cast<int>(value)]}; }

std::string Show(const IncarValues& values, const TagRow& row) {
  return std::visit([&](auto member) { return Show(values.*member); }, row.member);
}

bool IsChanged(const IncarSettings& settings, const TagRow& row) {
  return std::visit([&](auto member) { return settings.*member != settings.valuesRead.*member; }, row.member);
}

std::string Line(std::string_view key, std::string_view value) { return Sprintf("%s = %s\n", key, value); }

// Nothing when the tag is left out.
std::optional<std::string> ValueToWrite(const IncarSettings& settings, const TagRow& row) {
  const bool changed = IsChanged(settings, row);
  if (const auto text = settings.FindTag(row.key); text && !changed) return std::string{*text};
  if (row.key == "IALGO" && !changed && settings.FindTag("ALGO")) return std::nullopt;

  const std::string text = Show(settings, row);
  const bool isNothing = text.empty() || text == "0";
  switch (row.written) {
    case Written::Always: return text;
    case Written::UnlessZero: return isNothing ? std::nullopt : std::optional{text};
    case Written::IfPositive: return isNothing || text.starts_with('-') ? std::nullopt : std::optional{text};
    case Written::UnlessNegative: return text.empty() || text.starts_with('-') ? std::nullopt : std::optional{text};
    case Written::OnlyIfGiven: return changed && !text.empty() ? std::optional{text} : std::nullopt;
  }
  return std::nullopt;
}

struct Statement {
  std::string text;
  int line = 1;  // where it begins
};

// The statements without comments. A backslash joins two lines, and quotes keep a value together.
std::vector<Statement> SplitStatements(std::string_view text) {
  std::vector<Statement> statements(1);
  int line = 1;
  std::size_t counted = 0;  // the line breaks before it are in `line`
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsBlank(statements.back().text)) {
      line += static_cast<int>(std::count(text.begin() + counted, text.begin() + i, '\n'));
      counted = i;
      statements.back().line = line;
    }
    const std::size_t lineEnd =
        text[i] == '#' || text[i] == '!' || text[i] == '\\' ? std::min(text.find('\n', i), text.size()) : i;
    std::string& statement = statements.back().text;
    const bool opensValue = text[i] == '"' && Trim(statement).ends_with('=');
    if (const std::size_t closing = opensValue ? text.find('"', i + 1) : text.npos; closing != text.npos) {
      statement += text.substr(i, closing + 1 - i);
      i = closing;
    } else if (text[i] == '\\' && IsBlank(text.substr(i + 1, lineEnd - i))) {
      statement += ' ';
      i = lineEnd;
    } else if (text[i] == '#' || text[i] == '!') {
      statements.emplace_back();
      i = lineEnd;
    } else if (text[i] == ';' || text[i] == '\n') {
      statements.emplace_back();
    } else {
      statement += text[i];
    }
  }
  return statements;
}

}  // namespace

std::optional<std::string_view> IncarSettings::FindTag(std::string_view key) const {
  const auto found = std::ranges::find(tagsRead, key, &IncarTag::key);
  return found == tagsRead.end() ? std::nullopt : std::optional<std::string_view>{found->value};
}

void IncarSettings::SetTag(const std::string& key, const std::string& value) {
  std::erase_if(tagsRead, [&](const IncarTag& tag) { return tag.key == key; });
  tagsRead.push_back({key, value});
}

IncarLogical ParseLogical(std::string_view text) {
  const std::string word = ToUpper(ReplaceAll(Trim(text), ".", ""));
  if (word.starts_with('T') || word == "O" || word == "ON") return IncarLogical::True;
  return word.starts_with('A') ? IncarLogical::Auto : IncarLogical::False;
}

IncarSettings ParseIncar(std::string_view text, std::string_view source, IncarDamage damage) {
  IncarSettings settings;
  for (const auto& [statement, line] : SplitStatements(text)) {
    IncarTag tag{ToUpper(Trim(Before(statement, "="))), std::string{Trim(After(statement, "="))}};
    const TagRow* row = FindRow(tag.key);
    if (SplitWords(tag.key).size() != 1 || settings.FindTag(tag.key)) continue;
    try {
      if (row && tag.value.empty() && Contains(statement, "=")) throw Error{Sprintf("%s has no value", row->key)};
      if (tag.value.empty()) continue;
      if (row) std::visit([&](auto member) { Parse(tag.value, row->key, settings.*member); }, row->member);
    } catch (const Error& problem) {
      if (damage == IncarDamage::Refuse) throw Error{Place{std::string{source}, line}, problem.what()};
      settings.unreadNumbers.push_back(tag);
    }
    settings.tagsRead.push_back(std::move(tag));
  }
  settings.valuesRead = settings;
  return settings;
}

IncarSettings ReadIncar(const Path& path, IncarDamage damage) {
  if (!FileExists(path)) return {};
  return ParseIncar(ToUtf8(ReadWholeFile(path)), ToUtf8(path.filename().string()), damage);
}

std::string IncarText(const IncarSettings& settings) {
  std::string text;
  for (const TagRow& row : kTags) {
    if (const std::optional<std::string> value = ValueToWrite(settings, row)) text += Line(row.key, *value);
  }
  // VASP lets ALGO overrule IALGO, so it must go when the user has chosen an IALGO.
  const bool choseAlgorithm = settings.ialgo != settings.valuesRead.ialgo;
  for (const IncarTag& tag : settings.tagsRead) {
    if (!FindRow(tag.key) && !(tag.key == "ALGO" && choseAlgorithm)) text += Line(tag.key, tag.value);
  }
  return text;
}

void WriteIncar(const IncarSettings& settings, const Path& path) { WriteFileSafely(path, IncarText(settings)); }

std::string FormatIncar(const IncarValues& values) {
  std::string text;
  for (const char* key : {"IALGO", "IWAVPR", "PREC", "NSW", "ISPIN", "IBRION", "ISIF", "ISYM", "ISMEAR", "LCHARG",
                          "LWAVE", "LVTOT", "LELF", "LPETIM", "LCORR", "LREAL"}) {
    text += Line(key, Show(values, *FindRow(key)));
  }
  return text;
}

}  // namespace osprey
