// Schakal: cards that begin with a keyword. Without a CELL card the coordinates are Cartesian.
#include "base/text.h"
#include "readers/listed_symmetry.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {

void ReadSchakalFile(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  std::vector<AtomSite> sites;
  std::string symbol;
  bool hasSymmetryCards = false;
  while (lines.ReadNextLine()) {
    Tokens tokens{lines.Line()};
    const std::string card = ToUpper(tokens.Next());
    if (card == "END") break;
    if (card == "CELL") {
      const Vector3 lengths = tokens.NextVector(), angles = tokens.AtEnd() ? Vector3{90, 90, 90} : tokens.NextVector();
      context.SetCell(CellRecord{CellConstants{lengths.x, lengths.y, lengths.z, angles.x, angles.y, angles.z}});
    } else if (card == "ATOM") {
      const int element = context.ElementOf(tokens.Next());
      sites.push_back({element, NextFractions(tokens)});
    } else if (card == "SP" || card == "SPGR") {
      symbol = tokens.Rest();
    }
    hasSymmetryCards |= card == "SYMM" || card == "DUPL";
  }
  if (hasSymmetryCards && symbol.empty()) throw Error{"Symmetry given by SYMM or DUPL cards is not supported."};
  if (!context.record.cell) {
    context.AddStep(sites);
    return;
  }
  for (const AtomSite& site : sites) context.AddBaseAtom(site.element, site.position);
  if (!symbol.empty() && !ApplySpaceGroupText(context.record, symbol))
    throw Error{Sprintf("\"%s\" is no space group.", ToUtf8(symbol))};
  FinishCrystal(context);
}

}  // namespace osprey
