#include <set>

#include "base/text.h"
#include "base/tokens.h"
#include "base/trackball.h"
#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "loader/load_file.h"
#include "support/test_support.h"
#include "tools/view_tools/atom_tools.h"
#include "tools/view_tools/bond_tools.h"
#include "tools/view_tools/view_control.h"

namespace osprey {
namespace {

TEST(ViewControl, EveryViewAlongDirectionEndsOnTheLineOfSight) {
  for (const Vector3& direction : kViewDirections) {
    const Matrix3 turn = ViewRotation(LookAlong(direction));
    EXPECT_THAT(turn * direction.Normalized(), IsNear(Vector3{0, 0, 1}, 1e-9)) << direction.x << direction.y << direction.z;
  }
  const Vector3 down{0, 0, -1};
  EXPECT_THAT(ViewRotation(LookAlong(down * 2)) * down, IsNear(Vector3{0, 0, 1}, 1e-9));
  EXPECT_EQ(LookAlong({0, 0, 1}), Quaternion{});
}

TEST(ViewControl, SettingsTextAndFrameSize) {
  molData record;
  EXPECT_EQ(ViewSettingsText(record), "set quat 0.000000 0.000000 0.000000 1.000000\n"
                                      "set zoom 1.000000 25.000000 10.000000 1\n");
  EXPECT_EQ(RoundFrameSize(803), 800);
  EXPECT_EQ(RoundFrameSize(-5), -4);
  EXPECT_EQ(RoundFrameSize(0), 0);
}

// A triclinic cell as ASE builds it from its constants.
Matrix3 AseTriclinicCell() {
  const std::string text = RunPython(R"(
from ase.geometry import cellpar_to_cell
for row in cellpar_to_cell([5.1, 6.3, 7.2, 71, 83, 104]):
    print(*('%.12f' % x for x in row))
)");
  Tokens numbers{text};
  Matrix3 cell;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cell[i][j] = numbers.NextDouble();
  return cell;
}

TEST(ViewControl, IntoCellcenterMakesTheCellCentreTheOriginOfAnObliqueCell) {
  OspreyMolecule document;
  molData& record = document.Current();
  EXPECT_THAT([&] { ToggleOriginShift(document, record); }, FailsWith("not possible for this kind of data"));
  EXPECT_FALSE(document.originInCellCentre);
  record.cell = CellRecord{AseTriclinicCell()};
  ToggleOriginShift(document, record);
  EXPECT_EQ(OriginButtonLabel(document), "Shift Origin into Cellcorner");
  // the measure window adds the shift to what it shows
  EXPECT_THAT(record.cell->ToCartesian({0.5, 0.5, 0.5}) + document.originShift, IsNear(Vector3{0, 0, 0}, 1e-9));
  ToggleOriginShift(document, record);
  EXPECT_EQ(document.originShift, Vector3{});
  EXPECT_EQ(OriginButtonLabel(document), "Shift Origin into Cellcenter");
}

TEST(AtomShifts, PeriodicCentringKeepsAnObliqueCellsAtomsInTheCell) {
  molData record;
  record.cell = CellRecord{AseTriclinicCell()};
  const std::vector<Vector3> fractional{{0, 0, 0}, {0.5, 0.5, 0.5}, {0.51, 0.2, 0.9}, {1, 1, 1}, {0.1, 0.7, 0.3}};
  for (const Vector3& f : fractional) record.AddAtom(14, record.cell->ToCartesian(f));
  EXPECT_THAT([] { CentringDisplacements(molData{}, {true, true, true}); }, FailsWith("no crystallographic"));
  for (const std::array<bool, 3>& axes : {std::array{true, true, true}, std::array{false, true, false}}) {
    SetDisplacements(record, CentringDisplacements(record, axes));
    for (int i = 0; i < record.atoms.size(); ++i) {
      const Vector3 step = record.cell->ToFractional(record.atoms[i].Extras().displacement);
      for (int axis = 0; axis < 3; ++axis) {
        const double expected = !axes[axis] ? 0 : fractional[i][axis] > 0.5 ? -0.5 : 0.5;
        EXPECT_NEAR(step[axis], expected, 1e-9);
        const double shown = fractional[i][axis] + step[axis];
        EXPECT_TRUE(shown >= -1e-9 && shown <= 1 + 1e-9);
      }
    }
  }
  SetDisplacements(record, CentringDisplacements(record, {false, false, false}));  // undoes the shift
  EXPECT_EQ(record.atoms[2].Extras().displacement, Vector3{});
  const Vector3 d = DisplacementToCellCentre(record, record.atoms[2].id);
  EXPECT_THAT(record.atoms[2].GetPosition(0) + d, IsNear(record.cell->ToCartesian({0.5, 0.5, 0.5}), 1e-9));
  EXPECT_THAT([&] { DisplacementToCellCentre(record, std::nullopt); }, FailsWith("Or no Atom selected!"));
  EXPECT_THAT(DisplacementToOrigin(record, record.atoms[2].id), IsNear(-record.atoms[2].GetPosition(0)));
  EXPECT_THAT([&] { OriginShiftToAtom(record, AtomId{999}); }, FailsWith("Please select an atom first!"));
}

// Five atoms on the x axis, 1 A apart, and one far off the axis.
molData Chain() {
  molData record;
  for (int i = 0; i < 5; ++i) record.AddAtom(i == 0 || i == 4 ? 8 : 6, {double(i), 0, 0});
  record.AddAtom(1, {0, 10, 0});
  return record;
}

std::vector<int> Numbers(const molData& record, const std::vector<AtomId>& ids) {
  std::vector<int> numbers;
  for (const AtomId id : ids) numbers.push_back(record.atoms.Find(id)->number);
  return numbers;
}

TEST(AtomRange, MakeCasesAndTheirMessages) {
  const molData record = Chain();
  const AtomId first = record.atoms[0].id;
  struct Case {
    const char* name;
    AtomRangeRequest request;
    std::vector<int> expected;
  };
  const AtomRangeRequest shell{.picked = first, .minRadius = 0.5, .maxRadius = 3.0};
  AtomRangeRequest exclusive = shell;
  exclusive.exclusive = true;
  AtomRangeRequest oneSide{.picked = first};
  oneSide.axes[0].lower = 1.5;  // |dx| above 1.5, up to 100000
  AtomRangeRequest useAll{.element = 8, .minRadius = 0.5, .maxRadius = 3.0, .useAll = true};
  AtomRangeRequest byType{.element = 8, .minRadius = 0.5, .maxRadius = 3.0};
  AtomRangeRequest typeExclusive = byType;
  typeExclusive.exclusive = true;
  AtomRangeRequest nothing{.picked = first, .exclusive = true};
  AtomRangeRequest edge{.picked = first, .minRadius = 1.0, .maxRadius = 3.0};  // strict: 1 and 3 are outside
  const std::vector<Case> cases{
      {"default shell around A", shell, {2, 3}},
      {"outside the shell, A itself untouched", exclusive, {4, 5, 6}},
      {"one box side", oneSide, {3, 4, 5}},
      {"use all of the type", useAll, {1, 5}},
      {"shells of every atom of the type", byType, {2, 3, 4}},
      {"exclusive with two references: all but the atom inside both shells", typeExclusive, {1, 2, 4, 5, 6}},
      {"no range, exclusive or not: nothing", nothing, {}},
      {"bounds are strict", edge, {3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Numbers(record, AtomsInRange(record, c.request)), c.expected) << c.name;

  AtomRangeRequest crossed{.picked = first};
  crossed.axes[1] = {3.0, 0.5};
  crossed.minRadius = 0.5;  // the axes are checked first
  EXPECT_THAT([&] { AtomsInRange(record, crossed); }, FailsWith("Y POS: max_y is smaller than min_y"));
  EXPECT_THAT([&] { AtomsInRange(record, {.picked = first, .minRadius = -1}); }, FailsWith("Min r is lower than 0!"));
  EXPECT_THAT([&] { AtomsInRange(record, {.picked = first, .maxRadius = -1}); }, FailsWith("Max r is lower than 0!"));
  EXPECT_THAT([&] { AtomsInRange(record, {.picked = first, .minRadius = 2, .maxRadius = 1}); },
              FailsWith("Max r is lower than Min r!"));
  EXPECT_THAT([&] { AtomsInRange(record, {.picked = AtomId{999}}); }, FailsWith("Select Atom A First!"));
  EXPECT_THAT([&] { AtomsInRange(record, {}); }, FailsWith("Select Atom Sort A First!\n"));
}

TEST(AtomRange, OptionsActOnTheFrameShownOrOnTheAtom) {
  molData record = Chain();
  record.AddStep();
  for (AtomRecord& atom : record.atoms) atom.SetPosition(1, atom.GetPosition(0));
  record.SelectStep(2);
  const std::vector<AtomId> some{record.atoms[1].id, record.atoms[2].id};
  ApplyAtomOption(record, some, AtomOption::Hide);
  EXPECT_FALSE(record.atoms[1].IsShown(1));
  EXPECT_TRUE(record.atoms[1].IsShown(0));
  ApplyAtomOption(record, some, AtomOption::Show);
  EXPECT_TRUE(record.atoms[1].IsShown(1));
  ApplyAtomOption(record, some, AtomOption::Spacefill);
  ApplyAtomOption(record, some, AtomOption::SetTrack);
  EXPECT_EQ(record.atoms[2].drawStyle, DrawStyle::Spacefill);
  EXPECT_TRUE(record.atoms[2].tracked);
  EXPECT_FALSE(record.atoms[3].tracked);
}

molData Rutile() { return std::move(LoadFile(SourcePath("examples/rutile.cif"), {})[0]->Current()); }

std::string PositionsText(const molData& record) {
  std::string text;
  for (const AtomRecord& atom : record.atoms) {
    const Vector3 p = atom.GetPosition(record.Frame());
    text += Sprintf("%d %.10f %.10f %.10f %.10f\n", atom.element, p.x, p.y, p.z, record.elements[atom.element].radius);
  }
  return text;
}

std::set<std::pair<int, int>> BondPairs(const molData& record) {
  std::set<std::pair<int, int>> pairs;
  for (const BondRecord& bond : record.CurrentStep().bonds) {
    const int a = *record.atoms.IndexOf(bond.atom1), b = *record.atoms.IndexOf(bond.atom2);
    pairs.insert(std::minmax(a, b));
  }
  return pairs;
}

std::set<std::pair<int, int>> PairsOf(const std::string& text) {
  std::set<std::pair<int, int>> pairs;
  Tokens numbers{text};
  while (!numbers.AtEnd()) {
    const int a = numbers.NextInt();
    pairs.insert({a, numbers.NextInt()});
  }
  return pairs;
}

TEST(Bonds, DrawAndAutoBondsMakeThePairsThatAseAndNumpyFind) {
  molData record = Rutile();
  const TemporaryFolder folder;
  const Path atoms = folder.Write("atoms", PositionsText(record));
  RemoveDynamicBonds(record.CurrentStep().bonds);
  record.CurrentStep().bonds.clear();
  const DistanceWindow window = ClampDistanceWindow(0.5, 2.0);
  BondElementPairsByDistance(record, {.elementA = 22, .elementB = 8, .minDistance = window.min,
                                      .maxDistance = window.max, .mode = ToggleMode::AddOnly});
  const std::string ase = RunPython(R"(
import sys, numpy as np
from ase import Atoms
from ase.neighborlist import neighbor_list
rows = np.loadtxt(sys.argv[1])
atoms = Atoms(numbers=rows[:, 0].astype(int), positions=rows[:, 1:4], pbc=False)
i, j, d = neighbor_list('ijd', atoms, 2.0)
z = atoms.numbers
for a, b, dist in zip(i, j, d):
    if a < b and dist > 0.5 and {z[a], z[b]} == {22, 8}:
        print(a, b)
)", {atoms.string()});
  EXPECT_EQ(BondPairs(record), PairsOf(ase));
  EXPECT_GT(BondPairs(record).size(), 10u);

  record.CurrentStep().bonds.clear();  // "Remove All"
  RebuildAutomaticBonds(record, 1.05, true, false);
  const std::string numpy = RunPython(R"(
import sys, numpy as np
rows = np.loadtxt(sys.argv[1])
p, r = rows[:, 1:4], rows[:, 4]
d2 = ((p[:, None, :] - p[None, :, :]) ** 2).sum(-1)
limit = 1.05 * (r[:, None] + r[None, :]) ** 2
for a, b in zip(*np.nonzero(np.triu(d2 < limit, 1))):
    print(a, b)
)", {atoms.string()});
  EXPECT_EQ(BondPairs(record), PairsOf(numpy));

  // "Make Lines" draws a molecule's bonds as lines; a crystal's stay single.
  const auto lineCount = [](const molData& r) {
    return std::ranges::count_if(r.CurrentStep().bonds, [](const BondRecord& b) { return b.style.Has(BondStyle::Line); });
  };
  RebuildAutomaticBonds(record, 1.05, false, true);
  EXPECT_EQ(lineCount(record), 0);
  molData chain = Chain();
  RebuildAutomaticBonds(chain, 1.05, false, true);
  ASSERT_GE(chain.CurrentStep().bonds.size(), 4u);
  EXPECT_EQ(lineCount(chain), std::ssize(chain.CurrentStep().bonds));

  // "Remove All" and then Draw on a molecule whose file listed its bonds builds them again.
  molData listed = Chain();
  listed.bondsFromFile = true;
  RebuildAutomaticBonds(listed, 1.05, true, false);
  EXPECT_EQ(BondPairs(listed), BondPairs(chain));
  EXPECT_TRUE(listed.bondsFromFile);
}

TEST(Bonds, ApplyOptionsComparesThePresentLengthAndMarksTheStep) {
  molData record = Chain();
  record.CurrentStep().bonds = {{.atom1 = record.atoms[0].id, .atom2 = record.atoms[1].id, .dynamic = true},
                                {.atom1 = record.atoms[0].id, .atom2 = record.atoms[2].id, .dynamic = true}};
  record.atoms[2].MutableExtras().displacement = {-1.5, 0, 0};  // now 0.5 A from the first atom
  const int changed = ApplyBondOptions(
      record, {.elementA = 6, .elementB = 8, .window = ClampDistanceWindow(0.7, 1.5), .colour = Colour{1, 0, 0}});
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(record.CurrentStep().bonds[0].dynamic);  // cleared, since "Set Dynamic" was off
  EXPECT_TRUE(record.CurrentStep().bonds[1].dynamic);
  EXPECT_EQ(record.CurrentStep().bonds[0].colour, (Colour{1, 0, 0}));
  EXPECT_TRUE(record.CurrentStep().bondsSetByHand);
  EXPECT_THAT([] { ClampDistanceWindow(3.0, 0.5); }, FailsWith("bmax is smaller than bmin!"));
  EXPECT_EQ(ClampDistanceWindow(0.01, 99).min, 0.1);
  EXPECT_EQ(ClampDistanceWindow(0.01, 99).max, 50);
}

// Also for a crystal read as its atoms, as from a POSCAR, which has no sites to fill the wider range from: its atoms
// are repeated.
TEST(Bonds, DanglingWidensTheCrystalAndHidesTheAtomsMadeFromOthers) {
  EXPECT_THAT([] {
    molData molecule;
    WidenAndHideImages(molecule);
  }, FailsWith("Sorry, but the requested operation\nis not possible for this kind of data!"));
  const TemporaryFolder folder;
  const Path poscar = folder.Write("POSCAR", "MoS2\n1\n3.18 0 0\n-1.59 2.754 0\n0 0 11.19\nMo S\n1 2\nDirect\n"
                                             "0 0 0.5\n0.6667 0.3333 0.6425\n0.6667 0.3333 0.3575\n");
  for (molData record : {Rutile(), std::move(LoadFile(poscar, {})[0]->Current())}) {
    SCOPED_TRACE(record.source.fileName.filename().string());
    const int before = record.atoms.size();
    WidenAndHideImages(record);
    EXPECT_EQ(record.cell->range.min, (Vector3{-1, -1, -1}));
    EXPECT_GT(record.atoms.size(), before);
    int shown = 0;
    for (const AtomRecord& atom : record.atoms) {
      EXPECT_EQ(atom.IsShown(record.Frame()), !atom.parentNumber);
      shown += atom.IsShown(record.Frame());
    }
    EXPECT_GT(shown, 0);
  }
}

}  // namespace
}  // namespace osprey
