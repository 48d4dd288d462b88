// Conquest's coordinate file: the lattice in bohr, then each atom with its species and three flags that let it move.
#include "base/constants.h"
#include "base/text.h"
#include "export/writers/periodic_inputs.h"

namespace osprey {

std::string WriteConquestCoords(const ExportSource& source, const ConquestOptions& options) {
  const auto [cell, atoms] =
      InSpeciesOrder(InStandardOrientation(WithoutRepeats(CollectInputCell(source.record(), options.start.images))));
  const std::vector<Species> species = SpeciesOf(atoms);

  std::string text = VectorLines(cell.Vectors() * (1 / kAngstromPerBohr)) + Sprintf(" %d\n", atoms.size());
  Displacer displacer{options.start};
  for (const ExportAtom& atom : atoms) {
    const Vector3 coordinates = displacer.Coordinates(atom, options.direct) / (options.direct ? 1 : kAngstromPerBohr);
    text +=
        Sprintf("%s %d T T T\n", FormatCoordinates(coordinates, kSiteDecimals), SpeciesNumber(species, atom.element()));
  }
  text += "# Atom Sort: ";
  for (int number = 0; const Species& kind : species) text += Sprintf("%d=%s ", ++number, ElementSymbol(kind.element));
  return text + "\n";
}

ExportPanel ConquestPanel(const ExportSource& source) {
  const molData& record = source.record();
  auto [panel, options] = NewPanel(WriteConquestCoords, ConquestOptions{{.useCrystCoord = true}});
  panel.rows = {RandomDisplacementRow(options.start), PeriodicAxesRow("PBC in %c", options.start, record),
                CrystCoordRow(options.start, record), {DirectOption(options.direct, record)},
                ToleranceRow(options.start.images),   FixedDisplacementRow(options.start)};
  return panel;
}

}  // namespace osprey
