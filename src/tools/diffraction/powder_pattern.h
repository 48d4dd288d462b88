// A powder X-ray pattern: the reflections of one unit cell, binned in 2-theta.
//
// The cell's atoms are summed with their occupancies and scattering factors, without a Debye-Waller factor,
// dispersion or a peak profile. Hydrogen scatters nothing. Intensities are relative: the strongest bin reads 100.
//
//   PowderPattern pattern = ComputePowderPattern(record, {.wavelength = kTubes[1].wavelength});
//   for (int i = 1; i < pattern.points; ++i) if (pattern.main.intensity[i] > 0) ...
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/mol_data.h"

namespace osprey::diffract {

struct XRayTube {
  std::string_view symbol;  // as a script names it
  std::string_view entry;   // as the dialog lists it
  double wavelength;        // angstrom, K-alpha-1
};

// The dialog's choices after "Manual Input", in its order.
inline constexpr std::array<XRayTube, 6> kTubes{{{"Cu", "Cu (1.540598) ", 1.540598},
                                                 {"Co", "Co (1.788965)", 1.788965},
                                                 {"Cr", "Cr (2.289700)", 2.289700},
                                                 {"Fe", "Fe (1.936042)", 1.936042},
                                                 {"Mo", "Mo (0.709300)", 0.709300},
                                                 {"Ag", "Ag (0.559407)", 0.559407}}};

struct PowderOptions {
  double wavelength = 1.540598;  // angstrom
  double maxTwoTheta = 90;       // degrees; outside 10 to 180, 90
  int points = 100000;           // bins; below 1, 100000

  // The numbers as they will be used.
  double UsedMaxTwoTheta() const;
  int UsedPoints() const;
};

// One value a bin. Bin i starts at 2-theta i * maxTwoTheta / points; bin 0 is never filled.
struct PowderLayer {
  std::vector<double> intensity;
  std::vector<std::string> label;  // "[h k l]" of the reflection that opened the bin
  std::vector<double> angle;       // its 2-theta in degrees; 0 while the bin is empty
};

struct PowderPattern {
  double wavelength = 0;
  double maxTwoTheta = 90;
  int points = 0;
  // The reflections that opened a bin, and those that fell into it at another angle.
  PowderLayer main;
  PowderLayer second;
  std::vector<double> lorentzPolarisation;  // of the main layer's first reflection
  std::vector<double> fSquared;             // |F|^2 of that reflection, in square electrons

  double AngleOfBin(int bin) const { return bin * maxTwoTheta / points; }
};

// sin^2 of the Bragg angle for the cell's constants; 0 when the reflection cannot be reached at this wavelength.
double SinSquaredTheta(const CellConstants& cell, int h, int k, int l, double wavelength);

// Throws for a molecule, a record without a cell and a wavelength that is not positive. Warns once per element that
// scatters nothing although it should, and once per computation for an unknown reflection condition.
PowderPattern ComputePowderPattern(const molData& record, const PowderOptions& options, const Progress& progress = {});

// The plot of a pattern: one point a bin, two where a second reflection shares it.
PropertyItem PowderPatternItem(const PowderPattern& pattern, std::string name);

// What a script's "print" and "allprint" write.
std::string PowderListing(const PowderPattern& pattern);
std::string BroadenedPowderListing(const PowderPattern& pattern);

// The number in the parentheses of a tube's entry: "Cu (1.540598) " gives 1.540598.
double WavelengthOfEntry(std::string_view entry);

}  // namespace osprey::diffract
