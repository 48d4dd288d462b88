// HyperChem: a system of molecules, each from "mol" to "endmol", shown together. An atom is "atom number name element
// type flags charge x y z ...".
#include "readers/molecular/molecular.h"

#include "base/text.h"
#include "base/tokens.h"

namespace osprey {

void ReadHinFile(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  std::vector<AtomSite> sites;
  bool inMolecule = false;
  bool hadMolecule = false;
  while (lines.ReadNextLine()) {
    Tokens tokens{lines.Line()};
    const std::string_view keyword = tokens.Next();
    if (keyword == "mol") {
      inMolecule = hadMolecule = true;
    } else if (keyword == "endmol") {
      inMolecule = false;
    } else if (keyword == "atom" && inMolecule) {
      sites.push_back({context.ElementOf(tokens.Skip(2).Next()), tokens.Skip(3).NextVector()});
    }
  }
  // A molecule cut off would be shown as if whole.
  if (inMolecule) lines.Fail("The file ends before \"endmol\"");
  if (!hadMolecule) lines.Fail("The file ends before its first molecule");
  if (!sites.empty()) context.AddStep(sites);
  context.record.bondForce = BondForce::Always;
}

}  // namespace osprey
