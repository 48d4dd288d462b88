// The letters of the special points of a crystal's Brillouin zone, by the Bravais lattice of its space group.
//
//   const ZoneLetters letters = ZoneLetters::Of(content);
//   letters.Letter({0.5, 0, 0.5});  // 'X' in the primitive cell of an fcc crystal
#pragma once

#include <span>
#include <vector>

#include "base/matrix.h"
#include "symmetry/cell_content.h"

namespace osprey {

class ZoneLetters {
 public:
  struct Point {
    char letter;
    Vector3 k;  // in fractional coordinates of the reciprocal of the conventional cell
  };

  // Without a crystal: the letters of SpecialKPointLabel, which knows no lattice.
  ZoneLetters() = default;
  // The cubic, tetragonal and orthorhombic lattices P, the cubic F and I, and the hexagonal P have their standard
  // names. Other lattices, and cells whose group is not found, keep the letters that know no lattice.
  static ZoneLetters Of(const CellContent& content);

  // `k` in fractional coordinates of the reciprocal of the given cell. A blank for a point that is not special.
  char Letter(const Vector3& k) const;

 private:
  char LetterInConventionalCell(const Vector3& k) const;
  bool IsReciprocalLatticeVector(const Vector3& k) const;

  std::span<const Point> points_;
  Matrix3 toConventional_;
  std::vector<Matrix3> rotations_;  // acting on reciprocal coordinates, each also negated
  std::vector<Vector3> centring_;
};

}  // namespace osprey
