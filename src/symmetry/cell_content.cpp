#include "symmetry/cell_content.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "base/error.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"

namespace osprey {
namespace {

constexpr double kSamePlace = 0.02;  // angstrom

// Calls `merge` with the kept atom and its double, for each atom that has one of its element at its place.
void DropDoubles(CellContent& content, const std::function<void(AtomRecord&, const AtomRecord&)>& merge) {
  NeighbourGrid grid{kSamePlace, content.cell.Vectors()};
  std::vector<AtomRecord> kept;
  for (AtomRecord& atom : content.atoms) {
    const Vector3 place = content.cell.ToCartesian(atom.GetPosition(0));
    const auto isLike = [&](int i) { return kept[i].element == atom.element && kept[i].kind == atom.kind; };
    if (const auto twin = grid.FindNearest(place, isLike)) {
      merge(kept[twin->index], atom);
      continue;
    }
    grid.Add(place);
    kept.push_back(std::move(atom));
  }
  content.atoms = std::move(kept);
}

// Atoms outside the display range count as shown: the cell is searched whole, whatever part of it is drawn. Atoms
// that the user hid are left out, whether the crystal came with sites or not.
std::vector<AtomRecord> CartesianAtomsOf(const molData& record, HiddenAtoms hidden) {
  const std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  if (!sites.empty() && hidden == HiddenAtoms::Include)
    return FillCellBySymmetry(sites, *record.cell, {.withRange = false});
  const int frame = record.Frame();
  std::vector<AtomRecord> atoms;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.isLatticeImage || !atom.HasPosition(frame)) continue;
    if (hidden == HiddenAtoms::Include || atom.IsShown(frame) || atom.HasFrameFlags(AtomFlag::OutOfRange, frame)) {
      AtomRecord& copy = atoms.emplace_back(atom.CopyFrame(frame));
      copy.SwitchFrameFlags(AtomFlag::OutOfRange, 0, false);
      copy.AddFrameFlags(AtomFlag::Shown, 0);
    }
  }
  return atoms;
}

double CheckedAccuracy(double accuracy) {
  if (accuracy > 0 && std::isfinite(accuracy)) return accuracy;
  throw Error{"The accuracy must be a length above 0, in angstrom."};
}

}  // namespace

CellContent CellContentOf(const molData& record, HiddenAtoms hidden) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  CellContent content{*record.cell, CartesianAtomsOf(record, hidden)};
  for (AtomRecord& atom : content.atoms) {
    atom.SetPosition(0, WrapIntoCell(content.cell.ToFractional(atom.GetPosition(0))));
  }
  DropDoubles(content, [](AtomRecord&, const AtomRecord&) {});
  return content;
}

void EqualizeAtoms(CellContent& content, int from, int to) {
  for (AtomRecord& atom : content.atoms) {
    if (atom.element == from) atom.element = to;
  }
  DropDoubles(content, [](AtomRecord& kept, const AtomRecord& twin) {
    kept.occupancy = std::min(1.0, kept.occupancy + twin.occupancy);
  });
}

std::vector<int> AtomTypes(const std::vector<AtomRecord>& atoms) {
  constexpr double kOccupancySteps = 1000;
  std::map<std::tuple<int, AtomKind, double>, int> known;
  std::vector<int> types;
  for (const AtomRecord& atom : atoms) {
    const std::tuple likeness{atom.element, atom.kind, std::round(atom.occupancy * kOccupancySteps)};
    types.push_back(known.try_emplace(likeness, static_cast<int>(known.size())).first->second);
  }
  return types;
}

SymmetryTest::SymmetryTest(const CellContent& content, double accuracy)
    : lattice_{content.cell.Vectors()}, accuracy_{CheckedAccuracy(accuracy)}, grid_{accuracy, lattice_} {
  const std::vector<int> types = AtomTypes(content.atoms);
  std::vector<int> counts(types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    sites_.push_back({content.atoms[i].GetPosition(0), types[i]});
    ++counts[types[i]];
  }
  // A dopant rules out most operations, so the rare atoms are tried first.
  std::ranges::stable_sort(sites_, {}, [&](const Site& site) { return counts[site.type]; });
  for (const Site& site : sites_) grid_.Add(site.fractional * lattice_);
}

bool SymmetryTest::PreservesMetric(const Matrix3& rotation) const {
  // The lengths of the edges and of the face diagonals fix the six constants.
  constexpr Vector3 kSpans[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
  return std::ranges::all_of(kSpans, [&](const Vector3& span) {
    return std::abs((rotation * span * lattice_).Length() - (span * lattice_).Length()) < accuracy_;
  });
}

bool SymmetryTest::Holds(const Matrix3& rotation, const Vector3& translation) const {
  return PreservesMetric(rotation) && std::ranges::all_of(sites_, [&](const Site& site) {
           const Vector3 image = (rotation * site.fractional + translation) * lattice_;
           return grid_.FindNearest(image, [&](int i) { return sites_[i].type == site.type; }).has_value();
         });
}

}  // namespace osprey
