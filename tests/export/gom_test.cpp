#include "base/numbers.h"
#include "base/text.h"
#include "export/cell_table.h"
#include "export/gom_entry.h"
#include "loader/load_file.h"

namespace osprey {
namespace {

std::optional<GomEntry> Module(const std::string& text) {
  TextFileReader lines = TextFileReader::FromText(text);
  return ReadGomEntry(lines);
}

std::string Expand(const molData& record, const std::string& lines) {
  return WriteGomFile(record, Module("title\nf(f%.2f)f(l%.2Lf)\n" + lines + "\n").value());
}

TEST(GenericOutput, EveryCellSurvives) {
  const GomEntry module = Module("dump\nc(m1)\na(l)_a(fxyz)_a(xyz)\n").value();
  ExpectEveryCellSurvives([&](const ExportSource& source) { return WriteGomFile(source.record(), module); }, R"(
def read(path):
    cell, *rows = [line.split() for line in open(path)]
    cell, numbers = np.array(cell, float).reshape(3, 3), np.array([row[1:] for row in rows], float)
    assert np.ptp(numbers[:, :3] @ cell - numbers[:, 3:], axis=0).max() < 1e-6
    return ase.Atoms([row[0] for row in rows], numbers[:, 3:], cell=cell, pbc=True)
)");
}

TEST(GenericOutput, TheLanguage) {
  molData crystal =
      MakeCrystal(CellRecord{CellConstants{4, 5, 8}}, "P1", {{14, {}}, {8, {0.25, 0.2, 0}}, {8, {0.5, 0.5, 0.5}}});
  crystal.atoms[0].forces.Set(0, {1, 0, 0});
  crystal.atoms[1].SetCharge(0, -0.5);
  const std::pair<const char*, const char*> cases[] = {
      {"s(Cell)_c(x)__c(z)_c(g)_", "Cell 4.00  8.00 90.00 \n"},
      {"c(m3)s(;)c(my)s(;)c(spc)c(ispc)c(orig)c(q)",
       "4.00 0.00 0.00\n0.00 5.00 0.00\n0.00 0.00 8.00;0.00 5.00 0.00;P111\n"},
      {"u(P)u(?)c(xyzabg)", "400.00 500.00 800.00 90.00 90.00 90.00\n"},
      {"n(lat)_n(at)_n(at,)_n(lat,)_n(\"lat\")_n(\"lat\",)_n(nat)", "Si O 1 2 1 ,2 Si,O \"Si\" \"O\" \"Si\",\"O\" 3\n"},
      {"s(A) s(B)\n\nv(note)\ni(cm)", "A\n\n\n"},
      {"s(Data(1))", "Data(1\nData(1\nData(1\n"},
      {"a(#)a(l)a(l#)_a(t,)_a(fy)", "1Si1 14 0.00\n2O2 , 8 0.20\n3O2 , 8 0.50\n"},
      {"u(B)\na(xyz,)_e(fxyz)_e(c1)",
       "\n0.00, 0.00, 0.00 1.89 0.00 0.00 0.00\n1.89, 1.89, 0.00  -0.50\n3.78, 4.72, 7.56  0.00\n"},
      {"s(z:)a (fz)", "z:0.00\n0.00\n0.50\n"},
      {"f(l[%-7.3f%%])\nc(x)", "[4.000  %]\n"},
      {"f(l%s)f(l%n)f(l%f%f)f(l%999999f)f(l%*f)f(l%)f(lplain)\nc(x)", "4.00\n"},
  };
  for (const auto& [lines, expected] : cases) EXPECT_EQ(Expand(crystal, lines), expected) << lines;
}

// Memory that runs out while a module writes a large structure is named with what it writes, not with a library's
// text.
TEST(GenericOutput, AStructureThatDoesNotFitInMemoryIsNamed) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer maps its own memory and cannot live under a lowered address-space limit";
#endif
  molData record = MakeMolecule({});
  for (int n = 0; n < 400'000; ++n) record.AddAtom(6, {1.5 * (n % 100), 1.5 * (n / 100 % 100), 1.5 * (n / 10'000)});
  const GomEntry module = Module("big\na(l)_a(xyz)_a(xyz)_a(xyz)_a(xyz)\n").value();
  const std::string message = WhatFailsWithLittleMemory([&] { WriteGomFile(record, module); });
  EXPECT_EQ(message, "Writing 400000 atoms through the output module \"big\" needs more memory than there is.");
}

TEST(GenericOutput, AMoleculeHasBondsButNoCell) {
  const molData hydrogen = MakeMolecule({{1, {}}, {1, {-0.74, 0, 0}}});
  EXPECT_EQ(Expand(hydrogen, "b(n)_b(o)_b(n,)\nc(m3)c(x)\na(fx)a(x)"), "0 1 1 0 , 1\n\n0.00\n-0.74\n");
  EXPECT_THAT([&] { Expand(hydrogen, "i(cs)"); }, FailsWith("GOM wants crystal or box definition"));
  EXPECT_FALSE(Module("title\ni(cs)\n")->Accepts(hydrogen));
  EXPECT_TRUE(Module("title\ns(text)")->Accepts(hydrogen));
  EXPECT_FALSE(Module("title\n"));
}

// A record is offered the modules of any of its kinds, and one with a cell those for crystals: a POSCAR is read as
// a run.
TEST(GenericOutput, TheMenuEntryNeedsOneOfTheRecordsKinds) {
  const struct {
    DataKind record;
    const char* letters;
    bool accepted;
  } cases[] = {
      {Kind::Crystal, "c", true},
      {Kind::Molecule, "m", true},
      {Kind::Dynamics, "s", true},
      {Kind::Crystal, "ms", false},
      {{Kind::Crystal, Kind::Dynamics}, "c", true},
      {{Kind::Crystal, Kind::Dynamics}, "m", false},
      {Kind::Property, "cms", false},
      {{Kind::Crystal, Kind::Property}, "c", true},
  };
  for (const auto& c : cases) {
    molData record = MakeMolecule({{1, {}}});
    record.source.dataKind = c.record;
    EXPECT_EQ(Module(Sprintf("title\ni(%s)\n", c.letters))->Accepts(record), c.accepted) << c.letters;
  }
  const TemporaryFolder folder;
  const Path poscar =
      folder.Write("POSCAR", "Si\n1.0\n0 2.7 2.7\n2.7 0 2.7\n2.7 2.7 0\nSi\n2\nDirect\n0 0 0\n0.25 0.25 0.25\n");
  EXPECT_TRUE(Module("title\ni(c)\n")->Accepts(LoadFile(poscar, {}).front()->Current()));
}

TEST(GenericOutput, StepRangesAreClampedToTheRecord) {
  const molData record = MakeTrajectory();
  const std::pair<const char*, const char*> cases[] = {{"m(a)", "123"}, {"m(2-99999999)", "234"}, {"m(2)", "2"},
                                                       {"m(4-2)", "4"}, {"m(0-0)", "1"},          {"m(9)", "4"}};
  for (const auto& [range, steps] : cases) {
    std::string expected;
    for (const char step : std::string{steps}) expected += std::string{"0."} + step + "\n";
    // The cell grows by a tenth in each step.
    const std::string text = WriteGomFile(record, Module(std::string{"t\n"} + range + "\ns(skipped)\nc(z)\n").value());
    std::string found;
    for (const std::string_view length : SplitWords(text))
      found += Sprintf("%.1f\n", RequireDouble(length) / 6.003 - 1);
    EXPECT_EQ(found, expected) << range;
  }
}

TEST(GenericOutput, TheExampleModulesWriteFilesThatAseReads) {
  const TemporaryFolder folder;
  const auto write = [&](const char* name, const molData& record) {
    return folder.Write(name, WriteGomFile(record, LoadGomFile(SourcePath("examples") / name).value())).string();
  };
  RunPython(R"(
import ase.io, sys
assert ase.io.read(sys.argv[1], format='vasp').get_chemical_formula() == 'Cl4Na4'
steps = ase.io.read(sys.argv[2], ':', format='extxyz')
assert len(steps) == 4 and abs(steps[2].get_scaled_positions()[0, 2] - 0.15) < 1e-5
)",
            {write("poscar.gom", RockSalt()), write("extended_xyz.gom", MakeTrajectory())});
}

}  // namespace
}  // namespace osprey
