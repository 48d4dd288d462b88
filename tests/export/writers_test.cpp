#include "base/text.h"
#include "base/tokens.h"
#include "export/cell_table.h"
#include "export/writers/atom_lists.h"
#include "export/writers/cif.h"
#include "export/writers/cinema4d.h"
#include "export/writers/corvid.h"
#include "export/writers/cpmd.h"
#include "export/writers/crystal06.h"
#include "export/writers/crystal_drawing.h"
#include "export/writers/lmto.h"
#include "export/writers/wien2k.h"
#include "geometry/crystal.h"
#include "loader/load_file.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::Not;

molData Formyl() {
  return MakeMolecule({{6, {}}, {0, {5, 5, 5}}, {1, {-1, 0, 0.5}}, {8, {1.2, 0, 0}}, {8, {1.201, 0, 0}}});
}

molData Magnesium() {
  return MakeCrystal(CellRecord{CellConstants{3.2, 3.2, 5.2, 90, 90, 120}}, "194", {{12, {0.3333, 0.6667, 0.25}}});
}

molData Reopened(const std::string& name, const std::string& text) {
  const TemporaryFolder folder;
  return LoadFile(folder.Write(name, text), {}).front()->Current();
}

TEST(EveryCell, Cif) {
  const std::string reader = R"(
def read(path):
    atoms = ase.io.read(path, format='cif')
    assert len(gemmi.read_small_structure(path).get_all_unit_cell_sites()) == len(atoms), path
    return atoms
)";
  ExpectEveryCellSurvives(With(WriteCifFile), reader);
  ExpectEveryCellSurvives(With(WriteCifFile, {.setP1 = true}), reader);
}

TEST(EveryCell, Wien2k) {
  ExpectEveryCellSurvives(WriteWien2kStruct, "def read(path): return ase.io.read(path, format='struct')");
}

TEST(EveryCell, Vkl) {
  ExpectEveryCellSurvives(WriteVklFile, R"(
def read(path):
    rows = [line.split() for line in open(path) if line[0] != '#']
    atoms, cell = rows[1:-3], np.array([row[1:] for row in rows[-3:]], float)
    assert int(rows[0][0]) == len(atoms)
    return ase.Atoms([row[1] for row in atoms], np.array([row[2:] for row in atoms], float), cell=cell, pbc=True)
)",
                          5e-3);
}

TEST(EveryCell, Cpmd) {
  ExpectEveryCellSurvives(With(WriteCpmdInput, {.angstrom = false}), R"(
def read(path):
    head, *blocks = open(path).read().split('&ATOMS')
    a, b, c, *cosines = map(float, head.split()[1:])
    symbols, positions = [], []
    for block in blocks:
        symbol, count, *numbers = block.split()
        symbols += [symbol[1:]] * int(count)
        positions += map(float, numbers)
    cell = [*np.array([a, a * b, a * c]) * ase.units.Bohr, *np.degrees(np.arccos(cosines))]
    return ase.Atoms(symbols, np.reshape(positions, (-1, 3)) * ase.units.Bohr, cell=cell, pbc=True)
)");
}

TEST(EveryCell, SchakalAndCrystalMaker) {
  const std::string reader = R"(
def read(path):
    rows = [line.split() for line in open(path)]
    cell = [float(x) for x in rows[1][1:]]
    symbol = next(row[1] for row in rows if row[0] in ('SP', 'SPGR')).replace('_', '')
    if gemmi.SpaceGroup(symbol).ext == '1': symbol += ':2'
    if symbol[0] == 'R' and cell[5] != 120: symbol += ':R'
    return crystal(cell, symbol, [row[1:] for row in rows[2:] if len(row) == 5])
)";
  ExpectEveryCellSurvives(WriteSchakalFile, reader, 0.02);
  ExpectEveryCellSurvives(WriteCrystalMakerFile, reader, 2e-3);
}

// The six constants from the free ones.
constexpr const char* kFreeConstants = R"(
def constants(number, free, rhombohedral=False):
    if rhombohedral: return [free[0]] * 3 + [free[1]] * 3
    if number <= 2: return free
    if number <= 15: return [*free[:3], 90, free[3], 90]
    if number <= 74: return [*free, 90, 90, 90]
    return [free[0], free[0], free[-1], 90, 90, 120 if 143 <= number <= 194 else 90]
)";

TEST(EveryCell, Crystal06) {
  ExpectEveryCellSurvives(With(WriteCrystalInput), std::string{kFreeConstants} + R"(
def read(path):
    rows = [line.split() for line in open(path)]
    (_, rhombohedral, first_origin), number = map(int, rows[2]), int(rows[3][0])
    group = gemmi.SpaceGroup(number)
    suffix = ':R' if rhombohedral else ':2' if group.ext == '1' and not first_origin else ''
    sites = [(int(row[0]), *row[1:]) for row in rows[6:6 + int(rows[5][0])]]
    return crystal(constants(number, [float(x) for x in rows[4]], rhombohedral), group.hm + suffix, sites)
)");
}

TEST(EveryCell, Lmto) {
  ExpectEveryCellSurvives(WriteLmtoInit, std::string{kFreeConstants} + R"(
def read(path):
    head, *atoms = open(path).read().split('ATOM=')
    symbol, origin, _, *free = re.findall(r'=(\S+)', head)
    group = gemmi.SpaceGroup(symbol.replace('_', ''))
    sites = [re.search(r'([A-Za-z]+)\d.*X= *(\S+) +(\S+) +(\S+)', atom).groups() for atom in atoms]
    return crystal(constants(group.number, [float(x) for x in free]), group.hm + (':2' if origin == '2' else ''), sites)
)");
}

TEST(Writers, ThoseThatNeedACellRefuseAMolecule) {
  for (const TestWriter& writer :
       std::vector<TestWriter>{WriteVklFile, WriteSchakalFile, WriteCrystalMakerFile, WriteWien2kStruct, WriteLmtoInit,
                               With(WriteCifFile), With(WriteCrystalInput)}) {
    EXPECT_THAT([&] { Written(writer, Formyl()); }, FailsWith("No crystallographic data found!"));
  }
}

TEST(Writers, AtomListsRunBackwardsWithoutGhostsAndTwins) {
  molData record = Formyl();
  record.source.title = "100%s";
  EXPECT_EQ(Written(With(WriteXyzFile), record),
            "O   1.200   0.000   0.000 4\nH  -1.000   0.000   0.500 3\nC   0.000   0.000   0.000 1\n");
  const std::string header = " 3 \nFile 100%s (wxOsprey)\n";
  EXPECT_EQ(Written(WriteXmolFile, record),
            header + "O     1.200   0.000   0.000\nH    -1.000   0.000   0.500\nC     0.000   0.000   0.000\n");
  EXPECT_EQ(Written(WriteGprFile, record),
            header + "O1    1.200   0.000   0.000\nH2   -1.000   0.000   0.500\nC4    0.000   0.000   0.000\n");
  EXPECT_THAT(Written(WriteAdfInput, record), HasSubstr("(wxOsprey)\n\nATOMS\nC    0.000   0.000   0.000\nH   -1.000"));

  const molData cml = Reopened("a.cml", Written(WriteCmlFile, record));
  ASSERT_EQ(cml.atoms.size(), 3);
  EXPECT_THAT(cml.atoms[1].GetPosition(0), IsNear({-1, 0, 0.5}));
}

TEST(Writers, XyzFollowsTheViewAndThePlacesOfAllRecords) {
  OspreyMolecule document{MakeMolecule({{6, {1, 0, 0}}})};
  molData& second = document.AddRecord(MakeMolecule({{8, {1, 0, 0}}}));
  second.view.positionShift = {0, 0, 3};
  second.view.rotation = {0, 0, 1, 0};  // half a turn about z
  document.originShift = {10, 0, 0};
  const PreferenceSet preferences;
  EXPECT_EQ(WriteXyzFile({document, preferences}, {}), "O  11.000   0.000   3.000 1\nC  11.000   0.000   0.000 1\n");
  EXPECT_EQ(WriteXyzFile({document, preferences}, {true}),
            "O  -1.000   0.000   3.000 1\nC  -1.000   0.000   0.000 1\n");
}

// Other programs take the elements of both files from what is written: the symbol of an XMol row, and columns 77-78
// of a PDB line, where a name such as "Hg10" leaves no room to tell the element.
TEST(Writers, XmolAndPdbElementsAreReadByOthers) {
  std::vector<TestSite> atoms;
  for (int i = 0; i < 12; ++i) atoms.push_back({i % 3 == 0 ? 80 : i % 3 == 1 ? 17 : 13, {2.5 * i, 0, 0}});
  atoms.push_back({1, {0, 3, 0}});
  molData record = MakeMolecule(atoms);
  const TemporaryFolder folder;
  RunPython(
      R"(
import ase.io, gemmi, sys
expected = ['H'] + ['Al', 'Cl', 'Hg'] * 4
xmol = ase.io.read(sys.argv[1], format='xyz')
assert xmol.get_chemical_symbols() == expected, xmol.get_chemical_symbols()
assert abs(xmol.positions[1][0] - 27.5) < 1e-9, xmol.positions[1]
pdb = [site.atom.element.name for site in gemmi.read_pdb(sys.argv[2])[0].all()]
assert pdb == expected, pdb
)",
      {folder.Write("a.xmol", Written(WriteXmolFile, record)), folder.Write("a.pdb", Written(WritePdbFile, record))});
  for (const molData& read :
       {Reopened("b.xyz", Written(WriteXmolFile, record)), Reopened("b.pdb", Written(WritePdbFile, record))}) {
    ASSERT_EQ(read.atoms.size(), 13);
    EXPECT_EQ(read.atoms[0].element, 1);
    EXPECT_EQ(read.atoms[3].element, 80);
    EXPECT_EQ(read.atoms[1].element, 13);
  }
}

TEST(Writers, PdbKeepsItsColumns) {
  std::vector<TestSite> atoms;
  for (int i = 0; i < 1200; ++i) atoms.push_back({26, {-101.0 - i % 40 * 3, i / 40 * -4.0, 0}});
  for (const int element : {6, 1, 20, 16}) atoms.push_back({element, {0, 0, 3.0 * element}});
  molData record = MakeMolecule(atoms);
  record.atoms[1203].SetCharge(0, -12.5);
  const TemporaryFolder folder;
  RunPython(R"(
import gemmi, sys
structure = gemmi.read_pdb(sys.argv[1])
atoms = [site.atom for site in structure[0].all()]
assert [atom.element.name for atom in atoms] == ['S', 'Ca', 'H', 'C'] + ['Fe'] * 1200, atoms[:6]
assert atoms[0].occ == -12.5 and atoms[4].pos.tolist() == [-218, -116, 0], (atoms[0].occ, atoms[4].pos)
)",
            {folder.Write("a.pdb", Written(WritePdbFile, record))});
  EXPECT_THAT([] { Written(WritePdbFile, MakeMolecule({{6, {-1000, 0, 0}}})); }, FailsWith("only coordinates from"));
}

TEST(Cif, KeepsOccupanciesAndTensorsOfAnObliqueCell) {
  molData record =
      MakeCrystal(CellRecord{CellConstants{5, 6, 7, 90, 110}}, "P21/c", {{1, {0.1, 0.2, 0.3}}, {26, {}}, {28, {}}});
  std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  const Matrix3 tensor{{0.03, 0.004, 0.005}, {0.004, 0.02, -0.006}, {0.005, -0.006, 0.01}};
  sites[1].occupancy = 0.75;
  sites[2].occupancy = 0.25;
  sites[1].MutableExtras().tensors = {Matrix3::Identity() * 0.02, tensor};
  record.tensorTemperatures = {100, 300};
  RebuildCrystal(record);

  const std::string text = Written(With(WriteCifFile, {.tensors = CifOptions::Tensors::All}), record);
  EXPECT_THAT(text, HasSubstr("'H4 Fe1.5 Ni0.5 '"));
  // An isotropic U has U13 = U cos(beta*).
  EXPECT_THAT(
      text,
      HasSubstr(
          "U_Iso: 100.000000\nFe2 0.020000 0.020000 0.020000 0.000000 0.006840 0.000000\n#end of data_wxOsprey_1"));

  for (const bool setP1 : {false, true}) {
    const molData read =
        Reopened("a.cif", Written(With(WriteCifFile, {.setP1 = setP1, .tensors = CifOptions::Tensors::Last}), record));
    const AtomRecord& iron = read.CurrentStep().baseAtoms.at(1);
    EXPECT_EQ(iron.occupancy, 0.75);
    EXPECT_THAT(iron.Extras().tensors, testing::ElementsAre(IsNearMatrix(tensor, 1e-5)));
    EXPECT_EQ(read.atoms.size(), record.atoms.size());
  }
  EXPECT_THAT(Written(With(WriteCifFile, {.tensors = CifOptions::Tensors::OfStep}), RockSalt()),
              Not(HasSubstr("aniso")));
}

TEST(Cif, EachStepIsABlockWithItsOwnCell) {
  const TemporaryFolder folder;
  RunPython(R"(
import ase.io, sys
steps = ase.io.read(sys.argv[1], ':')
assert [round(atoms.get_scaled_positions()[0, 2], 6) for atoms in steps] == [0.05, 0.1, 0.15, 0.2]
assert [round(atoms.cell.lengths()[2] / 6.003, 2) for atoms in steps] == [1.1, 1.2, 1.3, 1.4]
)",
            {folder.Write("a.cif", Written(With(WriteCifFile, {.steps = CifOptions::Steps::All}), MakeTrajectory()))});
}

TEST(Writers, RoundedSitesLandOnTheirSpecialPosition) {
  EXPECT_EQ(Written(WriteLmtoInit, Magnesium()),
            "SPCGRP=P6_3/mmc IORIGIN=1 ATUNITS=F A=3.2000 C=5.2000\n"
            "ATOM=Mg1   Z=12  X=  0.3333333333   0.6666666667   0.2500000000 (1.00)\n");
  EXPECT_THAT(Written(WriteWien2kStruct, Magnesium()),
              HasSubstr("ATOM=  1: X=0.33333333 Y=0.66666667 Z=0.25000000\n          MULT= 2          ISPLIT= 8\n"
                        "       1: X=0.66666667 Y=0.33333333 Z=0.75000000\nMg         NPT=  781"));
  EXPECT_THAT(Written(WriteWien2kStruct, Magnesium()), HasSubstr("\nH   LATTICE,NONEQUIV. ATOMS  1194_P63/mmc\n"));
}

// One message for an R lattice, and it says what the text holds: positions on rhombohedral axes, whichever axes
// the cell has.
TEST(Writers, Wien2kSaysOnceThatAnRLatticeIsWrittenOnRhombohedralAxes) {
  for (const char* group : {"166", "R-3m:R"}) {
    const bool rhombohedral = std::string_view{group}.ends_with(":R");
    const molData bismuth =
        MakeCrystal(CellRecord{rhombohedral ? CellConstants{4.746, 4.746, 4.746, 57.23, 57.23, 57.23}
                                            : CellConstants{4.546, 4.546, 11.862, 90, 90, 120}},
                    group, {{83, rhombohedral ? Vector3{0.2339, 0.2339, 0.2339} : Vector3{0, 0, 0.2339}}});
    const CapturedMessages messages;
    EXPECT_THAT(Written(WriteWien2kStruct, bismuth), HasSubstr("ATOM=  1: X=0.23390000 Y=0.23390000 Z=0.23390000\n"));
    ASSERT_EQ(messages.texts.size(), 1U) << group;
    EXPECT_THAT(messages.texts[0], HasSubstr("positions on rhombohedral axes"));
    EXPECT_THAT(messages.texts[0], Not(HasSubstr("convert to rhom")));
  }
}

TEST(Writers, LmtoBreaksALongHeader) {
  const molData record = MakeCrystal(CellRecord{CellConstants{5, 6, 7, 90, 95}}, "14", {{14, {}}});
  EXPECT_THAT(Written(WriteLmtoInit, record),
              HasSubstr("P2_1/c IORIGIN=1 ATUNITS=F A=5.0000 B=6.0000 C=7.0000\nBETA=95.00\n"));
}

TEST(Writers, Crystal06EndsOnlyTheDftBlock) {
  const std::pair<Crystal06Options, const char*> cases[] = {
      {{.exchange = "PBE"}, "POB-DZVP\nRHF\nTOLINTEG"},
      {{.method = "DFT", .exchange = "LDA", .standalone = "SVWN"}, "DFT\nEXCHANGE\nLDA\nEND\nTOLINTEG"},
      {{.method = "DFT", .standalone = "SVWN", .hybrid = "B3LYP"}, "DFT\nSVWN\nB3LYP\nEND\nTOLINTEG"}};
  for (const auto& [options, expected] : cases) {
    EXPECT_THAT(Written(With(WriteCrystalInput, options), Magnesium()), HasSubstr(expected));
  }
}

TEST(Writers, CpmdListsAMoleculeBySpeciesFromTheTop) {
  const molData water = MakeMolecule({{1, {0, 0, -1}}, {8, {}}, {1, {0, 0, 1}}});
  EXPECT_EQ(Written(With(WriteCpmdInput, {{.randomDisplacement = 0.0005, .fixedDisplacement = {1, 0, 0}}}), water),
            "\n&ATOMS\n*H\n 2\n1.0000 0.0000 1.0000\n1.0000 0.0000 -1.0000\n\n&ATOMS\n*O\n 1\n1.0000 0.0000 0.0000\n");
}

TEST(Writers, CorvidDisplacesBothLinesOfAnAtomAlike) {
  const CorvidOptions atRest{{.fixedDisplacement = {1, 1, 1}}, 0};
  EXPECT_EQ(Written(With(WriteCorvidSysFile, atRest), MakeMolecule({{14, {1.5, 0, 2}}})),
            "0 1 0 molecule Av.Displ: 0.000  Start Temp = 0.00 (wxOsprey)\n"
            "Si   2.500   1.000   3.000   0.000   0.000   0.000 0.0 0.0 0.0  28.090\n"
            "      2.500   1.000   3.000   0.000   0.000   0.000 0.0 0.0 0.0 \n");

  const std::string shaken = Written(With(WriteCorvidSysFile, {{.randomDisplacement = -0.5}}), RockSalt());
  const std::vector<std::string_view> lines = Split(Trim(shaken), '\n');
  ASSERT_EQ(lines.size(), 1 + 2 * 8);
  double largest = 0;
  for (std::size_t i = 2; i < lines.size(); i += 2) {
    const Vector3 position = Tokens{lines[i]}.NextVector();
    const Vector3 offset = position - Round(position / 2.82) * 2.82;
    largest = std::max({largest, std::abs(offset.x), std::abs(offset.y), std::abs(offset.z)});
  }
  EXPECT_THAT(largest, testing::DoubleNear(0.3, 0.201));
}

// Heavy atoms move slower, and the whole does not drift.
TEST(Writers, CorvidVelocitiesGiveTheTemperature) {
  const TemporaryFolder folder;
  const molData salt = MakeCrystal(CellRecord{CellConstants{4, 4, 4}}, "P 1",
                                   {{3, {0.2, 0.2, 0.2}}, {53, {0.7, 0.7, 0.7}}}, {.max = {20, 10, 10}});
  RunPython(R"(
import ase, ase.units, numpy as np, sys
rows = [line.split() for line in open(sys.argv[1]).readlines()[1::2]]
atoms = ase.Atoms([row[0] for row in rows], [[float(x) for x in row[1:4]] for row in rows], masses=[float(row[10]) for row in rows])
atoms.set_velocities([[float(x) / (1000 * ase.units.fs) for x in row[4:7]] for row in rows])
assert len(atoms) == 4000
assert abs(atoms.get_temperature() / 300 - 1) < 0.08, atoms.get_temperature()
assert abs(atoms.get_momenta().sum(axis=0)).max() < 0.1
speed = lambda symbol: np.linalg.norm(atoms.get_velocities()[atoms.symbols == symbol], axis=1).mean()
assert 3 < speed('Li') / speed('I') < 5
)",
            {folder.Write("start.sys", Written(With(WriteCorvidSysFile, {}), salt))});
}

TEST(Writers, TheCinema4dFileIsWhole) {
  const TemporaryFolder folder;
  WriteCinema4dFile(folder.path());
  const std::string bytes = ReadWholeFile(folder / "kern.c4d");
  EXPECT_EQ(bytes.size(), 144);
  EXPECT_EQ(bytes.substr(88, 4), "UMG4");
}

}  // namespace
}  // namespace osprey
