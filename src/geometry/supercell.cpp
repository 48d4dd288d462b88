#include "geometry/supercell.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/bonds.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"
#include "geometry/outline.h"
#include "geometry/steps.h"
#include "geometry/translations.h"

namespace osprey::inline GeometryTools {
namespace {

constexpr double kSmallestTolerance = 1e-7;
constexpr double kSameAtomDistance = 0.01;   // angstrom
constexpr double kMostImagePositions = 2e8;  // 5 GB
constexpr double kDuplicateFraction = 0.01;  // of the shortest cell edge

// Atoms nearer than this are one atom listed twice. In a cell of a few thousandths of an angstrom the fixed distance
// would span the whole cell and take distinct atoms for one.
double DuplicateDistance(const CellRecord& cell, double distance) {
  const CellConstants& k = cell.Constants();
  return std::min(distance, kDuplicateFraction * std::min({k.a, k.b, k.c}));
}

// An atom that the user has hidden has no images either.
bool CountsInFrame(const AtomRecord& atom, int frame) {
  return atom.HasPosition(frame) && atom.GetFrameFlags(frame).HasAny({AtomFlag::Shown, AtomFlag::OutOfRange});
}

void SetInRange(AtomRecord& atom, int frame, bool inRange) {
  atom.SwitchFrameFlags(AtomFlag::Shown, frame, inRange);
  atom.SwitchFrameFlags(AtomFlag::OutOfRange, frame, !inRange);
}

// One of the cell's own atoms, with the translations that bring it into the range in some frame.
struct Source {
  AtomId id;
  bool isDuplicate;  // the file lists an atom and its lattice image; the first one's images cover this one
  std::vector<Translation> translations;
};

std::vector<Source> PlanImages(const molData& record, const std::vector<CellRecord>& cells, double tolerance) {
  const CellRecord& shownCell = cells.at(record.Frame());
  NeighbourGrid places{DuplicateDistance(shownCell, tolerance), shownCell.Vectors()};
  std::vector<int> elementAtPlace;
  std::vector<Source> sources;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.isLatticeImage) continue;
    Source& source = sources.emplace_back(Source{atom.id, false, {}});
    if (CountsInFrame(atom, record.Frame())) {
      const Vector3 place = atom.GetPosition(record.Frame());
      source.isDuplicate =
          places.FindNearest(place, [&](int i) { return elementAtPlace[i] == atom.element; }).has_value();
      if (source.isDuplicate) continue;
      places.Add(place);
      elementAtPlace.push_back(atom.element);
    }
    std::set<Translation> needed;
    for (int frame = 0; frame < std::ssize(cells); ++frame) {
      if (!CountsInFrame(atom, frame)) continue;
      const Vector3 fractional = cells[frame].ToFractional(atom.GetPosition(frame));
      for (const Translation& t : TranslationsIntoRange(fractional, cells[frame].range, tolerance)) needed.insert(t);
    }
    needed.erase(Translation{});
    source.translations.assign(needed.begin(), needed.end());
  }
  return sources;
}

AtomRecord MakeImage(const AtomRecord& atom, const Translation& translation, const std::vector<CellRecord>& cells,
                     int shownFrame) {
  AtomRecord image = atom;
  image.number = 0;
  image.parentNumber = atom.number;
  image.isLatticeImage = true;
  image.picked = false;
  for (int frame = 0; frame < std::ssize(cells); ++frame) {
    if (!atom.HasPosition(frame)) continue;
    image.SetPosition(frame, atom.GetPosition(frame) + cells[frame].ToCartesian(ToVector(translation)));
  }
  if (image.HasExtras()) {
    const Vector3 shift = cells[shownFrame].ToCartesian(ToVector(translation));
    for (Vector3& position : image.MutableExtras().animationPositions) position += shift;
  }
  return image;
}

bool IsWholeNumber(double x) { return std::abs(x - std::round(x)) < 1e-6; }

// Where the atom lies in the cell that spans the range; nothing when it lies outside. Along an axis of whole cells
// the crystal repeats, so every atom has a place.
std::optional<Vector3> PlaceInSpannedCell(const Vector3& fractional, const CellRange& range) {
  constexpr double kOnFace = 1e-4;
  Vector3 place;
  for (int axis = 0; axis < 3; ++axis) {
    double x = (fractional[axis] - range.min[axis]) / range.Width()[axis];
    if (IsWholeNumber(range.Width()[axis])) x -= std::floor(x + kOnFace);
    if (x < -kOnFace || x >= 1 - kOnFace) return std::nullopt;
    place[axis] = x;
  }
  return place;
}

}  // namespace

void MakeSupercell(molData& record, const CellRange& range, const SupercellOptions& options) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  const double tolerance = std::max(options.tolerance, kSmallestTolerance);
  CheckRange(range, tolerance,
             static_cast<double>(std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage)));

  std::vector<CellRecord> cells;
  for (int frame = 0; frame < std::max(record.NumberOfSteps(), 1); ++frame) {
    cells.push_back(*record.CellOfFrame(frame));
    cells.back().range = range;
  }
  const std::vector<Source> sources = PlanImages(record, cells, tolerance);
  double imageCount = 0;
  for (const Source& source : sources) imageCount += static_cast<double>(source.translations.size());
  if (imageCount * static_cast<double>(cells.size()) > kMostImagePositions) {
    throw Error{"The range is too large to be shown."};
  }

  const auto showWithinRange = [&](AtomRecord& atom, bool never, bool always) {
    for (int frame = 0; frame < std::ssize(cells); ++frame) {
      if (!CountsInFrame(atom, frame)) continue;
      const bool inside = range.Holds(cells[frame].ToFractional(atom.GetPosition(frame)), tolerance);
      SetInRange(atom, frame, !never && (always || inside));
    }
  };
  record.cell->range = range;
  record.RemoveAtoms(&AtomRecord::isLatticeImage);
  RenumberAtoms(record);
  for (const Source& source : sources) {
    AtomRecord& atom = *record.atoms.Find(source.id);
    showWithinRange(atom, source.isDuplicate, false);
    for (const Translation& translation : source.translations) {
      showWithinRange(record.AddAtom(MakeImage(atom, translation, cells, record.Frame())), false,
                      options.showAllImages);
    }
  }

  // Bonds of the old range would end at atoms that are now hidden.
  for (StepData& step : record.steps) {
    RemoveDynamicBonds(step.bonds);
    step.bondsSetByHand = false;
  }
  BuildBonds(record, {.force = record.bondForce});
  ComputeStructureExtent(record);
}

void ShowOverRange(molData& record, const CellRange& range) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  if (record.CurrentStep().baseAtoms.empty()) return MakeSupercell(record, range);
  CellRecord cell = *record.cell;
  cell.range = range;
  ApplyCellToStructure(record, cell);
}

// A cell that spans part of a cell along an axis would not repeat the crystal: its atoms would meet those of the next
// cell across the new boundary.
void RequireWholeCells(const CellRange& range) {
  constexpr double kTolerance = 1e-6;
  const Vector3 width = range.Width();
  for (int axis = 0; axis < 3; ++axis) {
    if (width[axis] >= 1 - kTolerance && std::abs(width[axis] - std::round(width[axis])) < kTolerance) continue;
    throw Error{
        Sprintf("The range shown spans %g cells along %c, no whole number: a P1 cell of it would not repeat the "
                "crystal. Show whole cells first.",
                width[axis], "abc"[axis])};
  }
}

molData ConvertToP1Crystal(const molData& record) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  const CellRecord& cell = *record.cell;
  RequireWholeCells(cell.range);
  const CellRecord spanned{Matrix3::Diagonal(cell.range.Width()) * cell.Vectors()};

  std::vector<AtomRecord> sites;
  NeighbourGrid places{kSameAtomDistance, spanned.Vectors()};
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.IsShown(record.Frame())) continue;
    const Vector3 position = atom.GetPosition(record.Frame()) + atom.Extras().displacement;
    const std::optional<Vector3> place = PlaceInSpannedCell(cell.ToFractional(position), cell.range);
    const auto isLike = [&](int i) { return sites[i].element == atom.element; };
    if (!place || places.FindNearest(spanned.ToCartesian(*place), isLike)) continue;
    places.Add(spanned.ToCartesian(*place));
    AtomRecord& site = sites.emplace_back(atom.CopyFrame(record.Frame()));
    site.SetPosition(0, *place);
    site.ResetExtra(&AtomExtras::displacement);
    if (site.HasExtras()) {
      site.MutableExtras().animationPositions.Clear();
      site.MutableExtras().vibrationArrow.reset();
      site.TidyExtras();
    }
    site.picked = false;
    site.fileIndex = -1;
    site.SetNumber(static_cast<int>(sites.size()));
  }
  if (sites.empty()) throw Error{"Sorry, deleted all Atoms. So nothing left!"};

  molData crystal{.source = record.source, .display = record.display, .view = record.view, .elements = record.elements};
  crystal.source.dataKind = Kind::Crystal;
  crystal.display.dontFlip = false;
  crystal.values = record.values;
  crystal.bondForce = record.bondForce;
  StepData& step = crystal.CurrentStep();
  step.baseAtoms = std::move(sites);
  step.energy1 = record.CurrentStep().energy1;
  step.energy2 = record.CurrentStep().energy2;
  ApplyCellToStructure(crystal, spanned);
  crystal.source.infoText += Sprintf("%d Atoms\nSpcgrp P1\n", crystal.atoms.size());
  return crystal;
}

}  // namespace osprey::inline GeometryTools
