// A plane through a grid: an image in colours with the polygon on which it is shown, or contour lines.
#pragma once

#include <memory>
#include <vector>

#include "base/segment.h"
#include "volume/colour_scale.h"
#include "volume/iso_surface.h"

namespace osprey {

// In fractional coordinates: u and v span the plane and w is its normal.
struct SlicePlane {
  Vector3 origin;
  Vector3 u;
  Vector3 v;
  Vector3 w;
};

SlicePlane SetPlaneFromAngles(const SliceSettings& settings, const CellRange& range);

// Everything that a slice depends on.
struct SliceRequest {
  std::shared_ptr<const IsoDataSet> dataSet;
  GridBox box;
  GridBox cell;  // of the record; an open grid on a box of its own is not repeated
  CellRange range;
  SliceSettings settings;
  ColourScale colourScale;
  Interval displayRange;

  bool operator==(const SliceRequest&) const = default;
};

struct SliceCorner {
  Vector3 position;  // Cartesian
  double s = 0;      // the place in the image, from 0 to 1 along its rows
  double t = 0;
};

struct ContourLine {
  Segment segment;  // Cartesian
  Rgba colour;
};

struct SliceImage {
  SliceRequest request;
  std::vector<SliceCorner> polygon;  // the plane within the displayed cells; empty when it misses them

  // The image covers the rectangle round the polygon. Pixel (column, row) shows firstSample + column * columnStep +
  // row * rowStep, in fractional coordinates.
  int sampleCount = 0;       // along each edge
  std::vector<Rgba> pixels;  // none in a contour plot
  Vector3 firstSample;
  Vector3 columnStep;
  Vector3 rowStep;

  std::vector<ContourLine> contours;

  Interval sampleRange;  // the extremes within the polygon
  Interval legendRange;  // the values at the two ends of the colour table
};

SliceImage BuildSlice(const SliceRequest& request);

// `count` equal steps up from the low end; none for a range of no width.
std::vector<double> ContourLevels(const Interval& range, int count);
Rgba ContourColour(int level);

}  // namespace osprey
