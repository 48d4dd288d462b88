#include "tools/crystal/thermal_ellipsoids.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/error.h"
#include "base/text.h"
#include "tools/animation/mode_frames.h"

namespace osprey {
namespace {

// hbar / (4 pi c u) in square angstrom times reciprocal centimetres, and h c / (2 k) in kelvin centimetres
// (CODATA 2018).
constexpr double kAmplitudeFactor = 16.8576;
constexpr double kHalfEnergyOverKelvin = 0.71939;
constexpr double kLowestFrequency = 1e-6;

// The masses of the atoms that a mode of this many entries describes, by entry.
std::map<int, double> MassesByEntry(const molData& record, std::size_t entries) {
  std::map<int, double> masses;
  for (const AtomRecord& atom : record.atoms) {
    if (const std::optional<int> entry = ModeEntryOf(atom, entries)) {
      masses.try_emplace(*entry, atom.GetMass(record.elements));
    }
  }
  return masses;
}

// The mode's mass-weighted displacements, normalised over all its atoms.
std::vector<Vector3> UnitEigenvector(const molData& record, const VibrationSet& set, const VibrationMode& mode) {
  const std::map<int, double> masses = MassesByEntry(record, mode.displacements.size());
  std::vector<Vector3> e = mode.displacements;
  double norm = 0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const auto mass = masses.find(static_cast<int>(i));
    if (!set.massWeighted && mass != masses.end()) e[i] *= std::sqrt(mass->second);
    norm += e[i].SquaredLength();
  }
  if (norm > 0) {
    for (Vector3& v : e) v /= std::sqrt(norm);
  }
  return e;
}

std::string ReportBlock(const AtomRecord& atom, double kelvin) {
  const Matrix3& u = *atom.Extras().calculatedTensor;
  std::string text = Sprintf("Atom selected: %s %d (Temp: %.0fK)\nFor the Rest:\n\n", ElementSymbol(atom.element),
                             atom.number, kelvin);
  for (int r = 0; r < 3; ++r) text += Sprintf("Matrix:  %7.4f  %7.4f  %7.4f\n", u[r].x, u[r].y, u[r].z);
  text += "\n";
  for (int r = 0; r < 3; ++r) text += Sprintf("50%%-Matrix:  %7.4f  %7.4f  %7.4f\n", u[r].x / 2, u[r].y / 2, u[r].z / 2);
  return text + "\n";
}

}  // namespace

std::string ComputeThermalTensors(molData& record, double kelvin, std::optional<std::span<const AtomId>> only) {
  if (!(kelvin > 0)) throw Error{"The temperature must be above 0 K."};
  const auto takesPart = [&](const AtomRecord& atom) { return !only || std::ranges::count(*only, atom.id) > 0; };
  for (AtomRecord& atom : record.atoms) {
    atom.ResetExtra(&AtomExtras::samplePoints);
    atom.ResetExtra(&AtomExtras::calculatedTensor);
    if (takesPart(atom)) atom.MutableExtras().calculatedTensor = Matrix3{};
  }
  const double sets = static_cast<double>(record.vibrations.size());
  bool missing = false;
  for (const VibrationSet& set : record.vibrations) {
    for (const VibrationMode& mode : set.modes) {
      const double f = mode.frequency * set.factors.toWavenumber;  // cm^-1
      if (!(f >= kLowestFrequency)) continue;
      // coth(x) as 1 / tanh(x), which stays finite for large x.
      const double meanSquare = kAmplitudeFactor / (std::tanh(kHalfEnergyOverKelvin * f / kelvin) * f);
      const std::vector<Vector3> e = UnitEigenvector(record, set, mode);
      for (AtomRecord& atom : record.atoms) {
        if (!takesPart(atom)) continue;
        const std::optional<int> entry = ModeEntryOf(atom, e.size());
        if (!entry) {
          missing = true;
          continue;
        }
        const Vector3& v = e[*entry];
        const double mass = atom.GetMass(record.elements);
        if (!(mass > 0)) continue;  // a ghost
        AtomExtras& extras = atom.MutableExtras();
        Matrix3& u = *extras.calculatedTensor;
        for (int r = 0; r < 3; ++r) u[r] += v * (v[r] * meanSquare / (sets * mass));
        extras.samplePoints.push_back(v * std::sqrt(meanSquare / mass));
      }
    }
  }
  if (missing) ShowMessage("Some atoms are missing from the displacements of a mode; they were left out of it.");
  std::string report;
  for (const AtomRecord& atom : record.atoms) {
    if (takesPart(atom)) report += ReportBlock(atom, kelvin);
  }
  return report;
}

void ClearThermalPoints(molData& record) {
  for (AtomRecord& atom : record.atoms) atom.ResetExtra(&AtomExtras::samplePoints);
}

}  // namespace osprey
