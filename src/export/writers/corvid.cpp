#include "export/writers/corvid.h"

#include "base/text.h"

namespace osprey {
namespace {

constexpr double kLowestTemperature = 0.001;

}  // namespace

std::string WriteCorvidSysFile(const ExportSource& source, const CorvidOptions& options) {
  ExportAtoms atoms = source.record().cell ? CollectPeriodicContents(source.record(), options.start.images).atoms
                                           : CollectExportAtoms(source.document);
  DropGhosts(atoms);
  DropCoincident(atoms);
  if (atoms.empty()) return "";
  SortByHeight(atoms);

  const double temperature = options.temperature > kLowestTemperature ? options.temperature : 0;
  std::string text = Sprintf("0 %d 0 %s Av.Displ: %.3f  Start Temp = %.2f (wxOsprey)\n", atoms.size(), source.name(),
                             options.start.randomDisplacement, temperature);
  const ElementTable& elements = source.preferences.elements;
  const std::vector<Vector3> velocities =
      temperature > 0 ? ThermalVelocities(atoms, elements, temperature) : std::vector<Vector3>(atoms.size());
  Displacer displacer{options.start};
  for (std::size_t i = 0; const ExportAtom& atom : atoms) {
    const double mass = elements[atom.element()].mass;
    const Vector3 v = Snapped(velocities[i++]);
    const Vector3 p = Snapped(atom.position + displacer.Next());
    const std::string state = Sprintf("%7.3f %7.3f %7.3f %7.3f %7.3f %7.3f 0.0 0.0 0.0 ", p.x, p.y, p.z, v.x, v.y, v.z);
    text += Sprintf("%s %s%7.3f\n    %s\n", atom.symbol(), state, mass, state);
  }
  return text;
}

ExportPanel CorvidPanel(const ExportSource& source) {
  const molData& record = source.record();
  auto [panel, options] = NewPanel(WriteCorvidSysFile, CorvidOptions{DefaultStartOptions(record)});
  options.start.useCrystCoord = IsPeriodic(record);
  panel.rows = {RandomDisplacementRow(options.start),
                {NumberOption("Inital Temperature", options.temperature, "%#.0f")},
                PeriodicAxesRow("Clear %c=0", options.start, record),
                CrystCoordRow(options.start, record),
                ToleranceRow(options.start.images),
                FixedDisplacementRow(options.start)};
  return panel;
}

}  // namespace osprey
