// Constants and unit factors. Structures are held in angstrom and degrees.
#pragma once

#include <numbers>

namespace osprey {

inline constexpr double kPi = std::numbers::pi;

constexpr double ToRadians(double degrees) { return degrees * (kPi / 180); }
constexpr double ToDegrees(double radians) { return radians * (180 / kPi); }

inline constexpr double kAngstromPerBohr = 0.529177249;
// The digits with which the extended-Hueckel engine's Slater overlaps and its orbital lobes turn lengths into bohr.
inline constexpr double kSlaterBohrPerAngstrom = 1.889644746;
inline constexpr double kDebyePerAtomicUnit = 2.541746;

inline constexpr double kEvPerHartree = 27.211386;
inline constexpr double kEvPerRydberg = kEvPerHartree / 2;
inline constexpr double kKilojoulePerMolPerEv = 96.48533;
inline constexpr double kErgPerEv = 1.602177e-12;

// A wavenumber is 1 cm^-1.
inline constexpr double kMilliEvPerWavenumber = 0.12398420;
inline constexpr double kTerahertzPerWavenumber = 0.02997925;
inline constexpr double kMilliEvPerTerahertz = 4.1356677;
// The frequency of a force constant of 1 eV / angstrom^2 on 1 amu, the unit of VASP's dynamical matrices:
// sqrt(e / (1e-20 m^2 x u)) / (2 pi).
inline constexpr double kTerahertzPerVaspUnit = 15.6333042;

}  // namespace osprey
