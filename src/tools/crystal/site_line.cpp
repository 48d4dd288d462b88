#include "tools/crystal/site_line.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "model/cell.h"
#include "preferences/elements.h"
#include "base/typed_numbers.h"

namespace osprey {
namespace {

constexpr double kHalfLastDigit = 0.5e-4;

// A label stands for the symbol only where it reads back as the same element.
std::string SiteName(const AtomRecord& site) {
  const bool usable = ElementIndexOfSymbol(site.label) == site.element && SplitWords(site.label).size() == 1;
  return usable ? site.label : std::string{ElementSymbol(site.element)};
}

// A number, or a fraction such as 1/3; "," may stand for ".". A letter O for a zero is refused, not read as 0.
double SiteNumber(std::string_view word) {
  const std::string text = ReplaceAll(word, ",", ".");
  const std::size_t slash = text.find('/');
  const bool readable = slash == std::string::npos
                            ? ParseDouble(text).has_value()
                            : ParseDouble(text.substr(0, slash)) && ParseDouble(text.substr(slash + 1));
  if (!readable) {
    throw Error{Sprintf("\"%s\" is no number: x, y, z and the occupancy are numbers or fractions, such as 1/3.", word)};
  }
  return ReadTypedNumber(text).value();  // a number or one fraction, which reads
}

}  // namespace

std::vector<std::string> SiteColumns(const AtomRecord& site) {
  const Vector3 p = site.GetPosition(0);
  return {SiteName(site), Sprintf("%.4f", p.x), Sprintf("%.4f", p.y), Sprintf("%.4f", p.z),
          Sprintf("%.2f", site.occupancy)};
}

bool ReadSiteLine(std::string_view line, AtomRecord& site) {
  std::vector<std::string_view> words = SplitWords(line);
  if (words.empty()) return false;
  if (words.size() < 4) {
    throw Error{
        Sprintf("\"%s\" is no atom line: give the element symbol, x, y and z, such as: Fe1 1/3 2/3 0.25", Trim(line))};
  }
  if (words.size() == 4) words.emplace_back("1.0");
  const std::vector<std::string> shown = SiteColumns(site);
  if (words[0] != shown[0]) {
    const std::optional<int> element = ElementIndexOfSymbol(words[0]);
    if (!element) throw Error{Sprintf("\"%s\" is no element symbol.", words[0])};
    site.element = *element;
    site.label = words[0].size() > ElementSymbol(*element).size() ? words[0] : "";
    site.ClearValues(AtomValue::Charge1);
    site.ClearValues(AtomValue::Charge2);
  }
  Vector3 position = site.GetPosition(0);
  for (int axis = 0; axis < 3; ++axis) {
    if (words[axis + 1] != shown[axis + 1]) position[axis] = SiteNumber(words[axis + 1]);
  }
  site.SetPosition(0, position);
  if (words[4] != shown[4]) site.occupancy = SiteNumber(words[4]);
  return true;
}

std::optional<int> FindSite(std::span<const AtomRecord> sites, const AtomRecord& like) {
  const CellRange place{like.GetPosition(0), like.GetPosition(0)};
  for (int row = 0; row < std::ssize(sites); ++row) {
    if (SiteName(sites[row]) == SiteName(like) && place.Holds(sites[row].GetPosition(0), kHalfLastDigit)) return row;
  }
  return std::nullopt;
}

}  // namespace osprey
