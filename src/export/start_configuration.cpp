#include "export/start_configuration.h"

#include "base/error.h"
#include "base/text.h"

namespace osprey {

bool IsPeriodic(const molData& record) {
  return record.cell && record.source.dataKind.HasAny({Kind::Crystal, Kind::Dynamics});
}

StartOptions DefaultStartOptions(const molData& record) {
  StartOptions options;
  options.images.periodic.fill(IsPeriodic(record) && !record.nonPeriodic);
  return options;
}

Vector3 Displacer::Next() {
  const bool isRandom = std::abs(options_.randomDisplacement) > options_.images.tolerance;
  return options_.fixedDisplacement + (isRandom ? Uniform() * options_.randomDisplacement : Vector3{});
}

Vector3 Displacer::Coordinates(const ExportAtom& atom, bool fractional) {
  return Snapped((fractional ? atom.fractional : atom.position) + Next());
}

Vector3 Displacer::Uniform() {
  std::uniform_real_distribution<double> uniform{-1, 1};
  return {uniform(engine_), uniform(engine_), uniform(engine_)};
}

std::vector<Vector3> ThermalVelocities(const ExportAtoms& atoms, const ElementTable& elements, double temperature) {
  constexpr double kSpreadOfUnitMass = 0.9118;  // sqrt(k T / m) at 1 K and 1 u
  std::mt19937 engine{std::random_device{}()};
  std::normal_distribution<double> normal;
  std::vector<Vector3> velocities;
  Vector3 momentum;
  double totalMass = 0;
  for (const ExportAtom& atom : atoms) {
    const double mass = elements[atom.element()].mass;
    if (!(mass > 0)) throw Error{Sprintf("%s has no mass.", atom.symbol())};
    const double spread = kSpreadOfUnitMass * std::sqrt(temperature / mass);
    momentum += velocities.emplace_back(Vector3{normal(engine), normal(engine), normal(engine)} * spread) * mass;
    totalMass += mass;
  }
  for (Vector3& velocity : velocities) velocity -= momentum / totalMass;
  return velocities;
}

OptionRow RandomDisplacementRow(StartOptions& options) {
  return {NumberOption("Max. Random Displacement", options.randomDisplacement, "%.1f")};
}

OptionRow PeriodicAxesRow(std::string_view labelFormat, StartOptions& options, const molData& record) {
  OptionRow row;
  for (int axis = 0; axis < 3; ++axis) {
    row.push_back(
        CheckOption(Sprintf(labelFormat, "xyz"[axis]), options.images.periodic[axis]).EnabledIf(IsPeriodic(record)));
  }
  return row;
}

OptionRow CrystCoordRow(StartOptions& options, const molData& record) {
  return {CheckOption("Use Cryst.Coord.", options.useCrystCoord).EnabledIf(IsPeriodic(record))};
}

OptionRow ToleranceRow(ImageOptions& options) { return {NumberOption("Tolerance", options.tolerance)}; }

OptionRow FixedDisplacementRow(StartOptions& options) {
  Vector3& shift = options.fixedDisplacement;
  return {NumberOption("Fixed Displacement", shift.x, "%.1f"), NumberOption("", shift.y, "%.1f"),
          NumberOption("", shift.z, "%.1f")};
}

}  // namespace osprey
