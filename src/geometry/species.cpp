#include "geometry/species.h"

#include <algorithm>
#include <set>

#include "base/text.h"

namespace osprey::inline GeometryTools {

void CountSpecies(std::vector<Species>& species, int element, AtomKind kind) {
  const auto found =
      std::ranges::find_if(species, [&](const Species& one) { return one.element == element && one.kind == kind; });
  ++(found == species.end() ? species.emplace_back(Species{element, 0, kind}) : *found).count;
}

std::vector<Species> CollectSpecies(const molData& record, std::vector<Species> earlier) {
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.IsGhost() && atom.IsShown(record.Frame())) CountSpecies(earlier, atom.element);
  }
  return earlier;
}

std::vector<Species> CollectSpeciesByCharge(const molData& record, int frame) {
  // A shell counts with its core, and not when the core is hidden.
  std::set<AtomId> shells;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.partner != AtomId::None) shells.insert(atom.partner);
  }
  std::vector<Species> species;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.IsGhost() || !atom.IsShown(frame) || shells.contains(atom.id)) continue;
    const AtomRecord* link = &atom;
    for (int length = 0; link && length < record.atoms.size(); ++length) {  // the bound ends a circular chain
      CountSpecies(species, link->element, link->kind);
      link = record.atoms.Find(link->partner);
    }
  }
  return species;
}

std::string NormalizeSymbolText(std::string_view text) {
  const std::string letters = ReplaceAll(Trim(text).substr(0, 8), " ", "");
  return letters.empty() ? letters : ToUpper(letters.substr(0, 1)) + ToLower(letters.substr(1));
}

}  // namespace osprey::inline GeometryTools
