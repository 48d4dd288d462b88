#include "spacegroup/asymmetric_unit.h"

#include <algorithm>

#include "base/text.h"
#include "spacegroup/record.h"

namespace osprey {

double EvalAsymUnitTerm(const Vector3& position, std::string_view term) {
  const bool smallest = term.starts_with("min(");
  if (smallest || term.starts_with("max(")) {
    std::vector<double> values;
    for (const std::string_view argument : SplitWords(After(term, "("), ",)")) {
      values.push_back(EvalAsymUnitTerm(position, argument));
    }
    if (values.empty()) return 0;
    return smallest ? std::ranges::min(values) : std::ranges::max(values);
  }
  const SymOpComponent linear = ParseSymOpComponent(term).value_or(SymOpComponent{});
  return linear.factors.Dot(position) + linear.constant;
}

bool TestAsymUnitCondition(const Vector3& position, std::string_view condition, double tolerance) {
  const std::vector<std::string_view> words = SplitWords(condition);
  const auto value = [&](int word) { return EvalAsymUnitTerm(position, words[word]); };
  if (words.size() == 3) return value(0) <= value(2);
  if (words.size() != 5 || words[1] != "<=" || words[3] != "<=") return false;
  return value(0) <= value(2) + tolerance && value(2) - tolerance <= value(4);
}

bool HasAsymmetricUnitBounds(const SpaceGroupRecord& record) {
  // Every text of the template is empty or starts with its missing lower bound.
  return std::ranges::any_of(record.asymmetricUnit, [](const std::string& text) {
    const std::string_view line = Trim(text);
    return !line.empty() && !line.starts_with("<=");
  });
}

std::optional<int> TestAtomsInAsymmetricUnit(std::span<const Vector3> positions, const SpaceGroupSetting& setting) {
  constexpr double kTolerance = 0.001;
  const SpaceGroupRecord& record = GetSpaceGroupRecord(setting);
  if (!HasAsymmetricUnitBounds(record)) return std::nullopt;
  const std::vector<std::string>& bounds = record.asymmetricUnit;
  return static_cast<int>(std::ranges::count_if(positions, [&](const Vector3& position) {
    return std::ranges::all_of(bounds,
                               [&](const auto& bound) { return TestAsymUnitCondition(position, bound, kTolerance); });
  }));
}

}  // namespace osprey
