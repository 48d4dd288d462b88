// Cuts the k-points of a run into the segments of a band structure, and names their ends.
#pragma once

#include <string>
#include <vector>

#include "base/vector3.h"
#include "model/property_item.h"
#include "readers/zone_names.h"

namespace osprey {

struct KPathSegment {
  std::string name;  // "G X"; "s" and "e" stand for a first and a last point without a name
  int first = 0;     // indices into the k-points, both ends included
  int last = 0;
  bool operator==(const KPathSegment&) const = default;
};

// The drawing area of a vasprun.xml's densities and bands, which run upright along the energy, in pixels.
inline constexpr int kVasprunPlotWidth = 500;
inline constexpr int kVasprunPlotHeight = 780;

// How a line-mode run made its k-points: `divisions` points on each line, both ends included. As vertices it writes
// the start of every line and the end of the last, so these miss where the path jumps.
struct KPointLines {
  int divisions = 0;
  int vertexCount = 0;
};

// A list that the lines made is cut into them; any other list at the points that have a name.
std::vector<KPathSegment> SegmentKPath(const std::vector<Vector3>& kPoints, const ZoneNames& names = {},
                                       const KPointLines& lines = {});

// What a run tells of its path besides the k-points.
struct KPathSource {
  ZoneNames names;
  KPointLines lines;
  Matrix3 reciprocalCell = Matrix3::Identity();  // the rows; the segments are as long as the path is in it
};

// `energies` by spin, k-point and band.
PropertyItem ReadVasprunBands(const std::vector<Vector3>& kPoints,
                              const std::vector<std::vector<std::vector<double>>>& energies,
                              const KPathSource& source = {});

}  // namespace osprey
