// What the writers of starting geometries share: leaving out images, displacing the atoms, and the controls for both.
#pragma once

#include <random>
#include <string_view>

#include "export/export_panel.h"
#include "export/periodic_contents.h"

namespace osprey {

struct StartOptions {
  ImageOptions images;
  bool useCrystCoord = false;     // has a check box but no effect: images are always found by their fractions
  double randomDisplacement = 0;  // the most along each axis; counts only when it exceeds the tolerance
  Vector3 fixedDisplacement;
};

// Whether the record is a crystal or a trajectory in a cell.
bool IsPeriodic(const molData& record);
// All axes periodic for such a record, else none.
StartOptions DefaultStartOptions(const molData& record);

// Draws other numbers for every file.
class Displacer {
 public:
  explicit Displacer(const StartOptions& options) : options_{options} {}

  // The fixed displacement plus a new random one.
  Vector3 Next();
  // The atom's fractional or Cartesian coordinates, displaced and snapped.
  Vector3 Coordinates(const ExportAtom& atom, bool fractional);
  // Each component uniform from -1 to 1.
  Vector3 Uniform();

 private:
  StartOptions options_;
  std::mt19937 engine_{std::random_device{}()};
};

// Maxwell's distribution at the temperature (kelvin) in angstrom per picosecond, without a drift of the whole.
std::vector<Vector3> ThermalVelocities(const ExportAtoms& atoms, const ElementTable& elements, double temperature);

OptionRow RandomDisplacementRow(StartOptions& options);
// Three check boxes; `labelFormat` has a %c for the axis, as in "Clear %c=0".
OptionRow PeriodicAxesRow(std::string_view labelFormat, StartOptions& options, const molData& record);
OptionRow CrystCoordRow(StartOptions& options, const molData& record);
OptionRow ToleranceRow(ImageOptions& options);
OptionRow FixedDisplacementRow(StartOptions& options);

}  // namespace osprey
