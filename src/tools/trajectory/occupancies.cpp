#include "tools/trajectory/occupancies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <ranges>

#include "base/error.h"
#include "geometry/bonds.h"
#include "geometry/crystal.h"
#include "geometry/outline.h"
#include "geometry/steps.h"

namespace osprey {
namespace {

constexpr double kLeastTolerance = 0.00001;
// Counts are whole numbers computed from sums of occupancies: 4 x 0.25 must give 1, not 0.999...
constexpr double kCountRounding = 1e-9;

Vector3 IntoCell(const Vector3& p) { return {p.x - std::floor(p.x), p.y - std::floor(p.y), p.z - std::floor(p.z)}; }

bool SameSpot(const Vector3& p, const Vector3& q, double tolerance) {
  for (int axis = 0; axis < 3; ++axis) {
    const double d = p[axis] - q[axis];
    if (std::abs(d - std::round(d)) >= tolerance) return false;
  }
  return true;
}

struct Position {
  const AtomRecord* atom;
  Vector3 fractional;  // in the cell
  std::size_t site;
};

// The images of each site in the cell, each spot once, in the order of the sites. Each site is filled on its own:
// the crystal's fill merges near atoms of different sites, and a resolved crystal keeps every full atom.
std::vector<std::vector<Position>> PositionsBySite(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                                                   double tolerance, std::vector<AtomRecord>& images) {
  std::vector<std::size_t> firstImage;
  for (const AtomRecord& site : sites) {
    firstImage.push_back(images.size());
    if (site.HasPosition(0)) std::ranges::move(FillCellBySymmetry({site}, cell, {.withRange = false}), std::back_inserter(images));
  }
  firstImage.push_back(images.size());
  std::vector<std::vector<Position>> positions(sites.size());
  for (std::size_t site = 0; site < sites.size(); ++site) {
    for (std::size_t i = firstImage[site]; i < firstImage[site + 1]; ++i) {
      const Vector3 fractional = IntoCell(cell.ToFractional(images[i].GetPosition(0)));
      const auto there = [&](const Position& p) { return SameSpot(p.fractional, fractional, tolerance); };
      if (std::ranges::none_of(positions[site], there)) positions[site].push_back({&images[i], fractional, site});
    }
  }
  std::erase_if(positions, [](const std::vector<Position>& site) { return site.empty(); });
  return positions;
}

// The spots that the positions stand on: positions within the tolerance on every axis, across the cell's faces, share
// one. A grid of cells at least as wide as the tolerance finds them, so that a large cell costs no search over all
// pairs.
class Spots {
 public:
  explicit Spots(double tolerance)
      : tolerance_{tolerance}, cells_{std::max(1L, static_cast<long>(std::floor(1 / tolerance)))} {}

  // The spot of the position, made if there is none yet.
  std::size_t Of(const Vector3& fractional) {
    const std::array<long, 3> home = CellOf(fractional);
    for (long i = -1; i <= 1; ++i) {
      for (long j = -1; j <= 1; ++j) {
        for (long k = -1; k <= 1; ++k) {
          const auto found = grid_.find(Wrapped({home[0] + i, home[1] + j, home[2] + k}));
          if (found == grid_.end()) continue;
          for (const std::size_t spot : found->second) {
            if (SameSpot(places_[spot], fractional, tolerance_)) return spot;
          }
        }
      }
    }
    grid_[home].push_back(places_.size());
    places_.push_back(fractional);
    return places_.size() - 1;
  }

 private:
  std::array<long, 3> CellOf(const Vector3& p) const {
    const auto index = [&](double x) { return std::min(cells_ - 1, static_cast<long>(x * cells_)); };
    return {index(p.x), index(p.y), index(p.z)};
  }
  std::array<long, 3> Wrapped(std::array<long, 3> cell) const {
    for (long& index : cell) index = ((index % cells_) + cells_) % cells_;
    return cell;
  }

  double tolerance_;
  long cells_;
  std::vector<Vector3> places_;
  std::map<std::array<long, 3>, std::vector<std::size_t>> grid_;
};

// Sites whose positions share spots: the species of a mixed site, or a site with its own partial images.
struct SiteGroup {
  std::vector<std::size_t> sites;
  std::map<std::size_t, std::vector<Position>> spots;  // by spot
};

std::size_t Root(std::vector<std::size_t>& parent, std::size_t site) {
  while (parent[site] != site) site = parent[site] = parent[parent[site]];
  return site;
}

// Where every site of a group stands once on every spot, the counts of the sites are drawn together (systematic
// sampling with one offset), so that each takes n x occupancy of the n spots on average and at most that rounded up,
// and the spots are then dealt out at random: each spot holds each site with the chance of its occupancy.
void DrawEvenGroup(const SiteGroup& group, const std::vector<std::vector<Position>>& sites, std::mt19937& random,
                   std::vector<Position>& kept) {
  double total = 0;
  for (const std::size_t site : group.sites) total += sites[site].front().atom->occupancy;
  const double scale = total > 1 ? 1 / total : 1;  // an overfull spot still holds one atom
  std::vector<const std::vector<Position>*> spots;
  for (const std::vector<Position>& candidates : group.spots | std::views::values) spots.push_back(&candidates);
  std::ranges::shuffle(spots, random);
  const double offset = std::uniform_real_distribution<double>{0, 1}(random);
  double cumulative = 0;
  std::size_t given = 0;
  for (const std::size_t site : group.sites) {
    cumulative += sites[site].front().atom->occupancy * scale;
    const double upTo = static_cast<double>(spots.size()) * cumulative + offset + kCountRounding;
    for (; given < std::min(spots.size(), static_cast<std::size_t>(upTo)); ++given)
      kept.push_back(*std::ranges::find(*spots[given], site, &Position::site));
  }
}

// Elsewhere each spot gets one draw among the positions on it, and no site more positions than its occupancies add
// up to.
void DrawEachSpot(const SiteGroup& group, const std::vector<std::vector<Position>>& sites, std::mt19937& random,
                  std::vector<Position>& kept) {
  std::map<std::size_t, int> count;  // by site
  for (const std::vector<Position>& candidates : group.spots | std::views::values) {
    double there = 0;
    for (const Position& candidate : candidates) there += candidate.atom->occupancy;
    double r = std::uniform_real_distribution<double>{0, std::max(there, 1.0)}(random);
    for (const Position& candidate : candidates) {
      const double occupancy = candidate.atom->occupancy;
      if (r >= occupancy) {
        r -= occupancy;
        continue;
      }
      const double sum = occupancy * static_cast<double>(sites[candidate.site].size());
      if (count[candidate.site] < sum - kCountRounding) {
        ++count[candidate.site];
        kept.push_back(candidate);
      }
      break;
    }
  }
}

void DrawGroup(const SiteGroup& group, const std::vector<std::vector<Position>>& sites, std::mt19937& random,
               std::vector<Position>& kept) {
  const auto onEverySpot = [&](std::size_t site) { return sites[site].size() == group.spots.size(); };
  const auto holdsEachOnce = [&](const auto& spot) { return spot.second.size() == group.sites.size(); };
  const bool even = std::ranges::all_of(group.sites, onEverySpot) && std::ranges::all_of(group.spots, holdsEachOnce);
  (even ? DrawEvenGroup : DrawEachSpot)(group, sites, random, kept);
}

std::vector<Position> DrawPositions(const std::vector<std::vector<Position>>& sites, double tolerance,
                                    std::mt19937& random) {
  std::vector<Position> kept;
  Spots spots{tolerance};
  std::vector<bool> full;  // by spot
  const auto spotOf = [&](const Position& position) {
    const std::size_t spot = spots.Of(position.fractional);
    full.resize(std::max(full.size(), spot + 1));
    return spot;
  };
  // Every atom of a full site stays, however near another.
  for (const std::vector<Position>& site : sites) {
    if (site.front().atom->occupancy < 1) continue;
    for (const Position& position : site) full[spotOf(position)] = true;
    std::ranges::copy(site, std::back_inserter(kept));
  }
  std::vector<std::size_t> parent(sites.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::map<std::size_t, std::vector<Position>> candidatesOfSpot;
  std::map<std::size_t, std::size_t> siteOfSpot;
  for (const std::vector<Position>& site : sites) {
    if (site.front().atom->occupancy >= 1 || site.front().atom->occupancy <= 0) continue;
    for (const Position& position : site) {
      const std::size_t spot = spotOf(position);
      if (full[spot]) continue;
      candidatesOfSpot[spot].push_back(position);
      const auto [first, added] = siteOfSpot.try_emplace(spot, position.site);
      if (!added) parent[Root(parent, position.site)] = Root(parent, first->second);
    }
  }
  std::map<std::size_t, SiteGroup> groups;  // by root site
  for (auto& [spot, candidates] : candidatesOfSpot) {
    SiteGroup& group = groups[Root(parent, candidates.front().site)];
    for (const Position& candidate : candidates) {
      if (std::ranges::count(group.sites, candidate.site) == 0) group.sites.push_back(candidate.site);
    }
    group.spots[spot] = std::move(candidates);
  }
  for (SiteGroup& group : groups | std::views::values) {
    std::ranges::sort(group.sites);
    DrawGroup(group, sites, random, kept);
  }
  return kept;
}

}  // namespace

std::vector<AtomRecord> ResolveOccupancies(const molData& record, double tolerance, std::mt19937& random) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  const std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  if (sites.empty()) throw Error{"The structure has no sites to resolve!"};
  if (!(tolerance >= kLeastTolerance)) tolerance = kDefaultSpotTolerance;
  std::vector<AtomRecord> images;
  std::vector<Position> kept =
      DrawPositions(PositionsBySite(sites, *record.cell, tolerance, images), tolerance, random);
  if (kept.empty()) throw Error{"No atom would remain: the structure is left as it was."};
  std::ranges::stable_sort(kept, {}, &Position::site);
  std::vector<AtomRecord> result;
  for (const Position& p : kept) {
    AtomRecord atom = *p.atom;
    atom.ClearPositions();
    atom.SetPosition(0, p.fractional);
    atom.parentNumber.reset();
    atom.isLatticeImage = false;
    atom.occupancy = 1;  // it is there: written out or resolved again, it must not count as half an atom
    atom.number = static_cast<int>(result.size()) + 1;
    result.push_back(std::move(atom));
  }
  return result;
}

// Shown as they are, with their lattice images in the display range as every crystal is: filling a P1 cell would
// again merge full atoms that stand close together.
void ApplyResolvedSites(molData& record, std::vector<AtomRecord> sites) {
  CellRecord& cell = *record.cell;
  cell.setting = {};
  cell.symbolText = "P 1";
  std::vector<AtomRecord> atoms;
  for (const AtomRecord& site : sites) {
    AtomRecord& atom = atoms.emplace_back(site.CopyFrame(0, record.Frame()));
    atom.SetPosition(record.Frame(), cell.ToCartesian(site.GetPosition(0)));
  }
  ReplicateIntoRange(atoms, cell, record.Frame());
  record.CurrentStep().baseAtoms = std::move(sites);
  if (record.CurrentStep().lattice) record.CurrentStep().lattice = cell.Vectors();
  record.ReplaceAtoms(std::move(atoms));
  record.CurrentStep().bondsSetByHand = false;
  record.display.showCell = true;
  RenumberAtoms(record, {.force = record.bondForce});
  BuildBonds(record, {.force = record.bondForce});
  ComputeStructureExtent(record);
}

}  // namespace osprey
