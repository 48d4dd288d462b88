#include "geometry/neighbours.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/bonds.h"
#include "geometry/lattice.h"
#include "geometry/measure.h"

namespace osprey::inline GeometryTools {

std::vector<std::vector<NeighbourEntry>> BuildNeighbourTable(const molData& record, double cutOff,
                                                             const std::optional<Vector3>& box) {
  constexpr std::size_t kMostNeighbours = 200;
  std::vector<int> indices;
  std::vector<Vector3> positions;
  for (int i = 0; i < record.atoms.size(); ++i) {
    if (!record.atoms[i].HasPosition(record.Frame())) continue;
    indices.push_back(i);
    positions.push_back(record.atoms[i].GetPosition(record.Frame()));
  }
  const NeighbourGrid grid{positions, cutOff, box ? std::optional{Matrix3::Diagonal(*box)} : std::nullopt};

  std::vector<std::vector<NeighbourEntry>> table(record.atoms.size());
  for (int i = 0; i < std::ssize(positions); ++i) {
    std::map<int, Vector3> nearest;
    grid.ForEachNear(positions[i], [&](const NeighbourGrid::Neighbour& near) {
      if (near.index == i || near.offset.Length() >= cutOff) return;
      Vector3& offset = nearest.try_emplace(near.index, near.offset).first->second;
      if (near.offset.SquaredLength() < offset.SquaredLength()) offset = near.offset;
    });
    for (const auto& [j, offset] : nearest) {
      if (table[indices[i]].size() == kMostNeighbours) break;
      table[indices[i]].push_back({record.atoms[indices[j]].id, offset, positions[i].DistanceTo(positions[j])});
    }
  }
  return table;
}

std::vector<std::string> ListEquidistantNeighbours(const molData& record, int count, std::span<const AtomId> centres,
                                                   std::span<const AtomId> candidates, double tolerance) {
  std::vector<std::string> lines;
  if (count < 1 || count > std::ssize(candidates)) return lines;
  for (const AtomId centre : centres) {
    const Vector3 position = ShownPosition(record, centre);
    std::vector<std::pair<double, int>> nearest;  // squared distance, number
    for (const AtomId candidate : candidates) {
      const double squared = (ShownPosition(record, candidate) - position).SquaredLength();
      nearest.emplace_back(squared, record.atoms.Find(candidate)->number);
    }
    std::ranges::partial_sort(nearest, nearest.begin() + count);
    nearest.resize(count);
    if (nearest.back().first - nearest.front().first > tolerance * tolerance) continue;
    std::string& line = lines.emplace_back(std::to_string(record.atoms.Find(centre)->number));
    for (const auto& [squared, number] : nearest) line += Sprintf(" %d %f", number, squared);
  }
  return lines;
}

Vector3 BondVectorBetween(const molData& record, AtomId from, AtomId to) {
  const Vector3 offset = ShownPosition(record, to) - ShownPosition(record, from);
  return record.cell ? NearestImage(*record.cell, offset) : offset;
}

std::vector<AtomId> CollectBondedFragment(const molData& record, AtomId atom) {
  std::vector<BondRecord> bonds;
  if (record.bondsFromFile) bonds = record.CurrentStep().bonds;
  BuildBonds(record, bonds, {.force = BondForce::Always});
  std::unordered_map<AtomId, std::vector<AtomId>> bonded;
  for (const BondRecord& bond : bonds) {
    bonded[bond.atom1].push_back(bond.atom2);
    bonded[bond.atom2].push_back(bond.atom1);
  }

  std::vector<AtomId> fragment{atom};
  std::set<AtomId> seen{atom};
  for (std::size_t next = 0; next < fragment.size(); ++next) {
    for (const AtomId neighbour : bonded[fragment[next]]) {
      if (seen.insert(neighbour).second) fragment.push_back(neighbour);
    }
  }
  return fragment;
}

}  // namespace osprey::inline GeometryTools
