// Cube files: two comments; the atom count and the origin; three axes, each a point count and a step; the atoms; for a
// negative atom count a list of orbitals; then the values, the third axis fastest.
#pragma once

#include <array>
#include <vector>

#include "readers/reader_context.h"

namespace osprey {

struct CubeHeader {
  std::array<int, 3> counts{};
  GridBox box;
  std::vector<AtomSite> atoms;
  std::vector<double> coreCharges;
  std::vector<std::string> setNames;  // one for each value at a point
};

// In angstrom. Leaves the reader before the values.
CubeHeader ParseCubeHeader(TextFileReader& lines);
std::vector<IsoDataSet> ReadCubeGridValues(TextFileReader& lines, const CubeHeader& header, const Progress& progress);

void ReadCubeStructure(ReaderContext& context);
// Refuses a cube of another number of atoms than the record's.
std::vector<IsoDataSet> LoadGaussianCubeGrid(const GridSource& source, const molData& record, const Progress& progress);

}  // namespace osprey
