// DL_POLY's CONFIG: the cell, then for each atom its name, its position and perhaps a velocity.
#include "base/text.h"
#include "export/writers/periodic_inputs.h"

namespace osprey {
namespace {

enum class Boundary { Cubic = 1, Orthorhombic = 2, Parallelepiped = 3 };

Boundary BoundaryOf(const CellConstants& k) {
  const auto same = [](double x, double y) { return std::abs(x - y) < 1e-6; };
  if (!same(k.alpha, 90) || !same(k.beta, 90) || !same(k.gamma, 90)) return Boundary::Parallelepiped;
  return same(k.a, k.b) && same(k.a, k.c) ? Boundary::Cubic : Boundary::Orthorhombic;
}

std::string AtomLine(const Vector3& v) { return Sprintf("%16.8f%20.8f%20.8f\n", v.x, v.y, v.z); }

}  // namespace

std::string WriteDlpolyConfig(const ExportSource& source, const DlPolyOptions& options) {
  const auto [cell, atoms] =
      InSpeciesOrder(InStandardOrientation(WithoutRepeats(CollectInputCell(source.record(), options.start.images))));
  const bool moves = options.temperature > 0;
  const std::vector<Vector3> velocities =
      moves ? ThermalVelocities(atoms, source.preferences.elements, options.temperature) : std::vector<Vector3>{};

  std::string text = Sprintf("Achtung: Title of Simulation\n%10d%10d\n", moves ? 1 : 0,
                             static_cast<int>(BoundaryOf(cell.Constants())));
  for (const Vector3& row : cell.Vectors().rows) text += Sprintf("%20.10f%20.10f%20.10f\n", row.x, row.y, row.z);
  Displacer displacer{options.start};
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    text += Sprintf("%-8s%10d\n", atoms[i].symbol(), i + 1) + AtomLine(displacer.Coordinates(atoms[i], false));
    if (moves) text += AtomLine(velocities[i]);
  }
  return text;
}

ExportPanel DlPolyPanel(const ExportSource& source) {
  const molData& record = source.record();
  auto [panel, options] = NewPanel(WriteDlpolyConfig, DlPolyOptions{{.useCrystCoord = true}});
  panel.rows = {RandomDisplacementRow(options.start),
                {NumberOption("Inital Temperature", options.temperature, "%#.0f")},
                PeriodicAxesRow("PBC in %c", options.start, record),
                CrystCoordRow(options.start, record),
                ToleranceRow(options.start.images),
                FixedDisplacementRow(options.start)};
  return panel;
}

}  // namespace osprey
