// The units in which the readers keep orbital energies and IR intensities: as each program prints them, unconverted.
// A format not listed (the program's own files among them, which keep no unit) gives none, and its values are shown
// as numbers alone.
#pragma once

#include <string_view>

#include "model/format.h"

namespace osprey {

constexpr std::string_view OrbitalEnergyUnit(Format format) {
  switch (format) {
    case Format::Gaussian:
    case Format::GamessUs:
    case Format::GamessUk: return "hartree";
    case Format::Eht: return "eV";
    default: return {};
  }
}

// From the file's own column: "IR Inten" of Gaussian, "intensity (km/mol)" of Turbomole and GAMESS-US's
// "DEBYE**2/AMU-ANGSTROM**2". Other formats give none, or intensities of no unit (relative, or 1 for every mode).
constexpr std::string_view IntensityUnit(Format format) {
  switch (format) {
    case Format::Gaussian:
    case Format::Turbomole: return "km/mol";
    case Format::GamessUs: return "D²/(amu Å²)";
    default: return {};
  }
}

}  // namespace osprey
