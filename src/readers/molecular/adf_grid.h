// The grids beside an ADF output.
#pragma once

#include <vector>

#include "readers/reader_context.h"

namespace osprey {

// Loads a cube. A TAPE41 file is binary, and gives no grid.
std::vector<IsoDataSet> LoadAdfGrid(const GridSource& source, const molData& record, const Progress& progress);

// A TAPE41 dumped as text: each item is three lines of heading and its value. The origin, three point counts, a total
// and three step vectors come first; the values follow the item "Density", the first axis fastest.
IsoDataSet ReadAdfTextGrid(TextFileReader& lines);

}  // namespace osprey
