#include "readers/vasp/incar.h"

#include <algorithm>
#include <variant>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"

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

// False when the value is no number of the member's kind, which then keeps its default.
bool Parse(std::string_view text, int& value) {
  const std::optional<int> number = ParseInt(Tokens{text}.Next());
  if (number) value = *number;
  return number.has_value();
}
bool Parse(std::string_view text, double& value) {
  const std::optional<double> number = ParseDouble(Tokens{text}.Next());
  if (number) value = *number;
  return number.has_value();
}
bool Parse(std::string_view text, bool& value) {
  value = ParseLogical(Tokens{text}.Next()) != IncarLogical::False;
  return true;
}
bool Parse(std::string_view text, std::string& value) {
  value = text;
  return true;
}
bool Parse(std::string_view text, IncarPrecision& value) {
  for (int i = 0; i < std::ssize(kPrecisionNames); ++i) {
    if (StartsWithIgnoringCase(text, kPrecisionNames[i].substr(0, 1))) value = static_cast<IncarPrecision>(i);
  }
  return true;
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

// The statements without comments. A backslash joins two lines, and quotes keep a value together.
std::vector<std::string> SplitStatements(std::string_view text) {
  std::vector<std::string> statements(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t lineEnd =
        text[i] == '#' || text[i] == '!' || text[i] == '\\' ? std::min(text.find('\n', i), text.size()) : i;
    const bool opensValue = text[i] == '"' && Trim(statements.back()).ends_with('=');
    if (const std::size_t closing = opensValue ? text.find('"', i + 1) : text.npos; closing != text.npos) {
      statements.back() += text.substr(i, closing + 1 - i);
      i = closing;
    } else if (text[i] == '\\' && IsBlank(text.substr(i + 1, lineEnd - i))) {
      statements.back() += ' ';
      i = lineEnd;
    } else if (text[i] == '#' || text[i] == '!') {
      statements.emplace_back();
      i = lineEnd;
    } else if (text[i] == ';' || text[i] == '\n') {
      statements.emplace_back();
    } else {
      statements.back() += text[i];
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

IncarSettings ParseIncar(std::string_view text) {
  IncarSettings settings;
  for (const std::string& statement : SplitStatements(text)) {
    IncarTag tag{ToUpper(Trim(Before(statement, "="))), std::string{Trim(After(statement, "="))}};
    if (SplitWords(tag.key).size() != 1 || tag.value.empty() || settings.FindTag(tag.key)) continue;
    const TagRow* row = FindRow(tag.key);
    if (row && !std::visit([&](auto member) { return Parse(tag.value, settings.*member); }, row->member))
      settings.unreadNumbers.push_back(tag);
    settings.tagsRead.push_back(std::move(tag));
  }
  settings.valuesRead = settings;
  return settings;
}

IncarSettings ReadIncar(const Path& path) {
  return FileExists(path) ? ParseIncar(ToUtf8(ReadWholeFile(path))) : IncarSettings{};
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
