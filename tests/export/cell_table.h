// The awkward cells that every periodic writer must get right, and the judge that reads its files back.
//
//   ExpectEveryCellSurvives(WriteFooInput, "def read(path): return ase.io.read(path, format='foo')");
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "export/export_source.h"
#include "support/test_support.h"

namespace osprey {

struct TestSite {
  int element;
  Vector3 position;  // fractional in a crystal
};

molData MakeCrystal(CellRecord cell, const std::string& group, const std::vector<TestSite>& sites,
                    const CellRange& range = {});
molData MakeMolecule(const std::vector<TestSite>& atoms);
// Four steps of a growing cell with two atoms, one of which has left the box; step 3 is shown.
molData MakeTrajectory();
// From examples/rock_salt.cif: 27 atoms shown, 8 in the cell.
molData RockSalt();

using TestWriter = std::function<std::string(const ExportSource&)>;

// The text for a document of this one record, with the default preferences.
std::string Written(const TestWriter& writer, molData record);

template <class Options>
TestWriter With(std::string (*writer)(const ExportSource&, const Options&), Options options = {}) {
  return [=](const ExportSource& source) { return writer(source, options); };
}

// Writes each cell and has Python compare the file with the crystal as gemmi builds it: composition, volume per atom,
// each atom's nearest distances (within `tolerance`, in angstrom) and handedness. `reader` defines read(path), which
// returns ase.Atoms; it can use np, ase, gemmi, re, and crystal(cell, group symbol, [(element, x, y, z), ...]).
void ExpectEveryCellSurvives(const TestWriter& writer, const std::string& reader, double tolerance = 1e-3);

}  // namespace osprey
