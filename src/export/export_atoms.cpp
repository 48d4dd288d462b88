#include "export/export_atoms.h"

#include <algorithm>
#include <set>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "geometry/lattice.h"
#include "geometry/measure.h"
#include "geometry/steps.h"

namespace osprey {
namespace {

constexpr double kCoincident = 0.01;  // angstrom

double Height(const ExportAtom& atom) { return atom.position.z; }

// Moves the first atom to its sorted place, and returns that.
std::size_t Partition(std::span<ExportAtom> atoms) {
  const ExportAtom pivot = atoms.front();
  std::size_t i = 0, j = atoms.size() - 1;
  while (i < j) {
    while (i < j && Height(atoms[j]) >= Height(pivot)) --j;
    if (i < j) atoms[i++] = atoms[j];
    while (i < j && Height(atoms[i]) <= Height(pivot)) ++i;
    if (i < j) atoms[j--] = atoms[i];
  }
  atoms[i] = pivot;
  return i;
}

// This quicksort decides the order of equally high atoms in the files that users compare with earlier ones. Where it
// would take quadratic time, a merge sort finishes the work.
void Quicksort(std::span<ExportAtom> atoms, int depthLeft) {
  if (std::ranges::is_sorted(atoms, {}, Height)) return;
  if (depthLeft == 0) return void(std::ranges::stable_sort(atoms, {}, Height));
  const std::size_t pivot = Partition(atoms);
  Quicksort(atoms.first(pivot), depthLeft - 1);
  Quicksort(atoms.subspan(pivot + 1), depthLeft - 1);
}

}  // namespace

ExportAtoms ShownAtoms(const molData& record) {
  ExportAtoms atoms;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.IsShown(record.Frame())) atoms.push_back({&atom, ShownPosition(record, atom)});
  }
  return atoms;
}

void DropCoincident(ExportAtoms& atoms) {
  ExportAtoms kept;
  NeighbourGrid places{2 * kCoincident};
  for (const ExportAtom& atom : atoms) {
    const auto coincides = [&](int index) {
      const Vector3 d = kept[index].position - atom.position;
      return kept[index].atom->IsGhost() == atom.atom->IsGhost() &&
             std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}) < kCoincident;
    };
    if (places.FindNearest(atom.position, coincides)) continue;
    places.Add(atom.position);
    kept.push_back(atom);
  }
  atoms = std::move(kept);
}

void DropGhosts(ExportAtoms& atoms) {
  std::erase_if(atoms, [](const ExportAtom& atom) { return atom.atom->IsGhost(); });
}

void SortByHeight(ExportAtoms& atoms) {
  constexpr int kDeepest = 128;
  Quicksort(atoms, kDeepest);
}

ExportAtoms GroupBySpecies(ExportAtoms atoms, std::span<const Species> species) {
  SortByHeight(atoms);
  ExportAtoms grouped;
  for (const Species& kind : species) {
    std::copy_if(atoms.rbegin(), atoms.rend(), std::back_inserter(grouped),
                 [&](const ExportAtom& atom) { return atom.element() == kind.element; });
  }
  return grouped;
}

std::vector<Species> SpeciesOf(const ExportAtoms& atoms) {
  std::vector<Species> species;
  for (const ExportAtom& atom : atoms) CountSpecies(species, atom.element());
  return species;
}

std::vector<Species> RunsOf(const ExportAtoms& atoms) {
  std::vector<Species> runs;
  for (const ExportAtom& atom : atoms) {
    if (runs.empty() || runs.back().element != atom.element()) runs.push_back({atom.element()});
    ++runs.back().count;
  }
  return runs;
}

Vector3 Snapped(const Vector3& c) {
  return Vector3{SnapToCommonFraction(c.x), SnapToCommonFraction(c.y), SnapToCommonFraction(c.z)} + Vector3{};
}

void ForEachStep(const molData& record, int first, int last, const std::function<void(const molData&)>& write) {
  std::set<std::string> told;
  const MessageHandler once{[&](const std::string& text) {
    if (told.insert(text).second) ShowMessage(text);
  }};
  const int steps = std::max(record.NumberOfSteps(), 1);
  std::optional<molData> copy;
  for (int step = std::clamp(first, 1, steps); step <= std::clamp(last, 1, steps); ++step) {
    if (step == record.stepCount) {
      write(record);
      continue;
    }
    if (!copy) copy = record;
    copy->vibration.shown = false;
    ShowStep(*copy, step);
    write(*copy);
  }
}

}  // namespace osprey
