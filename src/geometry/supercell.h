// Shows a trajectory over a range of its cell, and turns what is shown into a crystal.
#pragma once

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

struct SupercellOptions {
  double tolerance = 0.01;     // widens the range (fractional), and tells duplicates (angstrom)
  bool showAllImages = false;  // an image that any frame shows is shown in all
};

// Makes `range` the cell's, hides the cell's own atoms where they lie outside it, and appends those of their lattice
// images that some frame shows. The own atoms keep their ids and positions, so no range ever loses one.
void MakeSupercell(molData& record, const CellRange& range, const SupercellOptions& options = {});

// Shows the crystal over another range: filled anew from its sites, or, for a crystal read as its atoms (as from a
// POSCAR), which has none, with its atoms repeated.
void ShowOverRange(molData& record, const CellRange& range);

// A crystal in P1 whose cell spans the record's display range and whose sites are the atoms shown, each once. Throws
// unless the range spans a whole number of cells along each axis.
molData ConvertToP1Crystal(const molData& record);

}  // namespace osprey::inline GeometryTools
