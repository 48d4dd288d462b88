// Cuts the k-points of a run into the segments of a band structure, at the points that have a letter.
#pragma once

#include <string>
#include <vector>

#include "base/vector3.h"
#include "model/property_item.h"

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

std::vector<KPathSegment> SegmentKPath(const std::vector<Vector3>& kPoints);

// `energies` by spin, k-point and band.
PropertyItem ReadVasprunBands(const std::vector<Vector3>& kPoints,
                              const std::vector<std::vector<std::vector<double>>>& energies);

}  // namespace osprey
