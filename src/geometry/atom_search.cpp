#include "geometry/atom_search.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"

namespace osprey::inline GeometryTools {
namespace {

bool IsNear(const Vector3& a, const Vector3& b, double tolerance) {
  return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance && std::abs(a.z - b.z) < tolerance;
}

const AtomRecord* FindFirst(const auto& atoms, const auto& fits) {
  const auto found = std::find_if(atoms.begin(), atoms.end(), fits);
  return found == atoms.end() ? nullptr : &*found;
}

bool IsOccupiedBy(const AtomRecord* occupant, int element) {
  if (occupant && occupant->element != element) {
    ShowMessage(kTwoAtomsOnOneSpot);
  }
  return occupant != nullptr;
}

}  // namespace

const AtomRecord* FindAtomByNumber(const molData& record, int number, std::optional<int> element) {
  return FindFirst(record.atoms, [&](const AtomRecord& atom) {
    return atom.number == number && atom.element == element.value_or(atom.element);
  });
}

const AtomRecord* FindAtomAtPosition(const molData& record, const Vector3& point, int frame, double tolerance) {
  return FindFirst(record.atoms, [&](const AtomRecord& atom) {
    return atom.IsShown(frame) && IsNear(atom.GetPosition(frame), point, tolerance);
  });
}

const AtomRecord* FindAtomAtFractional(const molData& record, const Vector3& fractional, double tolerance) {
  if (!record.cell) return nullptr;
  return FindFirst(record.atoms, [&](const AtomRecord& atom) {
    return atom.HasPosition(record.Frame()) &&
           IsNear(record.cell->ToFractional(atom.GetPosition(record.Frame())), fractional, tolerance);
  });
}

const AtomRecord* FindBondedAtomInRange(const molData& record, int first, int end, AtomId atom, AtomId excluded) {
  int lowest = end;
  for (const BondRecord& bond : record.CurrentStep().bonds) {
    if (!bond.Touches(atom) || bond.OtherEnd(atom) == excluded) continue;
    const int index = record.atoms.IndexOf(bond.OtherEnd(atom)).value_or(end);
    if (index >= first) lowest = std::min(lowest, index);
  }
  return lowest < end ? &record.atoms[lowest] : nullptr;
}

std::optional<int> FindElementAtPosition(const molData& record, const Vector3& point, int frame, double tolerance) {
  // A dummy marks a place and is no element: the atom on which it sits decides.
  const AtomRecord* atom = FindFirst(record.atoms, [&](const AtomRecord& candidate) {
    return !candidate.IsGhost() && candidate.IsShown(frame) && IsNear(candidate.GetPosition(frame), point, tolerance);
  });
  return atom ? std::optional{atom->element} : std::nullopt;
}

const AtomRecord* FindAtomNear(std::span<const AtomRecord> sites, const Vector3& point, double tolerance,
                               std::optional<int> element) {
  return FindFirst(sites, [&](const AtomRecord& site) {
    return site.element == element.value_or(site.element) && site.HasPosition(0) &&
           IsNear(site.GetPosition(0), point, tolerance);
  });
}

std::optional<int> FindAtomIndexWithin(std::span<const AtomRecord> sites, const Vector3& point, double squaredLimit) {
  const AtomRecord* found = FindFirst(sites, [&](const AtomRecord& site) {
    return site.HasPosition(0) && (site.GetPosition(0) - point).SquaredLength() < squaredLimit;
  });
  return found ? std::optional{static_cast<int>(found - sites.data())} : std::nullopt;
}

int CountAtomsOffAxes(std::span<const AtomRecord> sites) {
  return static_cast<int>(std::ranges::count_if(sites, [](const AtomRecord& site) {
    const Vector3 p = site.GetPosition(0);
    return std::min({std::abs(p.x), std::abs(p.y), std::abs(p.z)}) >= 0.001;
  }));
}

bool IsPositionOccupied(std::span<const AtomRecord> sites, int element, const Vector3& point, double tolerance) {
  return IsOccupiedBy(FindAtomNear(sites, point, tolerance), element);
}

bool IsCellSiteOccupied(const molData& record, int element, const Vector3& fractional, double tolerance) {
  if (!record.cell) return false;
  const Vector3 width = record.cell->range.Width(), perWidth{1 / width.x, 1 / width.y, 1 / width.z};
  const AtomRecord* occupant = FindFirst(record.atoms, [&](const AtomRecord& atom) {
    const Vector3 own = record.cell->ToFractional(atom.GetPosition(record.Frame())).MultiplyComponents(perWidth);
    return !atom.IsGhost() && atom.HasPosition(record.Frame()) && IsNear(own, fractional, tolerance);
  });
  return IsOccupiedBy(occupant, element);
}

}  // namespace osprey::inline GeometryTools
