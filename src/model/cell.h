// The unit cell. Its vectors, their inverse and the six constants always agree and always span a volume.
#pragma once

#include <string>

#include "base/matrix.h"
#include "spacegroup/setting.h"

namespace osprey {

struct CellConstants {
  double a = 0, b = 0, c = 0;                // angstrom
  double alpha = 90, beta = 90, gamma = 90;  // degrees
  bool operator==(const CellConstants&) const = default;
};

// The part of the crystal that is shown, in fractional coordinates.
struct CellRange {
  Vector3 min{0, 0, 0};
  Vector3 max{1, 1, 1};

  Vector3 Width() const { return max - min; }
  bool Holds(const Vector3& fractional, double tolerance) const;
  bool operator==(const CellRange&) const = default;
};

// Lattice vectors as rows, a along x and b in the xy plane. Throws for constants that make no cell.
Matrix3 BuildCellMatrix(const CellConstants& constants);
// The angles at a vector of length 0 are 0.
CellConstants ConstantsOfVectors(const Matrix3& vectors);

class CellRecord {
 public:
  // A cube of 1 angstrom.
  CellRecord() = default;
  // Both throw for a cell without a volume.
  explicit CellRecord(const Matrix3& vectors) { SetVectors(vectors); }
  explicit CellRecord(const CellConstants& constants) { SetConstants(constants); }

  // The symmetry that turns a step's base atoms into the crystal: P1 unless they are an asymmetric unit.
  SpaceGroupSetting setting;
  std::string symbolText;      // the space group as a file or the user wrote it
  std::string latticeLetters;  // of a WIEN2k structure
  CellRange range;
  Vector3 shift;  // Cartesian; moves the outline

  // Keeps the orientation of the vectors.
  void SetVectors(const Matrix3& vectors);
  // Puts the cell into the standard orientation.
  void SetConstants(const CellConstants& constants);

  const Matrix3& Vectors() const { return vectors_; }
  const Matrix3& Inverse() const { return inverse_; }
  const CellConstants& Constants() const { return constants_; }
  double LongestLength() const;

  Vector3 ToCartesian(const Vector3& fractional) const { return fractional * vectors_; }
  Vector3 ToFractional(const Vector3& cartesian) const { return cartesian * inverse_; }

  bool operator==(const CellRecord&) const = default;

 private:
  Matrix3 vectors_ = Matrix3::Identity();
  Matrix3 inverse_ = Matrix3::Identity();
  CellConstants constants_{1, 1, 1};
};

double CellVolume(const CellRecord& cell);

}  // namespace osprey
