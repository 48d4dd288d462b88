// The atoms of one cell, and the one test on which the search for crystal symmetry rests.
#pragma once

#include <vector>

#include "base/neighbour_grid.h"
#include "model/mol_data.h"

namespace osprey {

// In angstrom. Coordinates published with four decimals lie up to 0.00005 of an axis off their places, which in a
// cell of 30 A takes an image 0.005 A from its partner.
inline constexpr double kDefaultSymmetryAccuracy = 0.01;

struct CellContent {
  CellRecord cell;
  std::vector<AtomRecord> atoms;  // each once, in fractional coordinates within [0, 1), as frame 0
};

enum class HiddenAtoms { LeaveOut, Include };

// Of the step shown, whatever the display range. Hidden atoms are left out, or, included, a crystal gives all images
// of its sites. Throws for a record without a cell.
CellContent CellContentOf(const molData& record, HiddenAtoms hidden = HiddenAtoms::LeaveOut);

// Turns every atom of one element into the other. Where the two shared a site, their occupancies add up.
void EqualizeAtoms(CellContent& content, int from, int to);

// A number for each atom, from 0, that is equal for atoms which symmetry may exchange: those of one element and
// occupancy.
std::vector<int> AtomTypes(const std::vector<AtomRecord>& atoms);

// Operations act on fractional coordinates, as x -> rotation * x + translation.
class SymmetryTest {
 public:
  // Throws unless the accuracy is a positive length, in angstrom.
  SymmetryTest(const CellContent& content, double accuracy);

  bool PreservesMetric(const Matrix3& rotation) const;
  // The operation preserves the metric and carries every atom to within the accuracy of a like one, in any cell.
  bool Holds(const Matrix3& rotation, const Vector3& translation) const;

 private:
  struct Site {
    Vector3 fractional;
    int type;
  };

  Matrix3 lattice_;
  double accuracy_;
  std::vector<Site> sites_;
  NeighbourGrid grid_;
};

}  // namespace osprey
