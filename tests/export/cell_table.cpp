#include "export/cell_table.h"

#include "base/text.h"
#include "geometry/bonds.h"
#include "geometry/crystal.h"
#include "geometry/outline.h"
#include "geometry/steps.h"
#include "loader/load_file.h"

namespace osprey {
namespace {

constexpr const char* kHelpers = R"(
import collections, itertools, re, sys
import ase, ase.io, gemmi, numpy as np

def crystal(cell, group, sites):
    cell = ase.cell.Cell.new(cell)
    symbols, places = [], []
    for element, *site in sites:
        orbit = []
        for operation in gemmi.SpaceGroup(group).operations():
            image = np.array(operation.apply_to_xyz([float(x) for x in site]))
            if all(np.abs((image - other + 0.5) % 1 - 0.5).max() > 0.003 for other in orbit):
                orbit.append(image)
        symbols += [element] * len(orbit)
        places += orbit
    return ase.Atoms(symbols, scaled_positions=places, cell=cell, pbc=True)

def offsets(atoms, index):
    cells = np.array(list(itertools.product(range(-2, 3), repeat=3)))
    fractions = atoms.get_scaled_positions()
    return (fractions[:, None] - fractions[index] + cells) @ atoms.cell[:]

def nearest_distances(atoms, index):
    return np.sort(np.linalg.norm(offsets(atoms, index), axis=2).ravel())[1:13]

def handedness(atoms):
    bonds = [min(row, key=np.linalg.norm) for row in offsets(atoms, np.argmin(atoms.numbers))]
    return np.sign(np.linalg.det([bonds[i] for i in np.argsort(atoms.numbers)[1:]]))

def compare(name, got, want, tolerance):
    share = lambda atoms: {s: round(n / len(atoms), 9) for s, n in collections.Counter(atoms.symbols).items()}
    assert share(got) == share(want), (name, got, want)
    assert abs(got.get_volume() / len(got) / (want.get_volume() / len(want)) - 1) < tolerance, (name, got.cell)
    for i, atom in enumerate(got):
        distances = nearest_distances(got, i)
        assert any(np.abs(distances - nearest_distances(want, j)).max() < tolerance
                   for j in np.flatnonzero(want.numbers == atom.number)), (name, atom, distances)
    if len(set(want.numbers)) == len(want) == 4:
        assert handedness(got) == handedness(want), (name, 'mirrored')
)";

struct CellCase {
  std::string name;
  CellRecord cell;
  std::string group;
  std::vector<TestSite> sites;
  CellRange range;
  std::optional<molData> record;  // where it is not simply that crystal

  std::string InPython() const {
    std::string vectors, atoms;
    for (const Vector3& v : cell.Vectors().rows) vectors += Sprintf("[%.12f, %.12f, %.12f], ", v.x, v.y, v.z);
    for (const auto& [element, p] : sites) atoms += Sprintf("(%d, %.12f, %.12f, %.12f), ", element, p.x, p.y, p.z);
    return Sprintf("crystal([%s], '%s', [%s])", vectors, group, atoms);
  }
};

CellRecord Cell(double a, double b, double c, double alpha = 90, double beta = 90, double gamma = 90) {
  return CellRecord{CellConstants{a, b, c, alpha, beta, gamma}};
}

Matrix3 TrajectoryLattice(int step) { return Matrix3{{4, 0.5, 0}, {0, 5, 0.3}, {0.2, 0, 6}} * (1 + 0.1 * step); }
std::vector<TestSite> TrajectorySites(int step) { return {{3, {0.1, 0.2, 0.05 * step}}, {9, {1.3, -0.4, 0.5}}}; }

molData BccIronWithVacancy() {
  molData record = MakeCrystal(Cell(2.87, 2.87, 2.87), "I m -3 m", {{26, {}}}, {.max = {2, 1, 1}});
  const Vector3 vacancy = record.cell->ToCartesian({1.5, 0.5, 0.5});
  record.RemoveAtoms([&](const AtomRecord& atom) { return atom.GetPosition(0).DistanceTo(vacancy) < 0.01; });
  return record;
}

std::vector<CellCase> CellTable() {
  const CellRecord magnesium = Cell(3.21, 3.21, 5.21, 90, 90, 120), silicon = Cell(5.43, 5.43, 5.43);
  const CellRecord primitiveSilicon{Matrix3{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}} * 2.715};
  const CellRecord leftHanded{Matrix3{{0.3, 5, 0}, {6, 0.2, 0.4}, {0.5, 1, 7}}};
  const std::vector<TestSite> hcp{{12, {1.0 / 3, 2.0 / 3, 0.25}}}, diamond{{14, {}}, {14, {0.25, 0.25, 0.25}}};
  const std::vector<TestSite> chiral{
      {6, {0.9995, 0.3, 0.3}}, {7, {0.25, 0.3, 0.3}}, {8, {0.02, 0.55, 0.3}}, {9, {0, 0.3, 0.52}}};
  const std::vector<TestSite> general{{16, {0.11, 0.17, 0.31}}, {30, {}}};
  molData symbolOnly = MakeCrystal(primitiveSilicon, "P 1", diamond);
  symbolOnly.cell->setting = {227, 2};
  return {
      {"rock salt", Cell(5.64, 5.64, 5.64), "F m -3 m", {{11, {}}, {17, {0.5, 0.5, 0.5}}}, {}, RockSalt()},
      {"primitive Si", primitiveSilicon, "P 1", diamond},
      {"primitive Si under a group that is not applied", primitiveSilicon, "P 1", diamond, {}, symbolOnly},
      {"Si, origin 1", silicon, "F d -3 m:1", {{14, {}}}},
      {"Si, origin 2", silicon, "F d -3 m:2", {{14, {0.125, 0.125, 0.125}}}},
      {"bcc Fe", Cell(2.87, 2.87, 2.87), "I m -3 m", {{26, {}}}},
      {"Fe with a vacancy",
       Cell(5.74, 2.87, 2.87),
       "P 1",
       {{26, {}}, {26, {0.5, 0, 0}}, {26, {0.25, 0.5, 0.5}}},
       {},
       BccIronWithVacancy()},
      {"Mg, 0..2", magnesium, "P 63/m m c", hcp, {.max = {2, 1, 1}}},
      {"Mg, -1..1", magnesium, "P 63/m m c", hcp, {.min = {-1, -1, -1}}},
      {"triclinic", Cell(5, 6, 7, 81, 97, 104), "P 1", chiral},
      {"left-handed", leftHanded, "P 1", chiral},
      {"trajectory", CellRecord{TrajectoryLattice(3)}, "P 1", TrajectorySites(3), {}, MakeTrajectory()},
      {"second cell choice", Cell(5, 6, 7, 90, 105), "P 1 21/n 1", general},
      {"centred monoclinic", Cell(8, 6, 7, 90, 105), "C 1 2/c 1", general},
      {"permuted axes", Cell(6, 7, 8), "P b n m", general},
      {"A-centred", Cell(6, 7, 8), "A m m 2", general},
      {"hexagonal axes", Cell(4.5, 4.5, 11.9, 90, 90, 120), "R -3 m:H", {{83, {0, 0, 0.234}}}},
      {"rhombohedral axes", Cell(4.75, 4.75, 4.75, 57.2, 57.2, 57.2), "R -3 m:R", {{83, {0.234, 0.234, 0.234}}}},
  };
}

}  // namespace

molData MakeCrystal(CellRecord cell, const std::string& group, const std::vector<TestSite>& sites,
                    const CellRange& range) {
  molData record{.source = {.title = "crystal", .dataKind = Kind::Crystal}};
  cell.setting = ParseSpaceGroupText(group).value();
  cell.range = range;
  for (const TestSite& site : sites) record.CurrentStep().baseAtoms.emplace_back(site.element, site.position);
  ApplyCellToStructure(record, cell);
  return record;
}

molData MakeMolecule(const std::vector<TestSite>& atoms) {
  molData record{.source = {.title = "molecule", .dataKind = Kind::Molecule}};
  record.AddStep();
  for (const TestSite& atom : atoms) record.AddAtom(atom.element, atom.position);
  BuildBonds(record);
  ComputeStructureExtent(record);
  return record;
}

molData MakeTrajectory() {
  molData record{.source = {.title = "trajectory", .dataKind = Kind::Dynamics}, .cell = CellRecord{}};
  for (const TestSite& site : TrajectorySites(1)) record.AddAtom(AtomRecord{site.element});
  for (int step = 1; step <= 4; ++step) {
    record.AddStep().lattice = TrajectoryLattice(step);
    for (int i = 0; i < record.atoms.size(); ++i) {
      record.atoms[i].SetPosition(step - 1, TrajectorySites(step)[i].position * TrajectoryLattice(step));
    }
  }
  ShowStep(record, 3);
  return record;
}

molData RockSalt() { return LoadFile(SourcePath("examples/rock_salt.cif"), {}).front()->Current(); }

std::string Written(const TestWriter& writer, molData record) {
  const OspreyMolecule document{std::move(record)};
  return writer({document, PreferenceSet{}});
}

void ExpectEveryCellSurvives(const TestWriter& writer, const std::string& reader, double tolerance) {
  const TemporaryFolder folder;
  const CapturedMessages reminders;
  std::string script = kHelpers + reader + "\n";
  for (const CellCase& one : CellTable()) {
    const molData record = one.record ? *one.record : MakeCrystal(one.cell, one.group, one.sites, one.range);
    const OspreyMolecule document{record};
    const Path file = folder.Write(one.name, writer({document, PreferenceSet{}}));
    const molData& after = document.Current();
    EXPECT_TRUE(after.atoms == record.atoms && after.steps == record.steps && after.cell == record.cell) << one.name;
    script += Sprintf("compare('%s', read('%s'), %s, %g)\n", one.name, file.string(), one.InPython(), tolerance);
  }
  RunPython(script);
}

}  // namespace osprey
