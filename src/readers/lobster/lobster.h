// What LOBSTER leaves beside the run it analysed, for the readers of every code it works with (VASP, Quantum
// ESPRESSO): its charges and its real-space wave functions on a grid.
#pragma once

#include <vector>

#include "base/error.h"
#include "model/iso_data_set.h"
#include "readers/reader_context.h"

namespace osprey {

// CHARGE.lobster: Mulliken charges become charge 1, Loewdin charges charge 2, by atom number. A crystal that is not
// filled yet takes them on its sites, which its atoms then copy; a row of an atom the structure lacks is passed over.
// Throws, setting nothing, for a row whose charge is no number or that is cut short.
void ReadLobsterCharges(const Path& path, molData& record);

// A "#lobster" heading, then a line a point, the third axis fastest: x y z, a distance, the real and the imaginary
// part. Exactly N1 x N2 x N3 points; the first and the last point of each axis lie on opposite faces.
IsoDataSet ReadLobsterWaveFunction(TextFileReader& lines, const Progress& progress);
std::vector<IsoDataSet> LoadLobsterGrid(const GridSource& source, const molData& record, const Progress& progress);

// The wave-function grids among `files`, "PAWWaveFunctionPlotOf*" before "LCAOWaveFunction*", in the order of `files`.
void AddLobsterGrids(ReaderContext& context, const std::vector<Path>& files);

// CHARGE.lobster and the wave-function grids ("PAWWaveFunctionPlotOf*", "LCAOWaveFunction*") beside the file read.
// One that cannot be read gives a warning, not a failure.
void AddLobsterCompanions(ReaderContext& context);

}  // namespace osprey
