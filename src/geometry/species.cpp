#include "geometry/species.h"

#include <algorithm>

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
  std::vector<Species> species;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.IsGhost() || !atom.IsShown(frame)) continue;
    const AtomRecord* link = &atom;
    for (int length = 0; link && length < record.atoms.size(); ++length) {  // the bound ends a circular chain
      CountSpecies(species, link->element, link->kind);
      link = record.atoms.Find(link->partner);
    }
  }
  return species;
}

int ValenceElectronsOfZ(int atomicNumber, bool countFilledShells) {
  struct Block {
    int last, core, nobleGasCore;
  };
  constexpr Block kBlocks[] = {{2, 0, 0},     {10, 2, 2},     {18, 10, 10},  {30, 18, 18}, {36, 28, 18},
                               {48, 36, 36},  {54, 46, 36},   {71, 54, 54},  {80, 68, 54}, {86, 78, 54},
                               {103, 86, 86}, {112, 100, 86}, {118, 110, 86}};
  for (const Block& block : kBlocks) {
    if (atomicNumber <= block.last) return atomicNumber - (countFilledShells ? block.nobleGasCore : block.core);
  }
  return 0;
}

std::string NormalizeSymbolText(std::string_view text) {
  const std::string letters = ReplaceAll(Trim(text).substr(0, 8), " ", "");
  return letters.empty() ? letters : ToUpper(letters.substr(0, 1)) + ToLower(letters.substr(1));
}

}  // namespace osprey::inline GeometryTools
