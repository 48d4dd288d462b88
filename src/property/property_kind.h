// What follows from the type of a property: its class, its unit, how its curves are built and its texts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/property_item.h"
#include "plot/plot.h"

namespace osprey {

enum class CurveBuilder {
  Densities,            // per energy, so they scale with the unit
  HamiltonPopulations,  // drawn negated, bonding to the right; the integral is an energy
  OverlapPopulations,
  Bands,
  FatBands,
  KspaceCohpBands,
  Columns,
  RadialDistribution,
  LineSpectrum,
};

enum class UnitKind { None = 0, Energy = 1, Wavenumber = 2, Angle = 3 };

struct PropertyKind {
  // Densities and populations: functions of the energy, which is on the y axis.
  bool IsEnergyCurve() const { return plotClass == PlotClass::Dos || plotClass == PlotClass::Cohp; }
  bool IsBands() const { return plotClass == PlotClass::Bands || plotClass == PlotClass::FatBands; }
  bool HasEnergyAxis() const { return unitKind == UnitKind::Energy; }
  // Only one line of a list can be selected, the first by default.
  bool SingleSelection() const;

  PropertyType type;
  PlotClass plotClass;
  CurveBuilder builder;
  UnitKind unitKind;
  double evPerUnit;  // of the stored energies
  std::string_view title;
  std::string_view xLabel{};
  std::string_view yLabel{};  // an axis that has a unit takes its label from that
  int canvasWidth = 300;
  int canvasHeight = 600;
};

// A type that the table lacks is drawn as X/Y columns.
const PropertyKind& KindOf(PropertyType type);

struct PlotUnit {
  std::string_view choice;     // in the page's list
  std::string_view axisLabel;  // empty when the unit belongs to no axis
  std::string_view scriptWords;
  double factor;  // per eV, or per cm^-1
};

std::span<const PlotUnit> UnitsOf(UnitKind kind);

// Shown energy over stored energy; 1 for a kind without an energy axis.
double EnergyFactor(const PropertyKind& kind, int unitIndex);
// Shown value over stored value, for each axis.
PerAxis<double> AxisFactors(const PropertyKind& kind, int unitIndex);

struct SmoothingWidth {
  std::string_view choice;
  double width;  // eV at half maximum, or cm^-1 at 1/e for line spectra; 0 where there is nothing to choose
};

std::span<const SmoothingWidth> SmoothingWidthsOf(PlotClass plotClass);

// The lines of a curve slot's lists. A list that the kind does not use is empty.
struct SelectionLists {
  std::vector<std::string> classes;
  std::vector<std::string> rows;
  std::vector<std::string> spins;
  std::vector<std::string> bands;
};

SelectionLists ListsOf(const PropertyItem& item);

// The columns of the weights that a PROCAR file gives: by l and m, or by l alone (LORBIT 10). Their numbers are kept
// in saved settings, so new names go at the end.
inline constexpr std::string_view kProjectionNames[] = {
    "Total", "s", "py", "pz", "px", "dxy", "dyz", "dz2", "dxz", "dx2", "p", "d", "f",
    "fy3x2", "fxyz", "fyz2", "fz3", "fxz2", "fzx2", "fx3"};

}  // namespace osprey
