// X-ray scattering factors of the neutral atoms, as four Gaussians and a constant in sin(theta)/lambda.
//
// The rows run from helium to californium; where they come from is said in data/form_factors.inc. Hydrogen and the
// ghost atom scatter nothing here, and elements beyond californium have no row.
#pragma once

namespace osprey::diffract {

// Whether the table has a row for the element.
bool HasFormFactor(int atomicNumber);

// In electrons; wavelength in angstrom. 0 for hydrogen, ghosts and elements without a row. Far outside the fitted
// range a few rows give values below zero, which are returned as they are.
double AtomicFormFactor(int atomicNumber, double wavelength, double sinSquaredTheta);

// The text of the warning for an element that has no row or scatters (almost) nothing.
inline constexpr const char* kMissingFormFactorText = "Can not find atom type %d for Diffraction!";

}  // namespace osprey::diffract
