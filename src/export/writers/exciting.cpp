// The structure part of an input for Elk or exciting, which read lengths in bohr.
#include "base/constants.h"
#include "base/text.h"
#include "export/writers/periodic_inputs.h"

namespace osprey {

std::string WriteExcitingInput(const ExportSource& source, const ExcitingOptions& options) {
  const auto [cell, atoms] = InSpeciesOrder(InStandardOrientation(CollectInputCell(source.record())));
  const std::vector<Species> species = SpeciesOf(atoms);

  std::string text = "! Title of Calculation\n\ntasks\n 0\n\n";
  if (!options.inBohr) text += Sprintf("scale\n %.10f\n\n", 1 / kAngstromPerBohr);
  text += "avec\n" + VectorLines(cell.Vectors() * (options.inBohr ? 1 / kAngstromPerBohr : 1));
  text += Sprintf("\natoms\n  %d     : nspecies\n", species.size());
  auto atom = atoms.begin();
  for (const Species& kind : species) {
    text += Sprintf("  '%s.in'   : spfname\n  %d     : natoms\n", ElementSymbol(kind.element), kind.count);
    for (int i = 0; i < kind.count; ++i, ++atom)
      text += FormatCoordinates(Snapped(atom->fractional), kSiteDecimals) + "   0.000 0.000 0.000\n";
  }
  return text;
}

ExportPanel ExcitingPanel(const ExportSource&) {
  auto [panel, options] = NewPanel(WriteExcitingInput, ExcitingOptions{});
  panel.rows = {{CheckOption("in Bohr-Units", options.inBohr)}};
  return panel;
}

}  // namespace osprey
