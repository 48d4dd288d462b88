#include "readers/properties/property_parsing.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"

namespace osprey {

bool CountsFromFermiLevel(std::string_view title) { return Contains(title, "Fermi level lies at 0 eV"); }

int RequireCount(const TextFileReader& lines, int count, std::string_view what) {
  if (count < 1) lines.Fail(Sprintf("There cannot be %d %s", count, what));
  return count;
}

void CheckRoomFor(const TextFileReader& lines, std::initializer_list<int> counts, std::string_view what) {
  std::int64_t product = 1;
  for (const int count : counts) {
    product = std::min<std::int64_t>(product, std::numeric_limits<int>::max()) * RequireCount(lines, count, what);
  }
  lines.CheckCount(product, 2, what);
}

std::string Placed(const TextFileReader& lines, std::string_view problem) {
  // A reader's Fail, or that of a file it opened beside this one, begins "NAME, line 12: " or "Line 12: ".
  const std::string_view place = problem.substr(0, problem.find(": "));
  const std::size_t word = place.rfind("ine ");
  if (word != place.npos && word > 0 && place.find('\n') == place.npos && ParseInt(place.substr(word + 4))) {
    return std::string{problem};
  }
  const std::string name = ToUtf8(lines.GetFileName().filename().string());
  return Sprintf("%s %d: %s", name.empty() ? "Line" : name + ", line", lines.GetLineNumber(), problem);
}

void RequireRowEnd(const TextFileReader& lines, const Tokens& row, std::size_t count) {
  if (!row.AtEnd()) lines.Fail(Sprintf("The row holds more than its %d numbers: \"%s\"", count, row.Rest()));
}

void RequireRising(const TextFileReader& lines, std::span<const double> energies) {
  const std::size_t n = energies.size();
  if (n > 1 && !(energies[n - 1] > energies[n - 2])) {
    lines.Fail(Sprintf("The energy %g does not rise above the %g of the row before", energies[n - 1], energies[n - 2]));
  }
}

void RequireNoFurtherRow(TextFileReader& lines, std::int64_t count) {
  if (!lines.ReadFilledLine()) return;
  if (Tokens{lines.Line()}.TryDouble()) lines.Fail(Sprintf("There are more rows than the %d that the header counts", count));
  lines.Unread();
}

void ReadNumbers(TextFileReader& lines, std::size_t count, std::vector<double>& numbers, std::string_view what) {
  while (numbers.size() < count) {
    Tokens tokens{lines.Require(what)};
    while (numbers.size() < count && !tokens.AtEnd()) numbers.push_back(tokens.NextDouble());
  }
}

namespace {

// Mean steps between energies, in eV, above which the grid is said to be coarse, very coarse and useless.
constexpr double kCoarseStep = 0.051;
constexpr double kVeryCoarseStep = 0.1;
constexpr double kUselessStep = 0.5;

}  // namespace

std::string SpacingWarning(double step, std::string_view fileWord) {
  if (step <= kCoarseStep) return {};
  const std::string_view amount = step <= kVeryCoarseStep ? "too less"
                                  : step <= kUselessStep  ? "far too less"
                                                          : "MORE THAN FAR TOO LESS";
  const std::string advice = step <= kVeryCoarseStep ? "Good luck with it."
                             : step <= kUselessStep  ? "Use it on your own risk!"
                                                     : Sprintf("Don't use this %s!", fileWord);
  return Sprintf("Warning: I think there are %s points in the %s for the choosen energy-range! %s", amount, fileWord,
                 advice);
}

PropertyItems OnlyItem(PropertyItem item) {
  const auto holdsPoints = [](const PropertyData& set) {
    return std::ranges::any_of(set.series, [](const PropertySeries& series) { return !series.y.empty(); });
  };
  if (std::ranges::none_of(item.record.dataSets, holdsPoints)) throw Error{"The file holds no values."};
  item.record.SetWindowFromData();
  PropertyItems items;
  items.push_back(std::move(item));
  return items;
}

}  // namespace osprey
