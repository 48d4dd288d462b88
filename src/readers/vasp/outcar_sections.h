// The sections of an OUTCAR that stand on their own. Each function starts on the section's heading and gives
// nothing when the file ends inside the section.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/text_file_reader.h"
#include "model/mol_data.h"
#include "readers/vasp/vasp.h"

namespace osprey {

// False at the end of the file, and for a last line that was not written to its end.
bool ReadWholeLine(TextFileReader& lines);

// The last column, the total, of a table of charges or moments. Nothing when no table follows; no values when it has
// no rows.
std::optional<std::vector<double>> ReadTotalsPerIon(TextFileReader& lines, int ionCount);

std::optional<std::vector<TensorRecord>> ReadBornCharges(TextFileReader& lines, int ionCount);

std::vector<Vector3> ReadIrreducibleKPoints(TextFileReader& lines);

// The energies of one k-point.
std::vector<double> ReadEigenvalues(TextFileReader& lines, int bandCount);

// By spin, k-point and band.
using Eigenvalues = std::array<std::vector<std::vector<double>>, 2>;
std::vector<FermiBand> SelectFermiBands(const Eigenvalues& eigenvalues, double fermiEnergy);

inline constexpr std::string_view kModesHeading = "Eigenvectors and eigenvalues of the dynamical matrix";
inline constexpr std::string_view kDividedModesHeading = "Eigenvectors after division by SQRT(mass)";

// "   1 f  =  ..." or "   4 f/i=  ...": the line of a mode's frequency.
bool IsModeHeading(std::string_view line);

struct OutcarModes {
  VibrationSet set;
  std::optional<std::int64_t> strayLine;  // the table ends early on this line, which is neither a mode's nor its end
};

// The complete modes. The file's eigenvectors are divided by the root of the mass.
OutcarModes ReadOutcarVibrations(TextFileReader& lines, const molData& record);

// From the atoms' Born charges, relative to the strongest mode of each set.
void ComputeInfraredIntensities(molData& record);

}  // namespace osprey
