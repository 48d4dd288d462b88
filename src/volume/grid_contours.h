// Contour segments of a rectangular table of values, at their exact places. Each cell is cut into four triangles
// round its centre.
#pragma once

#include <span>
#include <vector>

namespace osprey {

struct SegmentRecord {
  double startX = 0;
  double startY = 0;
  double endX = 0;
  double endY = 0;
};

// values[i][j] lies at (x[i], y[j]). Throws unless the table has a row for every x and a value in it for every y.
std::vector<SegmentRecord> TraceGridContours(const std::vector<std::vector<double>>& values, std::span<const double> x,
                                             std::span<const double> y, std::span<const double> levels);

}  // namespace osprey
