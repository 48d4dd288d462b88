// Cuts the k-points of a run into the segments of a band structure, and names their ends.
#pragma once

#include <string>
#include <vector>

#include "base/vector3.h"
#include "model/property_item.h"
#include "readers/zone_letters.h"

namespace osprey {

struct KPathSegment {
  std::string name;  // "G X"; "s" and "e" stand for a first and a last point without a letter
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

// A list that the lines made is cut into them; any other list at the points that have a letter.
std::vector<KPathSegment> SegmentKPath(const std::vector<Vector3>& kPoints, const ZoneLetters& letters = {},
                                       const KPointLines& lines = {});

// `energies` by spin, k-point and band.
PropertyItem ReadVasprunBands(const std::vector<Vector3>& kPoints,
                              const std::vector<std::vector<std::vector<double>>>& energies,
                              const ZoneLetters& letters = {}, const KPointLines& lines = {});

}  // namespace osprey
