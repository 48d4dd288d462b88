// One scalar field (a density, a potential, an orbital) on a regular grid, as a grid loader returns it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/matrix.h"

namespace osprey {

// The kind of file that a grid comes from.
enum class GridType {
  Unknown = 0,
  Elfcar = 1,
  Chgcar = 2,
  Chg = 3,
  JanaDensity = 4,
  Locpot = 5,
  AdfT41 = 6,
  GaussianCheckpoint = 7,
  LmtoCharge = 8,
  LmtoElf = 9,
  CpmdCube = 10,
  GaussianCube = 11,
  Parchg = 16,
  Elk = 17,
  Lobster = 18,
};

std::string_view DataSetTypeName(GridType type);

// Where the N points of an axis lie, as fractions of the cell or box.
enum class GridLayout {
  Periodic,         // at i / N; the plane at 1 is the first one again (VASP, Elk)
  RepeatsFarPlane,  // at i / (N - 1); the last plane lies on the far face (LOBSTER)
  Open,             // at i / N; nothing is known beyond the last plane (cube files)
};

// The parallelepiped that a grid spans, Cartesian, in the coordinates of the record's atoms.
struct GridBox {
  Vector3 origin;
  Matrix3 edges;  // as rows; for a cube file, count times step

  bool operator==(const GridBox&) const = default;
};

// The frames of a run that a snapshot belongs to: from `first` up to, not including, `end`.
struct FrameSpan {
  int first = 0;
  int end = 0;

  bool Covers(int frame) const { return frame >= first && frame < end; }
  bool operator==(const FrameSpan&) const = default;
};

struct IsoDataSet {
  std::string name;
  int countA = 0;
  int countB = 0;
  int countC = 0;
  std::vector<double> values;  // the first axis runs fastest
  double minValue = 0;
  double maxValue = 0;
  GridLayout layout = GridLayout::Periodic;
  std::optional<GridBox> box;     // without one the grid spans the record's cell
  std::optional<FrameSpan> frames;  // a snapshot of a run; a step that no snapshot covers shows none
  bool isSigned = false;            // shown as two lobes, at plus and minus the level

  std::array<int, 3> Counts() const { return {countA, countB, countC}; }
  std::size_t PointCount() const { return static_cast<std::size_t>(countA) * countB * countC; }
  std::size_t Index(int i, int j, int k) const { return i + countA * (j + static_cast<std::size_t>(countB) * k); }
  double At(int i, int j, int k) const { return values[Index(i, j, k)]; }
  // The number of grid steps that make one cell edge.
  int Divisions(int axis) const { return Counts()[axis] - (layout == GridLayout::RepeatsFarPlane ? 1 : 0); }

  // Sets minValue and maxValue from the values. A loader calls it last.
  void UpdateRange();
};

}  // namespace osprey
