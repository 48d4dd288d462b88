// HyperChem: a system of molecules, each from "mol" to "endmol", shown together. An atom is "atom number name element
// type flags charge x y z ...".
#include "readers/molecular/molecular.h"

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/log.h"

namespace osprey {

namespace {

constexpr std::size_t kBondsAt = 10;  // the count, then a partner's number and a bond type for each

// The atoms of a molecule are numbered 1, 2, 3, ... and their bonds name these numbers: an atom line lost or given
// twice breaks the one or the other.
struct MoleculeAtoms {
  int count = 0;
  int highestPartner = 0;
  int atomOfHighest = 0;
};

// The words are exactly these: a number cut off would move the others into the coordinates, and the bonds off their
// count.
AtomSite ReadAtom(const TextFileReader& lines, ReaderContext& context, MoleculeAtoms& molecule) {
  const std::vector<std::string_view> words = SplitWords(lines.Line());
  if (words.size() <= kBondsAt)
    lines.Fail("An atom is not \"atom number name element type flags charge x y z bonds ...\"");
  const std::optional<int> number = ParseInt(words[1]), bonds = ParseInt(words[kBondsAt]);
  bool fits = number && bonds && *bonds >= 0 && words.size() == kBondsAt + 1 + 2 * std::size_t(*bonds);
  for (std::size_t partner = kBondsAt + 1; fits && partner < words.size(); partner += 2) {
    const std::optional<int> partnerNumber = ParseInt(words[partner]);
    fits = partnerNumber && *partnerNumber >= 1;
    if (fits && *partnerNumber > molecule.highestPartner) molecule = {molecule.count, *partnerNumber, *number};
  }
  if (!fits) lines.Fail("An atom's number of bonds does not match the bonds that follow it");
  if (*number != ++molecule.count)
    lines.Fail(Sprintf("The atom numbered %d should be atom %d of its molecule", *number, molecule.count));
  RequireDouble(lines, words[6], "The charge");
  const auto coordinate = [&](std::size_t at) { return RequireDouble(lines, words[at], "A coordinate"); };
  return {context.ElementOf(words[3]), Vector3{coordinate(7), coordinate(8), coordinate(9)}};
}

}  // namespace

void ReadHinFile(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  std::vector<AtomSite> sites;
  bool inMolecule = false;
  bool hadMolecule = false;
  MoleculeAtoms molecule;
  while (lines.ReadNextLine()) {
    Tokens tokens{lines.Line()};
    const std::string_view keyword = tokens.Next();
    // A molecule's "mol" or "endmol" line lost would give its atoms to another molecule, or to none.
    if (keyword == "mol") {
      if (inMolecule) lines.Fail("A molecule begins before the one before it ends with \"endmol\"");
      inMolecule = hadMolecule = true;
      molecule = {};
    } else if (keyword == "endmol") {
      if (!inMolecule) lines.Fail("\"endmol\" ends no molecule");
      if (molecule.highestPartner > molecule.count)
        lines.Fail(Sprintf("Atom %d is bonded to atom %d, which its molecule does not have", molecule.atomOfHighest,
                           molecule.highestPartner));
      inMolecule = false;
    } else if (keyword == "atom") {
      if (!inMolecule) lines.Fail("An atom stands outside of its molecule's \"mol\" and \"endmol\"");
      sites.push_back(ReadAtom(context.lines, context, molecule));
    }
  }
  // A molecule cut off would be shown as if whole.
  if (inMolecule) lines.Fail("The file ends before \"endmol\"");
  if (!hadMolecule) lines.Fail("The file ends before its first molecule");
  if (!sites.empty()) context.AddStep(sites);
  context.record.bondForce = BondForce::Always;
}

}  // namespace osprey
