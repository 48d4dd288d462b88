#include "tools/animation/orbital_shapes.h"

#include <algorithm>
#include <cmath>

#include "geometry/orbital_lists.h"

namespace osprey {
namespace {

// The shape codes of the scene's lobe table: the first of each set of three axes or planes.
constexpr int kS = 10, kPOnAxis = 10, kHybridOnAxis = 13, kPInPlane = 20, kHybridInPlane = 23, kPInSpace = 28, kD = 30;
constexpr double kLeastShare = 0.1;  // of the atom's s and p weight
constexpr double kLeastD = 0.1;      // a coefficient

enum Sum { S, Px, Py, Pz, Dz2 };

// The only place that writes an atom's shapes. An atom without any keeps no block for them.
void SetShapes(AtomRecord& atom, std::vector<OrbitalShape> shapes) {
  if (shapes.empty()) atom.ResetExtra(&AtomExtras::orbitals);
  else atom.MutableExtras().orbitals = std::move(shapes);
}

// The first lobe of an sp hybrid lies on the positive side of its direction.
std::pair<double, double> HybridLobes(double s, double p, double m) {
  double first = (p + s) * m, second = (p - s) * m;
  if (first * second > 0) {
    second = -second;
  } else if (p * s < 0) {
    first = -first;
    second = -second;
  }
  return {first, second};
}

}  // namespace

OrbitalShape SOrbitalShape(double s, double m) { return {.type = kS, .c1 = s * m}; }

OrbitalShape POrbitalOnAxis(int axis, double p, double m) { return {.type = kPOnAxis + axis, .c1 = p * m}; }

OrbitalShape POrbitalInPlane(int plane, double a, double b, double m) {
  return {.type = kPInPlane + plane, .c1 = std::hypot(a, b) * m, .t = std::atan2(b, a)};
}

OrbitalShape POrbitalInSpace(double px, double py, double pz, double m) {
  return {.type = kPInSpace,
          .c1 = std::sqrt(px * px + py * py + pz * pz) * m,
          .t = std::atan2(py, px),
          .u = std::atan2(pz, std::hypot(px, py))};
}

OrbitalShape SpHybridOnAxis(int axis, double s, double p, double m) {
  const auto [first, second] = HybridLobes(s, p, m);
  return {.type = kHybridOnAxis + axis, .c1 = first, .c2 = second};
}

// The on-axis hybrid along the direction of (a, b), with p as long as that vector.
OrbitalShape SpHybridInPlane(int plane, double s, double a, double b, double m) {
  const auto [first, second] = HybridLobes(s, std::hypot(a, b), m);
  return {.type = kHybridInPlane + plane, .c1 = first, .c2 = second, .t = std::atan2(b, a)};
}

OrbitalShape DOrbitalShape(int kind, double value, double m) { return {.type = kD + kind, .c1 = value * m}; }

std::vector<OrbitalShape> ShapesOfAtom(const AtomOrbitalSums& sums, double m) {
  std::vector<OrbitalShape> shapes;
  for (int kind = 0; kind < 5; ++kind) {
    if (std::abs(sums[Dz2 + kind]) <= kLeastD) continue;
    shapes.push_back(DOrbitalShape(kind + 1, sums[Dz2 + kind], m));
    break;
  }
  const double s = sums[S], px = sums[Px], py = sums[Py], pz = sums[Pz];
  const double total = std::abs(s) + std::abs(px) + std::abs(py) + std::abs(pz);
  const auto significant = [total](double value) { return total > 0 && std::abs(value) / total > kLeastShare; };
  const bool hasS = significant(s), hasX = significant(px), hasY = significant(py), hasZ = significant(pz);
  const int pCount = hasX + hasY + hasZ;
  if (pCount == 3) {
    shapes.push_back(hasS ? SOrbitalShape(s, m) : POrbitalInSpace(px, py, pz, m));
  } else if (pCount == 2) {
    // The plane and its two sums: xy, xz or yz.
    const int plane = !hasZ ? 1 : !hasY ? 2 : 3;
    const double a = hasX ? px : py, b = hasZ ? pz : py;
    shapes.push_back(hasS ? SpHybridInPlane(plane, s, a, b, m) : POrbitalInPlane(plane, a, b, m));
  } else if (pCount == 1) {
    const int axis = hasX ? 1 : hasY ? 2 : 3;
    const double p = hasX ? px : hasY ? py : pz;
    shapes.push_back(hasS ? SpHybridOnAxis(axis, s, p, m) : POrbitalOnAxis(axis, p, m));
  } else if (hasS) {
    shapes.push_back(SOrbitalShape(s, m));
  }
  return shapes;
}

const MolecularOrbital* SelectedOrbital(const molData& record, const OrbitalView& view) {
  if (view.set < 0 || view.set >= std::ssize(record.orbitalSets)) return nullptr;
  const std::vector<MolecularOrbital>& orbitals = record.orbitalSets[view.set].orbitals;
  return view.index >= 0 && view.index < std::ssize(orbitals) ? &orbitals[view.index] : nullptr;
}

void SimpleOrbitalShapes(molData& record, const OrbitalView& view) {
  const MolecularOrbital* orbital = SelectedOrbital(record, view);
  const int atomCount = record.atoms.size();
  const OrbitalLists lists = orbital ? SumOrbitalByType(*orbital, atomCount) : ResetOrbitalLists(atomCount);
  const double m = view.scale / 10.0;
  for (int i = 0; i < atomCount; ++i) {
    AtomOrbitalSums sums{};
    for (std::size_t kind = 0; kind < sums.size(); ++kind) sums[kind] = lists[kind][i];
    SetShapes(record.atoms[i], view.shown && orbital ? ShapesOfAtom(sums, m) : std::vector<OrbitalShape>{});
  }
}

namespace {

std::optional<int> FirstAboveZero(const OrbitalSet& set) {
  const auto found = std::ranges::find_if(set.orbitals, [](const MolecularOrbital& orbital) { return orbital.energy > 0; });
  if (found == set.orbitals.end()) return std::nullopt;
  return static_cast<int>(found - set.orbitals.begin());
}

int Clamped(const OrbitalSet& set, int index) {
  return std::clamp(index, 0, std::max(static_cast<int>(set.orbitals.size()) - 1, 0));
}

}  // namespace

int HomoIndex(const OrbitalSet& set, int current) {
  if (set.homo) return Clamped(set, *set.homo - 1);
  const std::optional<int> lumo = FirstAboveZero(set);
  return Clamped(set, lumo ? *lumo - 1 : current);
}

int LumoIndex(const OrbitalSet& set, int current) {
  if (set.homo) return Clamped(set, set.lumo ? *set.lumo - 1 : *set.homo);
  return Clamped(set, FirstAboveZero(set).value_or(current));
}

void ClampOrbitalView(const molData& record, OrbitalView& view) {
  view.set = std::clamp(view.set, 0, std::max(static_cast<int>(record.orbitalSets.size()) - 1, 0));
  view.index = record.orbitalSets.empty() ? 0 : Clamped(record.orbitalSets[view.set], view.index);
}

}  // namespace osprey
