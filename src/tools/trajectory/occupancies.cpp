#include "tools/trajectory/occupancies.h"

#include <cmath>
#include <map>

#include "base/error.h"
#include "geometry/crystal.h"

namespace osprey {
namespace {

constexpr double kLeastTolerance = 0.00001;
constexpr int kAttempts = 20;

bool SameSpot(const Vector3& p, const Vector3& q, double tolerance) {
  for (int axis = 0; axis < 3; ++axis) {
    const double d = p[axis] - q[axis];
    if (std::abs(d - std::round(d)) >= tolerance) return false;
  }
  return true;
}

struct Position {
  const AtomRecord* atom;
  Vector3 fractional;
};

// The positions of each site, each spot once, in the order of the sites.
std::vector<std::vector<Position>> PositionsBySite(const std::vector<AtomRecord>& atoms, const CellRecord& cell,
                                                   double tolerance) {
  std::map<int, std::size_t> siteOfNumber;
  std::vector<std::vector<Position>> sites;
  for (const AtomRecord& atom : atoms) {
    const int site = atom.parentNumber.value_or(atom.number);
    auto [found, added] = siteOfNumber.try_emplace(site, sites.size());
    if (added) sites.emplace_back();
    std::vector<Position>& positions = sites[found->second];
    const Vector3 fractional = cell.ToFractional(atom.GetPosition(0));
    const auto there = [&](const Position& p) { return SameSpot(p.fractional, fractional, tolerance); };
    if (std::ranges::none_of(positions, there)) positions.push_back({&atom, fractional});
  }
  return sites;
}

}  // namespace

std::vector<AtomRecord> ResolveOccupancies(const molData& record, double tolerance, std::mt19937& random) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  const std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  if (sites.empty()) throw Error{"The structure has no sites to resolve!"};
  if (!(tolerance >= kLeastTolerance)) tolerance = kDefaultSpotTolerance;
  const std::vector<AtomRecord> filled = FillCellBySymmetry(sites, *record.cell, {.withRange = false});
  std::uniform_real_distribution<double> draw{0, 1};
  std::vector<Position> kept;
  const auto free = [&](const Position& p) {
    return std::ranges::none_of(kept,
                                [&](const Position& k) { return SameSpot(k.fractional, p.fractional, tolerance); });
  };
  for (const std::vector<Position>& site : PositionsBySite(filled, *record.cell, tolerance)) {
    const double occupancy = site.front().atom->occupancy;
    const double sum = occupancy * static_cast<double>(site.size());
    std::vector<bool> taken(site.size());
    int count = 0;
    for (int attempt = 0; attempt < kAttempts && count < sum; ++attempt) {
      for (std::size_t i = 0; i < site.size() && count < sum; ++i) {
        if (taken[i] || !free(site[i])) continue;
        if (occupancy >= 1 || occupancy > draw(random)) {
          taken[i] = true;
          kept.push_back(site[i]);
          ++count;
        }
      }
    }
  }
  if (kept.empty()) throw Error{"No atom would remain: the structure is left as it was."};
  std::vector<AtomRecord> result;
  for (const Position& p : kept) {
    AtomRecord atom = *p.atom;
    atom.ClearPositions();
    atom.SetPosition(
        0, p.fractional - Vector3{std::floor(p.fractional.x), std::floor(p.fractional.y), std::floor(p.fractional.z)});
    atom.parentNumber.reset();
    atom.isLatticeImage = false;
    atom.number = static_cast<int>(result.size()) + 1;
    result.push_back(std::move(atom));
  }
  return result;
}

void ApplyResolvedSites(molData& record, std::vector<AtomRecord> sites) {
  record.CurrentStep().baseAtoms = std::move(sites);
  record.cell->setting = {};
  record.cell->symbolText = "P 1";
  RebuildCrystal(record);
}

}  // namespace osprey
