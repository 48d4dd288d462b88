#include <deque>

#include "base/process.h"
#include "base/text.h"
#include "export/cell_table.h"
#include "export/writers/gamess.h"
#include "export/writers/periodic_inputs.h"
#include "export/writers/poscar.h"
#include "geometry/measure.h"
#include "geometry/z_matrix.h"
#include "readers/open_text.h"

namespace osprey {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kReadPoscar = "def read(path): return ase.io.read(path, format='vasp')";

TEST(InputWriters, Poscar) {
  ExpectEveryCellSurvives(With(WritePoscar), kReadPoscar, 1e-6);
  ExpectEveryCellSurvives(With(WritePoscar, {.layout = {.selective = true, .direct = false}, .preserveOrder = true}),
                          kReadPoscar, 1e-6);
}

TEST(InputWriters, Espresso) {
  // ASE's reader of pw.x inputs is the judge; the cell card names its unit, which some readers require.
  ExpectEveryCellSurvives(With(WriteEspressoInput), R"(
def read(path):
    text = open(path).read()
    assert '\nCELL_PARAMETERS alat\n' in text
    atoms = ase.io.read(path, format='espresso-in')
    assert f'nat= {len(atoms)}, ntyp= {len(set(atoms.get_chemical_symbols()))}' in text
    return atoms
)",
                          1e-6);
}

// Our own reader of pw.x inputs takes back what the export writes: the cell and every atom of it.
TEST(InputWriters, EspressoIsReadBackByOurReader) {
  const molData monoclinic =
      MakeCrystal(CellRecord{CellConstants{6.1, 3.9, 5.2, 90, 104, 90}}, "C 1 2/m 1", {{12, {}}, {8, {0.31, 0, 0.22}}});
  for (const molData& crystal : {RockSalt(), monoclinic}) {
    const molData read = OpenText("espresso.in", Written(With(WriteEspressoInput), crystal));
    const CellConstants& k = read.cell->Constants();
    const CellConstants& expected = crystal.cell->Constants();
    EXPECT_NEAR(k.a, expected.a, 1e-6);
    EXPECT_NEAR(k.c, expected.c, 1e-6);
    EXPECT_NEAR(k.beta, expected.beta, 1e-6);
    // Every atom of the cell, each at one written place, modulo the lattice, and no more.
    const auto inCell = [](const molData& record, const AtomRecord& atom) {
      const Vector3 f = record.cell->ToFractional(atom.GetPosition(record.Frame()));
      return f.x < 1 - 1e-6 && f.y < 1 - 1e-6 && f.z < 1 - 1e-6 && f.x > -1e-6 && f.y > -1e-6 && f.z > -1e-6;
    };
    EXPECT_EQ(std::ranges::count_if(read.atoms, [&](const AtomRecord& a) { return inCell(read, a); }),
              std::ranges::count_if(crystal.atoms, [&](const AtomRecord& a) { return inCell(crystal, a); }));
    for (const AtomRecord& atom : crystal.atoms) {
      if (!inCell(crystal, atom)) continue;
      const Vector3 f = crystal.cell->ToFractional(atom.GetPosition(crystal.Frame()));
      const bool found = std::ranges::any_of(read.atoms, [&](const AtomRecord& other) {
        const Vector3 d = read.cell->ToFractional(other.GetPosition(read.Frame())) - f;
        return other.element == atom.element && read.cell->ToCartesian(d - Round(d)).Length() < 1e-6;
      });
      EXPECT_TRUE(found) << atom.element << " at " << f.x << " " << f.y << " " << f.z;
    }
  }
}

TEST(InputWriters, Siesta) {
  for (const bool direct : {true, false}) {
    ExpectEveryCellSurvives(With(WriteSiestaFdf, {.direct = direct}), R"(
def read(path):
    text = open(path).read()
    block = lambda name: [row.split() for row in text.split(f'%block {name}\n')[1].split('%endblock')[0].splitlines()]
    names = {row[0]: row[2] for row in block('Chemical_Species_label')}
    cell, rows = np.array(block('LatticeVectors'), float), block(' AtomicCoordinatesAndAtomicSpecies')
    places = np.array(rows)[:, :3].astype(float)
    fractional = 'AtomicCoordinatesFormat  Fractional' in text
    assert f'NumberOfAtoms {len(rows)}' in text
    return ase.Atoms([names[row[3]] for row in rows], places @ cell if fractional else places, cell=cell, pbc=True)
)",
                            1e-6);
  }
}

TEST(InputWriters, Conquest) {
  for (const bool direct : {true, false}) {
    ExpectEveryCellSurvives(With(WriteConquestCoords, {.direct = direct}),
                            Sprintf(R"(
def read(path):
    *rows, legend = [line.split() for line in open(path)]
    names = dict(pair.split('=') for pair in legend[3:])
    cell, places = np.array(rows[:3], float) * ase.units.Bohr, np.array(rows[4:])[:, :3].astype(float)
    assert int(rows[3][0]) == len(places)
    return ase.Atoms([names[row[3]] for row in rows[4:]], places @ cell if %d else places * ase.units.Bohr, cell=cell, pbc=True)
)",
                                    direct),
                            1e-6);
  }
}

TEST(InputWriters, Fplo) {
  ExpectEveryCellSurvives(WriteFploInput, R"python(
def read(path):
    text = open(path).read()
    numbers = lambda key: [float(x) for x in re.search(key + r'\[3\]=\{\n(.*)\}', text)[1].split(',')]
    group = gemmi.find_spacegroup_by_number(int(re.search(r'spacegroup\n=\{(\d+)', text)[1]))
    sites = [(name, *place.split(',')) for name, place in re.findall(r'\{"(\w+)",\{(.*)\}\}', text)]
    assert f'nsort={len(sites)};' in text
    return crystal(numbers('constants') + numbers('angles'), group.hm + (':2' if group.ext == '1' else ''), sites)
)python");
}

TEST(InputWriters, DlPolyGivesTheShapeAndTheTemperature) {
  ExpectEveryCellSurvives(With(WriteDlpolyConfig), "def read(path): return ase.io.read(path, format='dlp4')", 1e-6);
  const std::pair<CellConstants, std::string> keys[] = {
      {{4, 4, 4}, "0         1\n"}, {{4, 4, 5}, "0         2\n"}, {{4, 4, 4, 90, 90, 120}, "0         3\n"}};
  for (const auto& [constants, key] : keys) {
    const molData crystal = MakeCrystal(CellRecord{constants}, "P 1", {{11, {}}});
    EXPECT_THAT(Written(With(WriteDlpolyConfig, {.temperature = 0}), crystal), HasSubstr(key));
  }

  // With 4,000 atoms the temperature scatters by 1.3 %.
  const TemporaryFolder folder;
  const molData salt = MakeCrystal(CellRecord{CellConstants{4, 4, 4}}, "P 1",
                                   {{3, {0.2, 0.2, 0.2}}, {53, {0.7, 0.7, 0.7}}}, {.max = {20, 10, 10}});
  RunPython(R"(
import ase.io, ase.units, sys
atoms = ase.io.read(sys.argv[1], format='dlp4')
speeds = [[float(x) for x in line.split()] for line in open(sys.argv[1]).readlines()[7::3]]
atoms.set_velocities([[x / (1000 * ase.units.fs) for x in row] for row in speeds])
assert abs(atoms.get_temperature() / 300 - 1) < 0.08, atoms.get_temperature()
assert abs(atoms.get_momenta().sum(axis=0)).max() < 0.1
)",
            {folder.Write("CONFIG", Written(With(WriteDlpolyConfig), salt))});
}

TEST(InputWriters, VacuumLengthensItsOwnVectorAndMovesNoAtom) {
  const molData slab = MakeCrystal(CellRecord{CellConstants{3, 4, 5, 80, 100, 110}}, "P 1", {{6, {0.2, 0.4, 0.6}}});
  const Vacuum vacuum{.add = {false, true, false}, .length = {7, 10, 7}};
  const molData read = OpenText("POSCAR", Written(With(WritePoscar, {.vacuum = vacuum}), slab));
  EXPECT_THAT(read.cell->Vectors(), IsNearMatrix(BuildCellMatrix({3, 14, 5, 80, 100, 110}), 1e-8));
  EXPECT_THAT(read.atoms[0].GetPosition(0), IsNear(slab.atoms[0].GetPosition(0), 1e-8));

  // A negative vacuum counts as none: the cell keeps its length and every atom stays inside.
  const Vacuum negative{.add = {false, true, true}, .length = {0, -1, -4.5}};
  const molData same = OpenText("POSCAR", Written(With(WritePoscar, {.vacuum = negative}), slab));
  EXPECT_THAT(same.cell->Vectors(), IsNearMatrix(slab.cell->Vectors(), 1e-8));
  EXPECT_THAT(same.atoms[0].GetPosition(0), IsNear(slab.atoms[0].GetPosition(0), 1e-8));
}

TEST(InputWriters, SayWhatACalculationCannotHold) {
  molData alloy = MakeCrystal(CellRecord{CellConstants{4, 4, 4}}, "P 1", {{29, {0.1, 0.1, 0.1}}, {0, {0.5, 0.5, 0.5}}});
  alloy.atoms[0].occupancy = 0.5;
  alloy.AddAtom(79, alloy.atoms[0].GetPosition(0)).occupancy = 0.5;
  const CapturedMessages messages;
  EXPECT_THAT(Written(With(WritePoscar), alloy), HasSubstr("\n Cu\n 1\nDirect\n"));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("partly occupied"), HasSubstr("1 atoms share")));

  const molData molecule = MakeMolecule({{8, {}}});
  EXPECT_THAT([&] { Written(With(WritePoscar), molecule); }, FailsWith("Some essential Data are missing."));
  EXPECT_THAT([&] { Written(With(WriteAbinitInput), molecule); }, FailsWith("box definition"));
}

// The file is what the real ABINIT accepted (scripts/check_real_programs keeps it so): a centred cell is written whole,
// which needs chkprim 0.
TEST(InputWriters, AbinitWritesACentredCellAsTheProgramAcceptedIt) {
  const molData rockSalt =
      MakeCrystal(CellRecord{CellConstants{5.64, 5.64, 5.64}}, "F m -3 m", {{11, {}}, {17, {0.5, 0.5, 0.5}}});
  EXPECT_EQ(Written(With(WriteAbinitInput), rockSalt),
            ReadWholeFile(SourcePath("tests/fixtures/periodic/abinit/rock_salt_accepted.abi")));
}

TEST(InputWriters, NwchemIsAPoscarInTheStructuresOrder) {
  const molData crystal = MakeCrystal(CellRecord{CellConstants{4, 4, 4}}, "P 1",
                                      {{8, {0.1, 0.1, 0.1}}, {1, {0.3, 0.3, 0.3}}, {8, {0.6, 0.6, 0.6}}});
  EXPECT_THAT(Written(With(WriteNwchemPoscar, {.layout = {.decimals = 3}}), crystal),
              EndsWith("4.0000000000\n 1 1 1\nDirect\n0.100 0.100 0.100\n0.300 0.300 0.300\n0.600 0.600 0.600\n"));
}

// Hydrogen peroxide with a fluorine: no mirror plane, and a dihedral of each sign.
molData ChiralMolecule() {
  return MakeMolecule(
      {{8, {0.1, 0.2, 0.3}}, {7, {1.4, 0.5, 0.8}}, {1, {-0.4, 1.0, 0.5}}, {9, {2.1, -0.6, 0.5}}, {1, {1.4, 0.6, 1.8}}});
}

void ExpectSameShape(const molData& read, const molData& written) {
  ASSERT_EQ(read.atoms.size(), written.atoms.size());
  const auto at = [](const molData& record, int i) { return record.atoms[i].GetPosition(record.Frame()); };
  for (int i = 0; i < read.atoms.size(); ++i) {
    EXPECT_EQ(read.atoms[i].element, written.atoms[i].element);
    for (int j = 0; j < i; ++j)
      EXPECT_NEAR(at(read, i).DistanceTo(at(read, j)), at(written, i).DistanceTo(at(written, j)), 1e-3);
  }
  const auto twist = [&](const molData& r) { return DihedralDegrees(at(r, 0), at(r, 1), at(r, 2), at(r, 3)); };
  if (read.atoms.size() > 3) {
    EXPECT_NEAR(twist(read), twist(written), 0.05);
  }
}

TEST(ZMatrixInputs, FollowTheAtomsAndKeepFixedValues) {
  molData molecule = ChiralMolecule();
  molecule.zMatrices = {CartesianToZMatrix(molecule)};
  molecule.zMatrices[0][2].angle.isStatic = true;
  molecule.atoms[3].SetPosition(0, {2.2, -0.5, 0.3});
  for (AtomRecord& atom : molecule.atoms) atom.number += 10;

  const std::string gaussian = Written(With(WriteGaussianInput), molecule);
  const std::string gamess = Written(With(WriteGamessInput, DefaultGamessOptions(molecule)), molecule);
  const std::string siesta = Written(With(WriteSiestaFdf, {.useZMatrix = true}), molecule);
  EXPECT_THAT(gaussian, AllOf(HasSubstr("\nConstants:\nWCA3= "), EndsWith("\n\n")));
  EXPECT_THAT(gamess, AllOf(HasSubstr("COORD=ZMT"), HasSubstr("\nWCA3= "), Not(HasSubstr("\n\nWCA3"))));
  EXPECT_THAT(siesta, AllOf(HasSubstr(" 90.0 1 0 0\n"), HasSubstr("\nconstants\nWCA3 ")));
  ExpectSameShape(OpenText("a.com", gaussian), molecule);
  ExpectSameShape(OpenText("a.inp", gamess), molecule);
  ExpectSameShape(OpenText("a.fdf", siesta), molecule);

  // In a cell the molecule must also stay where it is.
  molecule.cell = CellRecord{CellConstants{9, 10, 11, 90, 100, 90}};
  const molData boxed = OpenText("a.fdf", Written(With(WriteSiestaFdf, {.useZMatrix = true}), molecule));
  ASSERT_TRUE(boxed.CurrentZMatrix());
  for (int i = 0; i < 5; ++i)
    EXPECT_THAT(boxed.atoms[i].GetPosition(0), IsNear(molecule.atoms[i].GetPosition(0), 1e-3));

  // An atom that the Z-matrix lacks must not get lost.
  molecule.AddAtom(17, {4, 4, 4});
  EXPECT_THAT(Written(With(WriteGamessInput, {.useZMatrix = true}), molecule),
              AllOf(HasSubstr("\nCl 17 4.0"), Not(HasSubstr("ZMT"))));
}

TEST(GaussianInput, IsReadByAse) {
  const TemporaryFolder folder;
  const molData carbonDioxide = MakeMolecule({{8, {0, 0, -1.16}}, {6, {}}, {8, {0, 0, 1.16}}, {0, {1, 0, 0}}});
  RunPython(R"(
import ase.io, sys
chiral, straight = (ase.io.read(path, format='gaussian-in') for path in sys.argv[1:])
given = ase.Atoms('ONHF', [(0.1, 0.2, 0.3), (1.4, 0.5, 0.8), (-0.4, 1.0, 0.5), (2.1, -0.6, 0.5)])
assert abs(chiral.get_dihedral(2, 0, 1, 3) - given.get_dihedral(2, 0, 1, 3)) < 1e-3
assert str(straight.symbols) == 'OCO' and abs(straight.positions[2, 2] - 1.16) < 1e-6
)",
            {folder.Write("a.com", Written(With(WriteGaussianInput), ChiralMolecule())),
             folder.Write("b.com", Written(With(WriteGaussianInput), carbonDioxide))});
}

TEST(GaussianInput, ComposesTheRoute) {
  const GaussianOptions options{.checkpoint = "",
                                .processors = "4",
                                .verbose = true,
                                .unrestricted = true,
                                .method = "B3LYP",
                                .basis = "6-31G",
                                .extra = {.heavyPolarisation = true, .hydrogenDiffuse = true},
                                .runType = "Opt",
                                .population = "NBO",
                                .forceConstants = "CalcFC",
                                .transitionState = true,
                                .noVarAcc = true,
                                .tightScf = true,
                                .title = "",
                                .charge = "-1"};
  EXPECT_EQ(Written(With(WriteGaussianInput, options), MakeMolecule({{9, {}}})),
            "%mem=2MW\n%nproc=4\n#P UB3LYP/6-31++G* Opt(TS,CalcFC) POP=NBO SCF=(NoVarAcc,Tight) \n\nNo title\n\n-1 "
            "1\nF1\n\n");
}

TEST(GamessInput, KeepsTheSettingsOfItsFileAndIsReadByOpenBabel) {
  const GamessOptions options{.unrestricted = true,
                              .runType = "Optimize",
                              .basis = "6-311G",
                              .extra = {.heavyDiffuse = true},
                              .exchange = kGamessExchange[3],
                              .correlation = kGamessCorrelation[2],
                              .title = "hydroxide",
                              .charge = "-1"};
  const std::string text =
      Written(With(WriteGamessInput, options), MakeMolecule({{8, {}}, {1, {0, 0, 0.97}}, {0, {1, 1, 1}}}));
  EXPECT_THAT(text, AllOf(HasSubstr("hydroxide\nC1\nO 8 "), HasSubstr("DFTTYP=B3LYP"), Not(HasSubstr("\n$"))));
  const molData read = OpenText("a.inp", text);
  EXPECT_EQ(Written(With(WriteGamessInput, DefaultGamessOptions(read)), read), text);

  const TemporaryFolder folder;
  const std::string xyz = RunProcess({{"obabel", "-igamin", folder.Write("a.inp", text), "-oxyz"}}).output;
  EXPECT_THAT(xyz, AllOf(testing::StartsWith("2\n"), HasSubstr("0.97000")));
  for (const auto& [typed, written] : {std::pair{"C2v", "CNv 2"}, {"D10h", "DNh 10"}, {"Td", "Td"}})
    EXPECT_THAT(Written(With(WriteGamessInput, {.symmetry = typed}), read), HasSubstr(Sprintf("\n%s\n\nO", written)));
}

ExportAtoms AtomsAlongA(std::deque<AtomRecord>& owner, const std::vector<std::pair<int, double>>& sites) {
  ExportAtoms atoms;
  for (const auto& [element, x] : sites) atoms.push_back({&owner.emplace_back(element), {}, {x, 0, 0}});
  return atoms;
}

TEST(Synchronisation, PairsEachAtomOnce) {
  std::deque<AtomRecord> owner;
  const auto ordered = [&](const std::vector<std::pair<int, double>>& own, double tolerance) {
    std::vector<double> places;
    const ExportAtoms partner = AtomsAlongA(owner, {{8, 0.0}, {8, 0.04}, {1, 0.3}, {1, 0.5}});
    for (const ExportAtom& atom : InOrderOf(partner, AtomsAlongA(owner, own), tolerance))
      places.push_back(atom.fractional.x);
    return places;
  };
  // The last atom moves; one oxygen lies across the face, and both are within the tolerance of each other.
  EXPECT_THAT(ordered({{1, 0.8}, {8, 0.03}, {1, 0.3}, {8, 0.99}}, 0.1), ElementsAre(0.99, 0.03, 0.3, 0.8));
  // All have relaxed by more than the tolerance.
  EXPECT_THAT(ordered({{1, 0.52}, {8, 0.05}, {1, 0.15}, {8, 0.01}}, 0.001), ElementsAre(0.01, 0.05, 0.15, 0.52));
  EXPECT_THAT([&] { ordered({{8, 0}, {8, 0.04}, {1, 0.3}, {1, 0.5}}, 0.001); }, FailsWith("Could not identify"));
  EXPECT_THAT(
      [&] {
        ordered({{8, 0}, {8, 0.04}, {8, 0.3}, {8, 0.5}}, 0.001);
      },
      FailsWith("file:\nnb. 3 (H) at 0.300000 / 0.000000 / 0.000000\nnb. 4 (H)"));
}

// The written cell repeats along every axis, so with a "PBC" box unticked the atoms on the far faces, which the filter
// keeps, are the near ones again; only vacuum along that axis parts them.
TEST(InputWriters, AnUntickedAxisWritesNoAtomTwice) {
  const molData corners = MakeCrystal(CellRecord{CellConstants{4, 4, 4}}, "P 1", {{14, {}}, {8, {0.5, 0.5, 0.5}}});
  ASSERT_EQ(corners.atoms.size(), 9);
  StartOptions open;
  open.images.periodic = {false, false, false};
  const Vacuum alongZ{.add = {false, false, true}, .length = {0, 0, 6}};
  const struct {
    TestWriter writer;
    const char* format;
    int silicon;
  } cases[] = {
      {With(WritePoscar, {.start = open}), "vasp", 1},
      {With(WritePoscar, {.start = open, .preserveOrder = true}), "vasp", 1},
      {With(WritePoscar, {.start = open, .vacuum = alongZ}), "vasp", 2},
      {With(WriteDlpolyConfig, {.start = open, .temperature = 0}), "dlp4", 1},
  };
  const TemporaryFolder folder;
  for (const auto& [writer, format, silicon] : cases) {
    const CapturedMessages messages;
    RunPython(Sprintf(R"(
import ase.io, sys
atoms = ase.io.read(sys.argv[1], format='%s')
assert list(atoms.symbols).count('Si') == %d and list(atoms.symbols).count('O') == 1, atoms.symbols
distances = atoms.get_all_distances(mic=True)
assert min(distances[i][j] for i in range(len(atoms)) for j in range(i)) > 1.9, distances
assert abs(atoms.positions[atoms.numbers == 14][:, :2]).max() < 1e-6, atoms.positions
)",
                      format, silicon),
              {folder.Write("written", Written(writer, corners))});
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("are left out")));
  }

  // An oxygen on the far face of a silicon's place is that place again in every written cell.
  molData clash = MakeCrystal(CellRecord{CellConstants{4, 4, 4}}, "P 1", {{14, {0, 0.5, 0.5}}, {8, {0.5, 0.5, 0.5}}});
  clash.AddAtom(8, clash.cell->ToCartesian({1, 0.5, 0.5}));
  const CapturedMessages messages;
  EXPECT_THAT(Written(With(WriteEspressoInput), clash), HasSubstr(" nat= 2, ntyp= 2\n"));
  EXPECT_THAT(messages.texts, Contains(HasSubstr("Found two different Atoms")));
  EXPECT_THAT(Written(With(WriteAbinitInput), clash), HasSubstr("\ntypat 1 2\nnatom 2\n"));
}
}  // namespace
}  // namespace osprey
