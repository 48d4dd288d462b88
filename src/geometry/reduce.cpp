#include "geometry/reduce.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/neighbour_grid.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"
#include "geometry/measure.h"

namespace osprey::inline GeometryTools {
namespace {

// Two sites at one place: a fractional distance below 0.01, but never one that a bond could span in a large cell.
constexpr double kDuplicateFraction = 0.01;
constexpr double kFarthestDuplicate = 0.5;  // angstrom

bool AnyCoordinateNearOne(const Vector3& p, double tolerance) {
  return std::abs(1 - p.x) < tolerance || std::abs(1 - p.y) < tolerance || std::abs(1 - p.z) < tolerance;
}

Vector3 OnesToLowerFace(Vector3 p) {
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(1 - p[axis]) < 1e-4) p[axis] -= 1;
  }
  return p;
}

// A site that two elements share, each in part, is disorder and no contradiction.
bool ShareSite(const AtomRecord& a, const AtomRecord& b) { return a.occupancy + b.occupancy < 1.01; }

// Keeps the first of the sites at each place. False when one of another element had to go.
bool DropCoincidentSites(std::vector<AtomRecord>& sites, const CellRecord& cell) {
  bool consistent = true;
  std::vector<AtomRecord> kept;
  NeighbourGrid grid{std::min(kDuplicateFraction, kFarthestDuplicate / cell.LongestLength())};
  for (AtomRecord& site : sites) {
    const Vector3 place = site.GetPosition(0);
    if (grid.FindNearest(place, [&](int i) { return kept[i].element == site.element; })) continue;
    if (grid.FindNearest(place, [&](int i) { return !ShareSite(kept[i], site); })) {
      consistent = false;
      continue;
    }
    grid.Add(place);
    kept.push_back(std::move(site));
  }
  sites = std::move(kept);
  return consistent;
}

}  // namespace

std::vector<AtomRecord> CopyAtomsToFractional(const molData& record, const CellRecord& cell, int frame,
                                              const FractionalCopyOptions& options) {
  const double tolerance = options.tolerance;
  std::vector<AtomRecord> copies;
  std::unordered_map<int, std::optional<int>> parentOfDropped;
  NeighbourGrid grid{std::max(2 * tolerance, 1e-9)};
  const auto isDuplicate = [&](const AtomRecord& atom, const Vector3& place) {
    const CellRange point{place, place};
    return grid.FindNearest(place, [&](int i) {
      return (!options.sameElement || copies[i].element == atom.element) &&
             point.Holds(copies[i].GetPosition(0), tolerance);
    });
  };

  for (const AtomRecord& atom : record.atoms) {
    if (!atom.IsShown(frame)) continue;
    const Vector3 own =
        cell.ToFractional(options.shownPosition ? ShownPosition(record, atom) : atom.GetPosition(frame));
    const Vector3 place = options.keepOnes ? own : OnesToLowerFace(own);
    if ((options.dropOutside && !CellRange{}.Holds(own, tolerance)) ||
        (options.dropUpperFaces && AnyCoordinateNearOne(own, tolerance)) ||
        (options.dropDuplicates && isDuplicate(atom, place))) {
      parentOfDropped[atom.number] = atom.parentNumber;
      continue;
    }
    AtomRecord& copy = copies.emplace_back(atom.CopyFrame(frame));
    copy.SetPosition(0, place);
    copy.ResetExtra(&AtomExtras::displacement);
    copy.drawStyle = DrawStyle::Default;
    if (options.dropDuplicates) grid.Add(place);
  }

  for (AtomRecord& copy : copies) {
    const auto dropped = parentOfDropped.find(copy.parentNumber.value_or(0));
    if (dropped != parentOfDropped.end()) copy.parentNumber = dropped->second;
  }
  return copies;
}

void FractionalToCartesianAll(std::vector<AtomRecord>& atoms, const CellRecord& cell, int frame) {
  for (AtomRecord& atom : atoms) {
    if (atom.HasPosition(frame)) atom.SetPosition(frame, cell.ToCartesian(atom.GetPosition(frame)));
  }
}

bool ReduceToAsymmetricUnit(std::vector<AtomRecord>& sites, const CellRecord& cell) {
  const std::vector<SymOp> operations = CellOperations(cell);
  std::erase_if(sites, [](const AtomRecord& site) { return !site.HasPosition(0); });
  std::ranges::stable_sort(sites, {}, [](const AtomRecord& site) { return site.GetPosition(0).SquaredLength(); });
  if (!DropCoincidentSites(sites, cell)) return false;

  // The grid works on fractional coordinates, which repeat with the unit cube.
  NeighbourGrid images{std::sqrt(0.001 / cell.LongestLength()), Matrix3::Identity()};
  std::vector<int> elementOfImage;
  std::vector<AtomRecord> kept;
  for (AtomRecord& site : sites) {
    if (images.FindNearest(site.GetPosition(0), [&](int i) { return elementOfImage[i] == site.element; })) continue;
    for (const SymOp& operation : operations) {
      images.Add(operation.Apply(site.GetPosition(0)));
      elementOfImage.push_back(site.element);
    }
    kept.push_back(std::move(site));
  }
  sites = std::move(kept);
  return true;
}

bool ReduceToAsymmetricUnitForSetting(std::vector<AtomRecord>& sites, const CellRecord& cell) {
  for (AtomRecord& site : sites) {
    if (site.HasPosition(0)) site.SetPosition(0, OnesToLowerFace(WrapIntoCell(site.GetPosition(0))));
  }
  return ReduceToAsymmetricUnit(sites, cell);
}

}  // namespace osprey::inline GeometryTools
