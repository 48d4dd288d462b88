// Contour lines of a field in two dimensions. Coarse cells are divided where the field is not monotone, and crossings
// are rounded to the points of a fine grid.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace osprey {

struct ContourGrid {
  double xMin = 0;
  double xMax = 5;
  double yMin = 0;
  double yMax = 5;
  int coarseXCount = 32;  // cells
  int coarseYCount = 32;
  int fineCols = 256;  // intervals
  int fineRows = 256;

  double StepX() const { return (xMax - xMin) / fineCols; }
  double StepY() const { return (yMax - yMin) / fineRows; }
  double X(double column) const { return xMin + column * (xMax - xMin) / fineCols; }
  double Y(double row) const { return yMin + row * (yMax - yMin) / fineRows; }
};

struct FinePoint {
  int x = 0;
  int y = 0;

  bool operator==(const FinePoint&) const = default;
};

struct ContourSegment {
  int level = 0;  // its place in the list of levels
  FinePoint from;
  FinePoint to;
};

// A cell in which the field is no number has no lines.
std::vector<ContourSegment> ComputeContours(const ContourGrid& grid, std::span<const double> levels,
                                            const std::function<double(double x, double y)>& field);

}  // namespace osprey
