#include "readers/properties/property_parsing.h"

#include <algorithm>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"

namespace osprey {

// "... such that the Fermi level lies at 0 eV": a damaged "0" leaves the words that say it. The words are compared
// with the blanks between them collapsed, as a title whose words are parted by tabs says the same.
bool CountsFromFermiLevel(const TextFileReader& lines) {
  std::string words;
  for (const std::string_view word : SplitWords(lines.Line())) (words += word) += ' ';
  if (Contains(words, "Fermi level lies at ")) return true;
  // Only LOBSTER's own titles: the title of VASP's DOSCAR is the run's SYSTEM, which may say anything.
  if (Contains(words, "LOBSTER") && (Contains(words, "Energy is ") || Contains(words, "shifted ")))
    lines.Fail("The title is cut short before it says where the energies count from");
  return false;
}

int RequireCount(const TextFileReader& lines, int count, std::string_view what) {
  if (count < 1) lines.Fail(Sprintf("There cannot be %d %s", count, what));
  return count;
}

std::optional<std::int64_t> ProductOf(std::span<const int> counts) {
  std::int64_t product = 1;
  for (const int count : counts) {
    if (count < 0 || (count > 0 && product > std::numeric_limits<std::int64_t>::max() / count)) return std::nullopt;
    product *= count;
  }
  return product;
}

std::string CountsText(std::span<const int> counts) {
  std::string text;
  for (const int count : counts) text += Sprintf("%s%d", text.empty() ? "" : " x ", count);
  return text;
}

void CheckRoomFor(const TextFileReader& lines, std::initializer_list<int> counts, std::string_view what) {
  for (const int count : counts) RequireCount(lines, count, what);
  const std::span<const int> all{counts.begin(), counts.size()};
  const std::optional<std::int64_t> product = ProductOf(all);
  if (!product) lines.Fail(Sprintf("The file cannot hold %s %s; it is cut off or damaged", CountsText(all), what));
  lines.CheckCount(*product, 2, what);
}

std::string Placed(const TextFileReader& lines, const Error& problem) { return Placed(lines.Here(), problem); }

std::string Placed(const TextFileReader& lines, std::string_view problem) {
  return Error{lines.Here(), problem}.what();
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
    lines.Require(what);
    LineNumbers tokens{lines};
    while (numbers.size() < count && !tokens.AtEnd()) numbers.push_back(tokens.Double({}));
    // The next item begins on a line of its own: a number too many here means that one is missing before.
    if (!tokens.AtEnd()) lines.Fail(Sprintf("The line holds more than the %d numbers that it ends", count));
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
