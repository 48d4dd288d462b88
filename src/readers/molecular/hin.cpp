// HyperChem: a system of molecules, each from "mol" to "endmol", shown together. An atom is "atom number name element
// type flags charge x y z ...".
#include "readers/molecular/molecular.h"

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/log.h"

namespace osprey {

namespace {

constexpr std::size_t kBondsAt = 10;  // the count, then a partner's number and a bond type for each

// The words are exactly these: a number cut off would move the others into the coordinates, and the bonds off their
// count.
AtomSite ReadAtom(const TextFileReader& lines, ReaderContext& context) {
  const std::vector<std::string_view> words = SplitWords(lines.Line());
  if (words.size() <= kBondsAt)
    lines.Fail("An atom is not \"atom number name element type flags charge x y z bonds ...\"");
  const std::optional<int> bonds = ParseInt(words[kBondsAt]);
  bool fits = ParseInt(words[1]) && bonds && *bonds >= 0 && words.size() == kBondsAt + 1 + 2 * std::size_t(*bonds);
  for (std::size_t partner = kBondsAt + 1; fits && partner < words.size(); partner += 2)
    fits = ParseInt(words[partner]).has_value();
  if (!fits) lines.Fail("An atom's number of bonds does not match the bonds that follow it");
  RequireNumber(lines, words[6]);  // the charge
  return {context.ElementOf(words[3]),
          Vector3{RequireNumber(lines, words[7]), RequireNumber(lines, words[8]), RequireNumber(lines, words[9])}};
}

}  // namespace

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
      sites.push_back(ReadAtom(context.lines, context));
    }
  }
  // A molecule cut off would be shown as if whole.
  if (inMolecule) lines.Fail("The file ends before \"endmol\"");
  if (!hadMolecule) lines.Fail("The file ends before its first molecule");
  if (!sites.empty()) context.AddStep(sites);
  context.record.bondForce = BondForce::Always;
}

}  // namespace osprey
