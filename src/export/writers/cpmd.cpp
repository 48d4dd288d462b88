#include "export/writers/cpmd.h"

#include "base/constants.h"
#include "base/text.h"

namespace osprey {
namespace {

std::string CellLine(const CellConstants& k, double unit) {
  const auto cosine = [](double degrees) { return std::cos(ToRadians(degrees)); };
  const Vector3 cosines = Snapped({cosine(k.alpha), cosine(k.beta), cosine(k.gamma)});
  return Sprintf("CELL\n%f %f %f %f %f %f\n", k.a / unit, k.b / k.a, k.c / k.a, cosines.x, cosines.y, cosines.z);
}

}  // namespace

std::string WriteCpmdInput(const ExportSource& source, const CpmdOptions& options) {
  const double unit = options.angstrom ? 1 : kAngstromPerBohr;
  std::string text;
  ExportAtoms atoms;
  if (source.record().cell) {
    PeriodicContents contents = InStandardOrientation(CollectPeriodicContents(source.record(), options.start.images));
    text = CellLine(contents.cell.Constants(), unit);
    atoms = std::move(contents.atoms);
    DropCoincident(atoms);
  } else {
    atoms = CollectExportAtoms(source.document);
    DropGhosts(atoms);
  }

  const std::vector<Species> species = SpeciesOf(atoms);
  atoms = GroupBySpecies(std::move(atoms), species);
  Displacer displacer{options.start};
  auto atom = atoms.begin();
  for (const Species& kind : species) {
    text += Sprintf("\n&ATOMS\n*%s\n %d\n", ElementSymbol(kind.element), kind.count);
    for (int i = 0; i < kind.count; ++i, ++atom) {
      const auto [x, y, z] = Snapped((atom->position + displacer.Next()) / unit);
      text += Sprintf("%.4f %.4f %.4f\n", x, y, z);
    }
  }
  return text;
}

ExportPanel CpmdPanel(const ExportSource& source) {
  const molData& record = source.record();
  auto [panel, options] = NewPanel(WriteCpmdInput, CpmdOptions{DefaultStartOptions(record)});
  panel.rows = {RandomDisplacementRow(options.start), PeriodicAxesRow("Clear %c=0", options.start, record),
                CrystCoordRow(options.start, record), {CheckOption("Angstrom", options.angstrom)},
                ToleranceRow(options.start.images),   FixedDisplacementRow(options.start)};
  return panel;
}

}  // namespace osprey
