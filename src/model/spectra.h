// Normal modes, molecular orbitals and excited states, as the readers deliver them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/constants.h"
#include "base/vector3.h"

namespace osprey {

struct VibrationMode {
  int number = 0;        // in the file
  double frequency = 0;  // in the unit of its set; negative for an imaginary mode
  double intensity = 0;
  std::string name;                    // such as the symmetry label
  std::vector<Vector3> displacements;  // Cartesian, by the atoms' fileIndex
  bool operator==(const VibrationMode&) const = default;
};

// Factors from a set's stored frequencies to the three units that are shown.
struct FrequencyFactors {
  double toWavenumber = 1;
  double toMilliEv = kMilliEvPerWavenumber;
  double toTerahertz = kTerahertzPerWavenumber;
  bool operator==(const FrequencyFactors&) const = default;
};
inline constexpr FrequencyFactors kFromWavenumber{};
inline constexpr FrequencyFactors kFromTerahertz{1 / kTerahertzPerWavenumber, kMilliEvPerTerahertz, 1};

struct VibrationSet {
  std::string name;
  FrequencyFactors factors = kFromWavenumber;
  bool massWeighted = false;  // the displacements still carry the factor sqrt(mass)
  std::string intensityUnit;  // of the infrared intensities, as the file gives them ("km/mol"); empty when unknown
  std::vector<VibrationMode> modes;
  bool operator==(const VibrationSet&) const = default;
};

// One basis function's share of an orbital.
struct OrbitalTerm {
  int atomIndex = 0;  // from 0
  int code = 0;       // 10 x shell + kind: 0 is s, 1 to 3 are p, 5 to 9 are d
  double coefficient = 0;
  bool operator==(const OrbitalTerm&) const = default;
};

struct MolecularOrbital {
  double energy = 0;
  std::string label;
  std::vector<OrbitalTerm> terms;
  bool operator==(const MolecularOrbital&) const = default;
};

struct OrbitalSet {
  std::optional<int> homo;  // from 1, in the list
  std::optional<int> lumo;
  std::vector<MolecularOrbital> orbitals;
  int firstNumber = 1;  // the program's number of the first orbital listed: a log may print only some of them
  bool operator==(const OrbitalSet&) const = default;
};

struct ExcitedState {
  std::string label;
  double energy = 0;
  std::string energyUnit;
  double wavelength = 0;
  std::string wavelengthUnit;
  double oscillatorStrength = 0;
  bool operator==(const ExcitedState&) const = default;
};

}  // namespace osprey
