// A periodic structure as a file must hold it: the cell that spans the display range, and each of its atoms once.
#pragma once

#include <array>

#include "export/export_atoms.h"

namespace osprey {

struct ImageOptions {
  double tolerance = 0.001;                        // in fractions of the record's cell; images match within twice this
  std::array<bool, 3> periodic{true, true, true};  // along an axis that is not, both faces are written
};

struct PeriodicContents {
  CellRecord cell;    // in P1, oriented like the record's: vector i times the width of the range along i
  ExportAtoms atoms;  // fractions count from the lower corner of the range; nothing is wrapped
};

// Throws "No crystallographic data found!" for a record without one.
const CellRecord& RequireCell(const molData& record);

// The real atoms shown in the current step, in list order. An atom is left out only when a non-zero translation of the
// spanned cell brings it onto a kept atom of its element. Of such images the first gives the place in the list, and the
// one on the lower face the position. Warns of a range that is not made of whole cells.
PeriodicContents CollectPeriodicContents(const molData& record, const ImageOptions& options = {});

// Those atoms where there is a cell, else all real atoms shown.
ExportAtoms FilterPeriodicImages(const molData& record, const ImageOptions& options = {});

// Six constants always stand for a right-handed cell, so with a left-handed one they would give the mirror image. This
// reverses such a cell's vectors, which keeps its constants and its crystal.
PeriodicContents MadeRightHanded(PeriodicContents contents);

// For Cartesian positions in a file that gives the cell by its constants: the right-handed cell with a along x and b in
// the xy plane, and positions that are the fractions times that cell.
PeriodicContents InStandardOrientation(PeriodicContents contents);

bool HasWholeCells(const CellRange& range, const std::array<bool, 3>& alongAxis = {true, true, true});

}  // namespace osprey
