#include "export/periodic_contents.h"

#include <algorithm>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "geometry/atom_search.h"
#include "geometry/lattice.h"
#include "geometry/measure.h"

namespace osprey {
namespace {

// Angstrom. In a large cell the tolerance alone would reach from an atom to its bonded neighbour.
constexpr double kSmallestReach = 1e-6;
constexpr double kLargestReach = 0.4;

// An atom and its lattice images.
struct ImageClass {
  ExportAtom first;
  std::optional<ExportAtom> best;  // nothing while all members lie hidden outside the range
};

class ImageFilter {
 public:
  ImageFilter(const CellRecord& recordCell, const CellRecord& spanned, const ImageOptions& options)
      : recordCell_{recordCell},
        spanned_{spanned},
        options_{options},
        places_{std::clamp(4 * options.tolerance * recordCell.LongestLength(), kSmallestReach, kLargestReach),
                spanned.Vectors()} {}

  void Add(const ExportAtom& atom, bool isShown) {
    ImageClass& images = ClassOf(atom);
    if (isShown && (!images.best || CellsOutside(atom) < CellsOutside(*images.best))) images.best = atom;
  }

  // An atom of another element on an image's place is that place's: the one written is the atom of the place kept.
  ExportAtoms KeptAtoms() const {
    ExportAtoms atoms;
    for (const auto& [first, best] : classes_) {
      if (best)
        atoms.push_back(
            {best->element() == first.element() ? first.atom : best->atom, best->position, best->fractional});
    }
    return atoms;
  }

  bool FoundClash() const { return foundClash_; }

 private:
  ImageClass& ClassOf(const ExportAtom& atom) {
    // Partly occupied atoms of two elements may share a place; two whole ones may not, and the image is dropped.
    const auto isLike = [&](int index) {
      const ExportAtom& other = classes_[index].first;
      if (!AreImages(atom, other)) return false;
      if (other.element() == atom.element()) return true;
      const bool clash = other.atom->occupancy + atom.atom->occupancy > 1.5;
      foundClash_ |= clash;
      return clash;
    };
    if (const auto found = places_.FindNearest(atom.position, isLike)) return classes_[found->index];
    places_.Add(atom.position);
    return classes_.emplace_back(ImageClass{atom});
  }

  bool AreImages(const ExportAtom& a, const ExportAtom& b) const {
    const Vector3 difference = a.fractional - b.fractional;
    const Vector3 translation = Round(difference);
    const Vector3 rest = recordCell_.ToFractional(spanned_.ToCartesian(difference - translation));
    for (int axis = 0; axis < 3; ++axis) {
      if (translation[axis] != 0 && !options_.periodic[axis]) return false;
      if (std::abs(rest[axis]) > std::max(2 * options_.tolerance, 1e-9)) return false;
    }
    return translation != Vector3{};
  }

  // 0 inside the cell and on its lower faces.
  double CellsOutside(const ExportAtom& atom) const {
    const double margin = std::clamp(options_.tolerance, 1e-9, 0.1);
    const Vector3 cells = Floor(atom.fractional + Vector3{margin, margin, margin});
    return cells.SquaredLength();
  }

  const CellRecord& recordCell_;
  const CellRecord& spanned_;
  ImageOptions options_;
  NeighbourGrid places_;
  std::vector<ImageClass> classes_;
  bool foundClash_ = false;
};

}  // namespace

const CellRecord& RequireCell(const molData& record) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  return *record.cell;
}

PeriodicContents CollectPeriodicContents(const molData& record, const ImageOptions& options) {
  const CellRecord& cell = RequireCell(record);
  const Vector3 width = cell.range.Width();
  const CellRecord spanned{Matrix3::Diagonal(width) * cell.Vectors()};
  if (!HasWholeCells(cell.range, options.periodic)) {
    ShowMessage(
        "The displayed range is not a whole number of cells.\nThe written cell does not repeat as the crystal does.");
  }

  ImageFilter filter{cell, spanned, options};
  const int frame = record.Frame();
  for (const AtomRecord& atom : record.atoms) {
    // An atom outside the range keeps its place in the list for the image that is shown in its stead.
    const bool holdsPlace = atom.HasPosition(frame) && atom.HasFrameFlags(AtomFlag::OutOfRange, frame);
    if (atom.IsGhost() || !(atom.IsShown(frame) || holdsPlace)) continue;
    const Vector3 position = ShownPosition(record, atom);
    const Vector3 f = cell.ToFractional(position) - cell.range.min;
    filter.Add({&atom, position, {f.x / width.x, f.y / width.y, f.z / width.z}}, atom.IsShown(frame));
  }
  if (filter.FoundClash()) ShowMessage(kTwoAtomsOnOneSpot);
  return {spanned, filter.KeptAtoms()};
}

ExportAtoms FilterPeriodicImages(const molData& record, const ImageOptions& options) {
  if (record.cell) return CollectPeriodicContents(record, options).atoms;
  ExportAtoms atoms = ShownAtoms(record);
  DropGhosts(atoms);
  return atoms;
}

PeriodicContents MadeRightHanded(PeriodicContents contents) {
  if (contents.cell.Vectors().Determinant() > 0) return contents;
  contents.cell.SetVectors(contents.cell.Vectors() * -1);
  for (ExportAtom& atom : contents.atoms) {
    atom.fractional = WrapIntoCell(Snapped(-atom.fractional));
    atom.position = contents.cell.ToCartesian(atom.fractional);
  }
  return contents;
}

PeriodicContents InStandardOrientation(PeriodicContents contents) {
  contents = MadeRightHanded(std::move(contents));
  contents.cell = CellRecord{contents.cell.Constants()};
  for (ExportAtom& atom : contents.atoms) atom.position = contents.cell.ToCartesian(atom.fractional);
  return contents;
}

bool HasWholeCells(const CellRange& range, const std::array<bool, 3>& alongAxis) {
  const Vector3 excess = range.Width() - Round(range.Width());
  return std::ranges::none_of(std::array{0, 1, 2},
                              [&](int axis) { return alongAxis[axis] && std::abs(excess[axis]) > 1e-4; });
}

}  // namespace osprey
