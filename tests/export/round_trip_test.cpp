// What the program writes, it reads back as the same crystal.
#include "base/text.h"
#include "export/cell_table.h"
#include "export/writers/cpmd.h"
#include "export/writers/crystal06.h"
#include "export/writers/crystal_drawing.h"
#include "export/writers/lmto.h"
#include "export/writers/periodic_inputs.h"
#include "export/writers/wien2k.h"
#include "readers/open_text.h"

namespace osprey {
namespace {

// The judge is given the atoms of the reopened file, as extended XYZ.
void ExpectRoundTrip(const TestWriter& writer, const Path& name, double tolerance = 1e-3) {
  const auto reopen = [&](const ExportSource& source) {
    const molData record = OpenText(name, writer(source));
    std::string lattice, atoms;
    for (const Vector3& v : record.cell.value().Vectors().rows) lattice += Sprintf("%.9f %.9f %.9f ", v.x, v.y, v.z);
    for (const AtomRecord& atom : record.atoms) {
      const auto [x, y, z] = atom.GetPosition(0);
      if (!atom.isLatticeImage) atoms += Sprintf("%s %.9f %.9f %.9f\n", ElementSymbol(atom.element), x, y, z);
    }
    return Sprintf("%d\nLattice=\"%s\"\n%s", std::ranges::count(atoms, '\n'), lattice, atoms);
  };
  ExpectEveryCellSurvives(reopen, "def read(path): return ase.io.read(path, format='extxyz')", tolerance);
}

TEST(RoundTrip, Crystal06) { ExpectRoundTrip(With(WriteCrystalInput), "a.crys"); }
TEST(RoundTrip, Wien2k) { ExpectRoundTrip(WriteWien2kStruct, "a.struct"); }
TEST(RoundTrip, Cpmd) { ExpectRoundTrip(With(WriteCpmdInput), "cpmd_in.a"); }
TEST(RoundTrip, Schakal) { ExpectRoundTrip(WriteSchakalFile, "a.log", 0.02); }
TEST(RoundTrip, Lmto) { ExpectRoundTrip(WriteLmtoInit, "INIT"); }
TEST(RoundTrip, Abinit) { ExpectRoundTrip(With(WriteAbinitInput), "abinit.in", 1e-6); }

TEST(RoundTrip, BothKindsOfCoordinates) {
  for (const bool other : {false, true}) {
    ExpectRoundTrip(With(WriteExcitingInput, {.inBohr = other}), "elk.in", 1e-6);
    ExpectRoundTrip(With(WriteSiestaFdf, {.direct = other}), "siesta.fdf", 2e-3);
    ExpectRoundTrip(With(WriteOpenMXFile, {.direct = other}), "OpenMX.dat", 1e-6);
  }
}

}  // namespace
}  // namespace osprey
