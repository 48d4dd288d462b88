#include "geometry/bonds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "geometry/measure.h"

namespace osprey::inline GeometryTools {
namespace {

constexpr int kSmallAtomCount = 50;
constexpr int kMediumAtomCount = 99;
constexpr double kDistanceMarkScale = 1.005;
// Far more than any real structure has; reached when a garbled file puts its atoms on one spot.
constexpr std::size_t kMostBondsPerAtom = 200;
constexpr std::size_t kMostImagesPerAtom = 2000;

using AtomPair = std::pair<AtomId, AtomId>;
AtomPair Unordered(AtomId a, AtomId b) { return {std::min(a, b), std::max(a, b)}; }

bool WithinBondingDistance(const molData& record, const AtomRecord& a, const AtomRecord& b, double squaredDistance,
                           double scale) {
  const double reach = record.elements[a.element].radius + record.elements[b.element].radius;
  return squaredDistance < reach * reach * scale;
}

std::optional<BondType> FixedType(const molData& record, const BondOptions& options) {
  const DataKind kind = record.source.dataKind;
  const bool extended = kind.HasAny({Kind::Crystal, Kind::Dynamics}) && !kind.Has(Kind::Molecule);
  return extended ? BondType::Single : options.type;
}

// Nothing when an end is a ghost or does not exist in this frame.
std::optional<bool> IsBondShort(const molData& record, const BondRecord& bond, double scale) {
  const AtomRecord *a = record.atoms.Find(bond.atom1), *b = record.atoms.Find(bond.atom2);
  const auto isPresent = [&](const AtomRecord* atom) {
    return atom && !atom->IsGhost() && atom->HasPosition(record.Frame());
  };
  if (!isPresent(a) || !isPresent(b)) return std::nullopt;
  const Segment segment = BondSegment(record, bond);
  return WithinBondingDistance(record, *a, *b, (segment.to - segment.from).SquaredLength(), scale);
}

void Refresh(const molData& record, BondRecord& bond, const BondOptions& options) {
  const std::optional<bool> isShort = IsBondShort(record, bond, options.scale);
  if (!isShort) return;
  bond.shown = *isShort || !(bond.dynamic || options.dynamic);
  if (options.type) bond.type = *options.type;
}

// The atoms that can bond, with a grid over their shown positions.
struct Candidates {
  std::vector<const AtomRecord*> atoms;
  std::vector<Vector3> positions;
  double largestRadius = 0;
};

Candidates BondableAtoms(const molData& record) {
  Candidates candidates;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.IsGhost() || !atom.IsShown(record.Frame())) continue;
    candidates.atoms.push_back(&atom);
    candidates.positions.push_back(ShownPosition(record, atom));
    candidates.largestRadius = std::max(candidates.largestRadius, record.elements[atom.element].radius);
  }
  return candidates;
}

std::array<int, 3> CellsBetween(const CellRecord& cell, const Vector3& position, const Vector3& image) {
  const Vector3 cells = Round(cell.ToFractional(image - position));
  return {static_cast<int>(cells.x), static_cast<int>(cells.y), static_cast<int>(cells.z)};
}

// With `onlyTo`, just the bonds whose second atom is that one.
void AddBondsByDistance(const molData& record, std::vector<BondRecord>& bonds, const BondOptions& options,
                        AtomId onlyTo = AtomId::None) {
  if (record.bondsFromFile || record.display.displayStyle == DrawStyle::Hide) return;
  if (record.atoms.size() > kMediumAtomCount && options.force != BondForce::Always) return;
  const Candidates candidates = BondableAtoms(record);
  if (!(candidates.largestRadius > 0 && options.scale > 0)) return;

  const bool periodic = options.periodic && record.cell;
  const NeighbourGrid grid{candidates.positions, 2 * candidates.largestRadius * std::sqrt(options.scale) * (1 + 1e-9),
                           periodic ? std::optional{record.cell->Vectors()} : std::nullopt};
  std::set<AtomPair> existing;
  for (const BondRecord& bond : bonds) existing.insert(Unordered(bond.atom1, bond.atom2));
  const std::optional<BondType> fixedType = FixedType(record, options);

  std::vector<NeighbourGrid::Neighbour> partners;
  for (int i = 0; i < std::ssize(candidates.atoms); ++i) {
    const AtomRecord& a = *candidates.atoms[i];
    partners.clear();
    grid.ForEachNear(candidates.positions[i], [&](const NeighbourGrid::Neighbour& near) {
      if (near.index <= i) return;
      const AtomRecord& b = *candidates.atoms[near.index];
      if (WithinBondingDistance(record, a, b, near.offset.SquaredLength(), options.scale)) partners.push_back(near);
    });
    if (partners.size() > (periodic ? kMostImagesPerAtom : kMostBondsPerAtom))
      throw Error{"The atoms lie too close together to be bonded."};
    // Of several images of one atom, the nearest.
    std::ranges::sort(partners, {}, [](const auto& near) {
      return std::pair{near.index, near.offset.SquaredLength()};
    });
    partners.erase(std::ranges::unique(partners, {}, &NeighbourGrid::Neighbour::index).begin(), partners.end());

    for (const NeighbourGrid::Neighbour& near : partners) {
      const AtomRecord& b = *candidates.atoms[near.index];
      if ((onlyTo != AtomId::None && b.id != onlyTo) || existing.contains(Unordered(a.id, b.id))) continue;
      BondRecord bond{.atom1 = a.id, .atom2 = b.id, .dynamic = options.dynamic};
      bond.type = fixedType ? *fixedType : ClassifyBond(record.elements, a.element, b.element, near.offset.Length());
      if (periodic) {
        bond.cellShift =
            CellsBetween(*record.cell, candidates.positions[near.index], candidates.positions[i] + near.offset);
      }
      if (bond.type != BondType::None) bonds.push_back(bond);
    }
  }
}

bool TooLargeUnforced(const molData& record, const BondOptions& options) {
  return options.force == BondForce::SmallOnly && record.atoms.size() > kSmallAtomCount;
}

// The pairs of a request whose distance lies in its window, in list order.
std::vector<AtomPair> PairsInWindow(const molData& record, const PairBondRequest& request) {
  std::vector<const AtomRecord*> atoms;
  std::vector<Vector3> positions;
  for (const AtomRecord& atom : record.atoms) {
    const bool wanted = atom.element == request.elementB ||
                        (request.partner ? atom.id == *request.partner : atom.element == request.elementA);
    if (!wanted || !atom.HasPosition(record.Frame())) continue;
    atoms.push_back(&atom);
    positions.push_back(ShownPosition(record, atom));
  }
  const auto pairs = [&](const AtomRecord& x, const AtomRecord& y) {
    if (request.partner) return y.id == *request.partner && x.id != y.id;
    if (request.shownToHidden && x.IsShown(record.Frame()) == y.IsShown(record.Frame())) return false;
    return y.element == (x.element == request.elementA ? request.elementB : request.elementA);
  };

  std::vector<AtomPair> found;
  const NeighbourGrid grid{positions, request.maxDistance};
  for (int i = 0; i < std::ssize(atoms); ++i) {
    std::set<int> partners;
    grid.ForEachNear(positions[i], [&](const NeighbourGrid::Neighbour& near) {
      const double distance = near.offset.Length();
      if ((request.partner || near.index > i) && distance > request.minDistance && distance < request.maxDistance &&
          pairs(*atoms[i], *atoms[near.index])) {
        partners.insert(near.index);
      }
    });
    for (const int j : partners) {
      const bool shownFirst = request.partner || !request.shownToHidden || atoms[i]->IsShown(record.Frame());
      found.push_back(shownFirst ? AtomPair{atoms[i]->id, atoms[j]->id} : AtomPair{atoms[j]->id, atoms[i]->id});
    }
  }
  return found;
}

bool IsLine(const BondRecord& bond) { return bond.style.Has(BondStyle::Line); }
bool SameKind(const BondRecord& a, const BondRecord& b) { return a.type == b.type && IsLine(a) == IsLine(b); }

void ToggleBonds(molData& record, const std::vector<AtomPair>& pairs, BondRecord pattern, ToggleMode mode) {
  StepData& step = record.CurrentStep();
  std::map<AtomPair, std::size_t> indexOfPair;
  for (std::size_t i = 0; i < step.bonds.size(); ++i) {
    indexOfPair.emplace(Unordered(step.bonds[i].atom1, step.bonds[i].atom2), i);
  }
  // Room for all is made before any bond changes, so that a request too large for memory changes nothing.
  if (mode != ToggleMode::RemoveOnly) step.bonds.reserve(step.bonds.size() + pairs.size());
  for (const auto& [a, b] : pairs) {
    const auto found = indexOfPair.find(Unordered(a, b));
    if (found == indexOfPair.end()) {
      pattern.atom1 = a;
      pattern.atom2 = b;
      if (mode != ToggleMode::RemoveOnly) step.bonds.push_back(pattern);
    } else if (BondRecord& bond = step.bonds[found->second]; !SameKind(bond, pattern)) {
      // A line is passed over by a request for an ordinary bond that only removes.
      if (mode == ToggleMode::RemoveOnly && IsLine(bond) && !IsLine(pattern)) continue;
      bond.type = pattern.type;
      bond.style.Set(BondStyle::Line, IsLine(pattern));
    } else if (mode != ToggleMode::AddOnly) {
      bond.type = BondType::None;
    }
  }
  std::erase_if(step.bonds, [](const BondRecord& bond) { return bond.type == BondType::None; });
  step.bondsSetByHand = true;
}

}  // namespace

BondType ClassifyBond(const ElementTable& elements, int element1, int element2, double distance) {
  const auto radius = [&](int element) {
    return elements[element].bondRadius < 0.1 ? elements[element].radius : elements[element].bondRadius;
  };
  const double mean = (radius(element1) + radius(element2)) / 2;
  if (mean <= 0.4) return BondType::Single;
  const double ratio = distance / mean;
  if (ratio > 2.0) return BondType::None;
  if (ratio > 0.85) return BondType::Single;
  if (ratio > 0.8) return BondType::Conjugated;
  if (ratio > 0.7) return BondType::Double;
  if (ratio > 0.6) return BondType::Triple;
  return BondType::Quadruple;
}

void BuildBonds(molData& record, const BondOptions& options) {
  if (record.steps.empty() || TooLargeUnforced(record, options)) return;
  std::vector<BondRecord> bonds = record.CurrentStep().bonds;
  BuildBonds(record, bonds, options);
  record.CurrentStep().bonds = std::move(bonds);
}

void BuildBonds(const molData& record, std::vector<BondRecord>& bonds, const BondOptions& options) {
  if (TooLargeUnforced(record, options)) return;
  RemoveDynamicBonds(bonds);
  for (BondRecord& bond : bonds) Refresh(record, bond, options);
  AddBondsByDistance(record, bonds, options);
}

void BuildBondsAllSteps(molData& record, BondForce force) {
  record.bondForce = force;
  BuildBonds(record, {.force = force});
}

void BuildBondsOfAtom(molData& record, AtomId atom, const BondOptions& options) {
  if (TooLargeUnforced(record, options)) return;
  std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
  for (BondRecord& bond : bonds) {
    if (bond.Touches(atom)) Refresh(record, bond, options);
  }
  BondOptions open = options;
  open.periodic = false;
  AddBondsByDistance(record, bonds, open, atom);
}

void UpdateStepBondsAndMarks(molData& record, double scale) {
  const auto update = [&](BondRecord& bond, double bondScale) {
    bond.shown = !bond.dynamic || IsBondShort(record, bond, bondScale).value_or(bond.shown);
  };
  for (BondRecord& bond : record.CurrentStep().bonds) update(bond, scale);
  for (BondRecord& mark : record.distanceMarks) update(mark, kDistanceMarkScale);
}

std::vector<Segment> BondAtomsOfList(const std::vector<Vector3>& points, double limit) {
  std::vector<Segment> edges;
  const double reach = std::sqrt(limit * limit * limit);
  const NeighbourGrid grid{points, reach};
  for (int i = 0; i < std::ssize(points); ++i) {
    std::set<int> later;
    grid.ForEachNear(points[i], [&](const NeighbourGrid::Neighbour& near) {
      if (near.index > i && near.offset.Length() < reach) later.insert(near.index);
    });
    for (const int j : later) edges.push_back({points[i], points[j]});
  }
  return edges;
}

const BondRecord* FindBond(const std::vector<BondRecord>& bonds, AtomId a, AtomId b) {
  const auto found = std::ranges::find_if(
      bonds, [&](const BondRecord& bond) { return b == AtomId::None ? bond.Touches(a) : bond.Joins(a, b); });
  return found == bonds.end() ? nullptr : &*found;
}

BondRecord* FindBond(std::vector<BondRecord>& bonds, AtomId a, AtomId b) {
  return const_cast<BondRecord*>(FindBond(std::as_const(bonds), a, b));
}

void RemoveDynamicBonds(std::vector<BondRecord>& bonds) {
  std::erase_if(bonds, [](const BondRecord& bond) { return bond.dynamic; });
  bonds.shrink_to_fit();
}

void RemoveBondsOfAtom(std::vector<BondRecord>& bonds, AtomId atom) {
  std::erase_if(bonds, [atom](const BondRecord& bond) { return bond.Touches(atom); });
}

void RemoveBondsOfAtomNumber(molData& record, int number) {
  for (const AtomRecord& atom : record.atoms) {
    if (atom.number == number) RemoveBondsOfAtom(record.CurrentStep().bonds, atom.id);
  }
}

void ToggleBond(molData& record, const BondRecord& bond, ToggleMode mode) {
  ToggleBonds(record, {{bond.atom1, bond.atom2}}, bond, mode);
}

void BondElementPairsByDistance(molData& record, const PairBondRequest& request) {
  if (request.maxDistance > 0) ToggleBonds(record, PairsInWindow(record, request), request.pattern, request.mode);
}

int BondOrderSum(const molData& record, AtomId atom) {
  int sum = 0;
  for (const BondRecord& bond : record.CurrentStep().bonds) {
    if (!bond.Touches(atom)) continue;
    sum += bond.type == BondType::Single   ? 1
           : bond.type == BondType::Double ? 2
           : bond.type == BondType::Triple ? 3
                                           : 0;
  }
  return sum;
}

}  // namespace osprey::inline GeometryTools
