// Brings the surface and slices of a page up to date with its settings, building only what they have changed.
#pragma once

#include <optional>
#include <vector>

#include "model/mol_data.h"
#include "volume/slice.h"

namespace osprey {

// Where a page's grid lies, and which of its copies are shown.
struct GridFrame {
  GridBox box;
  GridBox cell;     // the record's cell, whose vectors carry the copies
  CellRange range;  // fractional coordinates of the cell
};

GridFrame FrameOf(const molData& record, const SurfacePage& page);

// Of the active set; zero for a page that is not loaded.
Interval DisplayRange(const SurfacePage& page);
double IsoLevel(const SurfacePage& page);

// Afterwards the page holds a mesh and slices exactly where its settings show them.
void RefreshPage(SurfacePage& page, const GridFrame& frame);
void RefreshPages(molData& record);

// Where the iso slider of signed data that take both signs starts: at half their largest magnitude. Nothing for
// other data, which start in the middle of their range.
std::optional<double> SignedStartFraction(const IsoDataSet& dataSet, const SurfaceSettings& settings);

// Gives a page what its grid loader returned. At the first load signed data start at a level that shows a surface.
void SetDataSets(SurfacePage& page, std::vector<IsoDataSet> dataSets);

}  // namespace osprey
