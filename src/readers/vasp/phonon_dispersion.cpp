#include "readers/vasp/phonon_dispersion.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <complex>

#include "base/constants.h"
#include "base/error.h"
#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/lattice.h"

namespace osprey {
namespace {

constexpr double kSamePlace = 0.05;  // angstrom

// For each atom, the displaced atom of which it is a translate.
std::vector<int> Sublattices(const DisplacedCells& cells, const Vector3& lengths) {
  const std::vector<Vector3>& positions = cells.positions;
  const int count = static_cast<int>(positions.size()), basisSize = static_cast<int>(cells.forceChanges.size());
  const NeighbourGrid grid{positions, kSamePlace, cells.cell.Vectors()};
  const CellRecord lattice{Matrix3::Diagonal(lengths)};

  const auto isWholeLengths = [&](const Vector3& shift) { return NearestImage(lattice, shift).Length() < kSamePlace; };
  const auto mapsCellOntoItself = [&](const Vector3& shift) {
    for (int i = 0; i < count; ++i) {
      if (!grid.FindNearest(positions[i] + shift, [&](int j) { return cells.masses[j] == cells.masses[i]; }))
        return false;
    }
    return true;
  };
  const auto firstBasisAtom = [&](int atom, const auto& isTranslation) -> std::optional<int> {
    for (int b = 0; b < basisSize; ++b) {
      if (cells.masses[b] == cells.masses[atom] && isTranslation(positions[atom] - positions[b])) return b;
    }
    return std::nullopt;
  };

  std::vector<int> sublattices;
  for (int atom = 0; atom < count; ++atom) {
    std::optional<int> found = atom < basisSize ? atom : firstBasisAtom(atom, isWholeLengths);
    if (!found) found = firstBasisAtom(atom, mapsCellOntoItself);
    if (!found)
      throw Error{Sprintf(
          "Atom %d is no translate of a displaced atom: every atom of the small cell must be displaced.", atom + 1)};
    sublattices.push_back(*found);
  }
  return sublattices;
}

}  // namespace

PhononModel::PhononModel(const DisplacedCells& cells, const Vector3& latticeLengths)
    : basisSize_{static_cast<int>(cells.forceChanges.size())} {
  const CellConstants& k = cells.cell.Constants();
  const double cutOff = std::min({k.a, k.b, k.c}) / 2 - 1;
  const Matrix3 perMove = cells.cell.Inverse() * (-1 / cells.displacement);
  const Vector3 perLength{1 / latticeLengths.x, 1 / latticeLengths.y, 1 / latticeLengths.z};
  const std::vector<int> sublattices = Sublattices(cells, latticeLengths);

  for (int a = 0; a < basisSize_; ++a) {
    // Moving the whole crystal costs nothing, which fixes the atom's constants with itself.
    Matrix3 own;
    for (int atom = 0; atom < std::ssize(cells.positions); ++atom) {
      const Vector3 offset = NearestImage(cells.cell, cells.positions[atom] - cells.positions[a]);
      if (atom == a || offset.Length() >= cutOff) continue;
      const Matrix3 constants = perMove * cells.forceChanges[a][atom];
      own = own - constants;
      couplings_.push_back({a, sublattices[atom], offset.MultiplyComponents(perLength),
                            constants * (1 / std::sqrt(cells.masses[a] * cells.masses[atom]))});
    }
    couplings_.push_back({a, a, {}, own * (1 / cells.masses[a])});
  }
  // Each displaced atom adds its coupling with itself; without another, every frequency would be 0.
  if (std::ssize(couplings_) == basisSize_) {
    throw Error{Sprintf("No atom lies within the coupling cut-off of %.2f A, half the shortest edge of the displaced "
                        "cell less 1 A: the cell is too small for a dispersion.",
                        cutOff)};
  }
}

std::vector<double> PhononModel::Frequencies(const Vector3& q) const {
  Eigen::MatrixXcd matrix = Eigen::MatrixXcd::Zero(3 * basisSize_, 3 * basisSize_);
  for (const Coupling& coupling : couplings_) {
    const std::complex<double> phase = std::polar(1.0, 2 * kPi * q.Dot(coupling.offset));
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column)
        matrix(3 * coupling.from + row, 3 * coupling.to + column) += coupling.constants[row][column] * phase;
    }
  }
  const Eigen::MatrixXcd hermitian = (matrix + matrix.adjoint()) / 2.0;
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXcd> solver{hermitian, Eigen::EigenvaluesOnly};
  std::vector<double> frequencies;
  for (const double value : solver.eigenvalues()) {
    frequencies.push_back(std::copysign(std::sqrt(std::abs(value)) * kTerahertzPerVaspUnit, value));
  }
  return frequencies;
}

}  // namespace osprey
