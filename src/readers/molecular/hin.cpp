// HyperChem: the first molecule, from "mol" to "endmol". An atom is "atom number name element type flags charge x y z
// ...".
#include "readers/molecular/molecular.h"

#include "base/text.h"
#include "base/tokens.h"

namespace osprey {

void ReadHinFile(ReaderContext& context) {
  std::vector<AtomSite> sites;
  bool inMolecule = false;
  while (true) {
    Tokens tokens{context.lines.Require(inMolecule ? "\"endmol\"" : "its first molecule")};
    const std::string_view keyword = tokens.Next();
    if (keyword == "endmol" && inMolecule) break;
    inMolecule |= keyword == "mol";
    if (keyword == "atom" && inMolecule)
      sites.push_back({context.ElementOf(tokens.Skip(2).Next()), tokens.Skip(3).NextVector()});
  }
  if (!sites.empty()) context.AddStep(sites);
  context.record.bondForce = BondForce::Always;
}

}  // namespace osprey
