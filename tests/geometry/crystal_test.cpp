#include "base/files.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/lattice.h"
#include "geometry/outline.h"
#include "geometry/reduce.h"
#include "geometry/steps.h"
#include "geometry/structures.h"
#include "geometry/supercell.h"

namespace osprey {
namespace {

std::vector<AtomRecord> CellContents(const molData& record) {
  return FillCellBySymmetry(record.CurrentStep().baseAtoms, *record.cell, {.withRange = false});
}

TEST(Fill, CentringImagesGoToFreePlacesOnly) {
  CellRecord cell{CellConstants{6, 6, 6}};
  cell.setting = {225};
  AtomRecord sodium{11, Vector3{}};
  const auto countWith = [&](bool sameElement) {
    std::vector<AtomRecord> sites{sodium, AtomRecord{17, Vector3{0.5, 0.5, 0.999}}};
    AddCentringImages(sites, sites[0], cell, sameElement);
    return sites.size();
  };
  EXPECT_EQ(countWith(false), 4);
  EXPECT_EQ(countWith(true), 5);
  sodium.occupancy = 0.5;
  EXPECT_EQ(countWith(false), 5);
}

// The name by which gemmi knows the setting.
std::string GemmiName(const SpaceGroupSetting& setting) {
  const std::string symbol = ReplaceAll(SettingSymbol(setting), "_", "");
  if (setting.number > 15 && GetSpaceGroupInfo(setting.number).choiceCount == 2)
    return symbol + Sprintf(":%d", setting.originChoice);
  const bool rhombohedral = IsRhombohedralGroup(setting.number) && setting.axisChoice == AxisChoice::Second;
  return rhombohedral ? symbol + ":R" : symbol;
}

TEST(Fill, AGeneralPositionGivesGemmisOrbitInEverySetting) {
  const Vector3 general{0.0712, 0.1931, 0.3377};
  std::string rows;
  for (const SpaceGroupSetting& setting : AllSettings()) {
    const bool rhombohedral = IsRhombohedralGroup(setting.number) && setting.axisChoice == AxisChoice::Second;
    const bool hexagonal = setting.number >= 143 && setting.number <= 194 && !rhombohedral;
    CellRecord cell{CellConstants{60, 60, 60, 90, 90, hexagonal ? 120.0 : 90.0}};
    cell.setting = setting;
    rows += GemmiName(setting);
    for (const AtomRecord& atom : FillCellBySymmetry({AtomRecord{6, general}}, cell, {.withRange = false})) {
      const Vector3 p = cell.ToFractional(atom.GetPosition(0));
      rows += Sprintf(" %.6f %.6f %.6f", p.x, p.y, p.z);
    }
    rows += "\n";
  }
  const TemporaryFolder folder;
  RunPython(R"(
import sys, gemmi
key = lambda p: tuple(round(float(x) * 60000) % 60000 for x in p)
for row in open(sys.argv[1]):
    name, *x = row.split()
    orbit = [key(op.apply_to_xyz([0.0712, 0.1931, 0.3377])) for op in gemmi.SpaceGroup(name).operations()]
    assert sorted(orbit) == sorted(key(x[i:i + 3]) for i in range(0, len(x), 3)), name)",
            {folder.Write("orbits", rows)});
}

// Sites on rotation axes, mirrors and centres of symmetry, in cells of ordinary size: the fill must merge exactly the
// images that coincide, and the reduction must give the one site back.
TEST(Fill, SpecialPositionsGiveTheirMultiplicityAndReduceToOneSite) {
  const std::vector<SpaceGroupSetting> settings = AllSettings();
  std::string names;
  for (std::size_t i = 0; i < settings.size(); ++i) names += Sprintf("%d %s\n", i, GemmiName(settings[i]));
  const TemporaryFolder folder;
  // For an operation with a fixed point, the mean of a point's cycle under it is such a point. Positions whose
  // images come closer than 1.2 angstrom are passed over, since the fill merges images within half an angstrom.
  RunPython(R"(
import sys, math, random, itertools, gemmi
random.seed(5)
def constants_of(name):
    system = gemmi.SpaceGroup(name).crystal_system_str()
    if system in ('trigonal', 'hexagonal'):
        return (8.1, 8.1, 8.1, 75, 75, 75) if name.endswith(':R') else (8.1, 8.1, 9.3, 90, 90, 120)
    return {'triclinic': (8.1, 8.7, 9.3, 80, 85, 95), 'monoclinic': (8.1, 8.7, 9.3, 90, 100, 90),
            'orthorhombic': (8.1, 8.7, 9.3, 90, 90, 90), 'tetragonal': (8.1, 8.1, 9.3, 90, 90, 90),
            'cubic': (8.1, 8.1, 8.1, 90, 90, 90)}[system]
wrap = lambda p: [x - math.floor(x) for x in p]
def distance(cell, a, b):
    d = [(a[i] - b[i]) - round(a[i] - b[i]) for i in range(3)]
    return min(cell.orthogonalize(gemmi.Fractional(d[0] + i, d[1] + j, d[2] + k)).length()
               for i in (-1, 0, 1) for j in (-1, 0, 1) for k in (-1, 0, 1))
rows = []
for line in open(sys.argv[1]):
    index, name = line.split()
    ops = list(gemmi.SpaceGroup(name).operations())
    constants = constants_of(name)
    cell = gemmi.UnitCell(*constants)
    found = 0
    for op in random.sample(ops[1:], min(len(ops) - 1, 40)):
        if found == 3: break
        p = [random.random() for _ in range(3)]
        cycle = [p]
        for _ in range(12):
            image = op.apply_to_xyz(cycle[-1])
            if max(abs((image[i] - p[i]) - round(image[i] - p[i])) for i in range(3)) < 1e-9: break
            cycle.append(image)
        else:
            continue
        q = wrap([sum(c[i] for c in cycle) / len(cycle) for i in range(3)])
        if max(abs(x - y - round(x - y)) for x, y in zip(op.apply_to_xyz(q), q)) > 1e-7: continue
        orbit = list({tuple(round(x * 1e6) % 1000000 for x in wrap(o.apply_to_xyz(q))): q for o in ops}.keys())
        points = [[x / 1e6 for x in key] for key in orbit]
        if len(orbit) == len(ops) or any(distance(cell, a, b) < 1.2 for a, b in itertools.combinations(points, 2)):
            continue
        rows.append(' '.join([index, *('%.10f' % x for x in q), str(len(orbit)), *map(str, constants)]))
        found += 1
open(sys.argv[2], 'w').write('\n'.join(rows) + '\n')
)",
            {folder.Write("names", names), folder / "positions"});

  int tried = 0;
  const std::string positions = ReadWholeFile(folder / "positions");
  for (const std::string_view line : Split(positions, '\n')) {
    if (IsBlank(line)) continue;
    Tokens words{line};
    const SpaceGroupSetting& setting = settings.at(words.NextInt());
    const Vector3 site{words.NextDouble(), words.NextDouble(), words.NextDouble()};
    const int multiplicity = words.NextInt();
    CellConstants constants;
    for (double* value :
         {&constants.a, &constants.b, &constants.c, &constants.alpha, &constants.beta, &constants.gamma})
      *value = words.NextDouble();
    CellRecord cell{constants};
    cell.setting = setting;
    SCOPED_TRACE(Sprintf("%s at %g %g %g", GemmiName(setting), site.x, site.y, site.z));

    std::vector<AtomRecord> filled = FillCellBySymmetry({AtomRecord{6, site}}, cell, {.withRange = false});
    EXPECT_EQ(std::ssize(filled), multiplicity);
    for (AtomRecord& atom : filled) atom.SetPosition(0, cell.ToFractional(atom.GetPosition(0)));
    EXPECT_TRUE(ReduceToAsymmetricUnitForSetting(filled, cell));
    EXPECT_EQ(filled.size(), 1u);
    ++tried;
  }
  EXPECT_GT(tried, 300);
}

TEST(Fill, TextbookCrystalsShowTheirAtomsAndReduceToTheirSites) {
  const struct {
    const char* group;
    CellConstants constants;
    Sites sites;
    int distinct;
    std::optional<int> shown;
  } cases[] = {
      {"Fm-3m", {5.64, 5.64, 5.64}, {{11, {0, 0, 0}}, {17, {0.5, 0.5, 0.5}}}, 8, 27},
      {"Fd-3m:1", {3.567, 3.567, 3.567}, {{6, {0, 0, 0}}}, 8, 18},
      {"P42/mnm", {4.594, 4.594, 2.959}, {{22, {0, 0, 0}}, {8, {0.305, 0.305, 0}}}, 6, 15},
      {"P63/mmc", {3.21, 3.21, 5.21, 90, 90, 120}, {{12, {0.3333, 0.6667, 0.25}}}, 2, 2},
      {"R-3c", {4.99, 4.99, 17.06, 90, 90, 120}, {{20, {0, 0, 0}}, {6, {0, 0, 0.25}}, {8, {0.257, 0, 0.25}}}, 30},
      {"R-3c",
       {6.375, 6.375, 6.375, 46.08, 46.08, 46.08},
       {{20, {0, 0, 0}}, {6, {0.25, 0.25, 0.25}}, {8, {0.507, -0.007, 0.25}}},
       10},
      {"C2/m", {10, 10, 10, 90, 100, 90}, {{6, {0.2, 0.2, 0.3}}, {6, {0.354, 0.2, 0.3}}}, 16},  // 1.54 A apart
      {"P1", {5, 5, 5}, {{6, {2.5, -1.25, 0.5}}}, 1, 1},
      {"P1", {5, 5, 5}, {{1, {0.5, 0.5, 0.5}}, {1, {0.586, 0.586, 0.586}}}, 2, 2},  // H2 along the diagonal
  };
  for (const auto& [group, constants, sites, distinct, shown] : cases) {
    SCOPED_TRACE(group);
    const molData record = MakeCrystal(group, constants, sites);
    EXPECT_EQ(std::ssize(CellContents(record)), distinct);
    EXPECT_EQ(CountShown(record), shown.value_or(CountShown(record)));

    std::vector<AtomRecord> reduced = CopyAtomsToFractional(record, *record.cell, 0);
    EXPECT_TRUE(ReduceToAsymmetricUnitForSetting(reduced, *record.cell));
    EXPECT_EQ(reduced.size(), sites.size());
    EXPECT_EQ(std::ssize(FillCellBySymmetry(reduced, *record.cell, {.withRange = false})), distinct);
  }
}

TEST(Fill, APermutedSettingLeavesLaterCrystalsAlone) {
  const auto pnma = [] { return MakeCrystal("Pnma", {10.5, 3.6, 4.3}, {{32, {0.12, 0.25, 0.13}}}); };
  const molData first = pnma();
  EXPECT_FALSE(MakeCrystal("Pbnm", {10.5, 3.6, 4.3}, {{32, {0.12, 0.25, 0.13}}}).atoms == first.atoms);
  EXPECT_TRUE(pnma().atoms == first.atoms);
}

TEST(Fill, ElementsThatShareASiteAreAllKept) {
  molData record = MakeCrystal("Fm-3m", {6, 6, 6}, {{11, {0, 0, 0}}, {19, {0, 0, 0}}});
  std::vector<AtomRecord> clash = record.CurrentStep().baseAtoms;
  EXPECT_FALSE(ReduceToAsymmetricUnit(clash, *record.cell));

  for (AtomRecord& site : record.CurrentStep().baseAtoms) site.occupancy = 0.5;
  EXPECT_EQ(CellContents(record).size(), 8u);
  EXPECT_TRUE(ReduceToAsymmetricUnit(record.CurrentStep().baseAtoms, *record.cell));
  EXPECT_EQ(record.CurrentStep().baseAtoms.size(), 2u);
}

TEST(Fill, TensorsAndForcesTurnWithTheirAtomInAnObliqueCell) {
  molData record = MakeCrystal("P3", {8, 8, 5, 90, 90, 120}, {{6, {0.2, 0, 0.5}}});
  AtomRecord& site = record.CurrentStep().baseAtoms[0];
  site.forces.Set(0, {1, 0, 0});  // straight away from the threefold axis
  site.MutableExtras().tensors = {Matrix3::Diagonal({3, 1, 1})};
  site.SetMomentArrow(0, {1, 0, 0});
  for (const AtomRecord& atom : CellContents(record)) {
    Vector3 outwards = NearestImage(*record.cell, atom.GetPosition(0) - Vector3{0, 0, 2.5}).Normalized();
    EXPECT_THAT(atom.forces[0], IsNear(outwards));
    EXPECT_THAT(atom.Extras().tensors[0] * outwards, IsNear(outwards * 3));
    EXPECT_EQ(atom.moments[0], (Vector3{1, 0, 0}));
  }
}

TEST(Fill, AFailureLeavesTheStructureAsItWas) {
  molData record = RockSalt();
  const molData before = record;
  CellRecord noGroup = *record.cell, tooWide = *record.cell, reversed = *record.cell;
  noGroup.setting.number = 234;
  tooWide.range.max = {1e4, 1e4, 1e4};
  reversed.range.min.x = 2;
  for (const CellRecord& cell : {noGroup, tooWide, reversed}) EXPECT_THROW(ApplyCellToStructure(record, cell), Error);
  EXPECT_TRUE(record.atoms == before.atoms && record.cell == before.cell);
}

// Over 6 x 6 x 6 cells a cell may hold some 18,500 atoms, and a general site of F m -3 m has 192 images: 120 sites are
// refused before any image is made. Sites given twice repeat their images, which are not counted again.
TEST(Fill, ACrystalOfMoreAtomsThanAreShownIsRefusedBeforeTheyAreMade) {
  const auto sites = [](int count, int times) {
    Sites general;
    for (int n = 0; n < count * times; ++n)
      general.push_back({6, {0.011 + 0.0093 * (n % count % 20), 0.052 + 0.0089 * (n % count / 20), 0.13}});
    return general;
  };
  const auto refusal = [&](const Sites& given) {
    molData record = MakeCrystal("Fm-3m", {400, 400, 400}, given);
    const molData before = record;
    CellRecord wide = *record.cell;
    wide.range.max = {6, 6, 6};
    std::string message;
    try {
      ApplyCellToStructure(record, wide);
    } catch (const TooLargeToShow& problem) {
      message = problem.what();
    }
    EXPECT_TRUE(record.atoms == before.atoms && record.cell == before.cell);
    return message;
  };
  EXPECT_THAT(refusal(sites(250, 1)),
              testing::StartsWith("The crystal is too large to show: 250 sites and 192 symmetry "
                                  "operations make more atoms in the range shown than the 4000000"));
  EXPECT_THAT(refusal(sites(120, 2)), testing::StartsWith("The crystal is too large to show: 240 sites and 192 symmetry "
                                                         "operations make more atoms in the range shown than the 4000000"));
  // The count itself: a site given twice adds no images, a site on a special position as many as its orbit has.
  const molData crystal = MakeCrystal("Fm-3m", {400, 400, 400}, sites(120, 1));
  const std::vector<SymOp> operations = CellOperations(*crystal.cell);
  const auto count = [&](const Sites& given) {
    const molData record = MakeCrystal("Fm-3m", {400, 400, 400}, given);
    return ImagesWithoutMaking(record.CurrentStep().baseAtoms, *record.cell, operations, false, 1e300);
  };
  EXPECT_EQ(count(sites(120, 1)), 120 * 192);
  EXPECT_EQ(count(sites(120, 2)), 120 * 192);
  Sites withOrigin = sites(3, 1);
  withOrigin.push_back({6, {0, 0, 0}});
  EXPECT_EQ(count(withOrigin), 3 * 192 + 4);
  // A site given again as another of its images, across a face of the cell, or a hair beside itself.
  Sites again = sites(2, 1);
  again.push_back({6, {1 - 0.011, 0.052, 0.13}});
  again.push_back({6, {0.13, 0.011 + 0.0093, 1 + 0.052}});
  again.push_back({6, {0.0112, 0.0521, 0.1302}});
  EXPECT_EQ(count(again), 2 * 192);
  // Past the bound the count stops at the first site beyond it.
  EXPECT_EQ(ImagesWithoutMaking(crystal.CurrentStep().baseAtoms, *crystal.cell, operations, false, 1000), 6 * 192);
}

TEST(Fill, ChangingTheOriginWithTheAtomsKeepsDiamond) {
  molData record = MakeCrystal("Fd-3m:1", {5.43, 5.43, 5.43}, {{14, {0, 0, 0}}});
  for (const int choice : {2, 1}) {
    EXPECT_EQ(CycleOriginChoice(record, true), choice);
    EXPECT_EQ(CellContents(record).size(), 8u);
  }
  EXPECT_THAT(record.CurrentStep().baseAtoms[0].GetPosition(0), IsNear({}));
}

// Each monoclinic cell choice, on its own axes, must give back the atoms of the first in the same places.
TEST(Fill, ChangingTheCellChoiceWithTheAtomsKeepsTheCrystal) {
  const Sites sites{{26, {0.1, 0.2, 0.3}}, {8, {0.37, 0.05, 0.81}}};
  for (const auto& [group, constants] : {std::pair{"P2_1/c", CellConstants{5.1, 6.3, 7.2, 90, 104, 90}},
                                         {"C2/c", {5.1, 6.3, 7.2, 90, 104, 90}},
                                         {"Cc", {5.1, 6.3, 7.2, 90, 98, 90}},
                                         {"P112_1/a", {5.1, 6.3, 7.2, 90, 90, 104}}}) {
    SCOPED_TRACE(group);
    molData record = MakeCrystal(group, constants, sites);
    const CellRecord first = *record.cell;
    const std::vector<AtomRecord> atoms = CellContents(record);
    for (const int choice : {2, 3, 1}) {
      ASSERT_EQ(CycleOriginChoice(record, true), choice);
      EXPECT_NEAR(CellVolume(*record.cell), CellVolume(first), 1e-9);
      const std::vector<AtomRecord> changed = CellContents(record);
      ASSERT_EQ(changed.size(), atoms.size());
      for (const AtomRecord& atom : changed) {
        const auto same = [&](const AtomRecord& other) {
          const Vector3 apart = first.ToFractional(atom.GetPosition(0) - other.GetPosition(0));
          return other.element == atom.element && first.ToCartesian(apart - Round(apart)).Length() < 1e-6;
        };
        EXPECT_TRUE(std::ranges::any_of(atoms, same)) << choice;
      }
    }
    EXPECT_THAT(record.cell->Vectors(), IsNearMatrix(first.Vectors()));
  }
}

TEST(Fill, EachStepOfACrystalIsFilledWhenItIsShown) {
  molData record = RockSalt();
  record.CurrentStep().lattice = record.cell->Vectors();
  record.steps.push_back({.baseAtoms = {AtomRecord{29, {}}}, .lattice = Matrix3::Diagonal({3.6, 3.6, 3.6})});
  ShowStep(record, 2);
  EXPECT_EQ(CountShown(record), 14);
  ShowStep(record, 1);
  EXPECT_EQ(CountShown(record), 27);
  EXPECT_EQ(record.cell->Constants().a, 5.64);
}

TEST(Outline, BoxesFollowTheModeAndTheRange) {
  CellRecord cell{CellConstants{2, 3, 4}};
  cell.range = {{-0.5, 0, 0}, {2.5, 1, 1}};
  const auto firstEdge = [&](CellBoxMode mode) { return BuildCellOutline(cell, mode).front(); };
  EXPECT_EQ(firstEdge(CellBoxMode::UnitCell), (Segment{{0, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(firstEdge(CellBoxMode::WholeCells), (Segment{{0, 0, 0}, {4, 0, 0}}));
  EXPECT_EQ(firstEdge(CellBoxMode::ExactRange), (Segment{{-1, 0, 0}, {5, 0, 0}}));
  EXPECT_EQ(BuildCellOutline(cell, CellBoxMode::EachCell).size(), 4u * 12);
  EXPECT_EQ(BuildCellOutline(CellRecord{CellConstants{3, 3, 5, 90, 90, 120}}, CellBoxMode::UnitCell).size(), 14u);
}

// Three steps of a growing oblique cell: an atom on a corner, one that leaves the cell, and a hydrogen bonded to it.
molData VariableCellRun() {
  molData record;
  record.source.dataKind = Kind::Dynamics;
  record.bondForce = BondForce::Always;
  for (const int element : {26, 8, 1}) record.AddAtom(AtomRecord{element});
  for (int frame = 0; frame < 3; ++frame) {
    const CellRecord cell{CellConstants{100.0 + frame, 110, 120, 85, 95, 100.0 + frame}};
    record.AddStep().lattice = cell.Vectors();
    const Vector3 oxygen = cell.ToCartesian({0.7 + 0.8 * frame, 0.3, 0.3});
    record.atoms[0].SetPosition(frame, {});
    record.atoms[1].SetPosition(frame, oxygen);
    record.atoms[2].SetPosition(frame, oxygen + Vector3{0, 0.7, 0.7});
  }
  record.SelectStep(2);
  return record;
}

TEST(Supercell, NoRangeLosesOrMovesAnAtomOfAVariableCellRun) {
  molData record = VariableCellRun(), direct = record;
  const molData original = record;
  MakeSupercell(record, {.max = {2, 2, 2}});
  for (int step = 1; step <= 3; ++step) {
    ShowStep(record, step);
    EXPECT_EQ(CountShown(record), 27 + 2 * 8);
    EXPECT_EQ(record.CurrentStep().bonds.size(), 8u);
  }
  MakeSupercell(record, {.max = {0.5, 0.5, 0.5}});
  MakeSupercell(record, {});
  MakeSupercell(direct, {});
  ASSERT_EQ(record.atoms.size(), direct.atoms.size());
  EXPECT_EQ(record.atoms.size(), 8 + 2 * 3);  // only the images that some step shows
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < record.atoms.size(); ++i) {
      const AtomRecord& expected = i < 3 ? original.atoms[i] : direct.atoms[i];
      EXPECT_EQ(record.atoms[i].GetPosition(frame), expected.GetPosition(frame));
      EXPECT_EQ(record.atoms[i].IsShown(frame), direct.atoms[i].IsShown(frame));
    }
  }
}

TEST(Supercell, ConvertingToP1KeepsTheDensity) {
  for (const auto& [range, sites] : std::vector<std::pair<CellRange, int>>{
           {{.max = {2, 2, 2}}, 64}, {{{-1, 0, 0}, {1, 1, 1}}, 16}, {{{0.25, 0, 0}, {1.25, 1, 1}}, 8}}) {
    molData record = RockSalt();
    record.cell->range = range;
    RebuildCrystal(record);
    const molData p1 = ConvertToP1Crystal(record);
    EXPECT_EQ(std::ssize(CellContents(p1)), sites);
    EXPECT_NEAR(CellVolume(*p1.cell) / sites, CellVolume(*record.cell) / 8, 1e-9);
  }
  // Its atoms lie outside the cell, and no images have been made.
  EXPECT_EQ(CellContents(ConvertToP1Crystal(VariableCellRun())).size(), 3u);
}

// Half a cell of rock salt along c, made a cell, would put Na over Na at c/2.
TEST(Supercell, ConvertingToP1RefusesARangeOfPartCells) {
  for (const CellRange& range :
       {CellRange{{0, 0, 0}, {1, 1, 0.5}}, CellRange{{0, 0, 0}, {1.5, 1, 1}}, CellRange{{-0.05, 0, 0}, {1.05, 1, 1}}}) {
    molData record = RockSalt();
    record.cell->range = range;
    RebuildCrystal(record);
    EXPECT_THAT([&] { ConvertToP1Crystal(record); }, FailsWith("no whole number: a P1 cell of it would not repeat"));
  }
}

TEST(Lattice, NearestImagesEqualASearchInAVeryObliqueCell) {
  const CellRecord cell{Matrix3{{4, 0, 0}, {11, 2, 0}, {-7, 5, 3}}};
  for (const Vector3& offset : std::vector<Vector3>{{3, 1, 1}, {-8, 2.2, 4}, {5.5, -3, 1.4}}) {
    double shortest = offset.Length();
    for (int n = 0; n < 81 * 21 * 11; ++n) {
      const Vector3 cells{n % 81 - 40.0, n / 81 % 21 - 10.0, n / (81 * 21) - 5.0};
      shortest = std::min(shortest, (offset + cell.ToCartesian(cells)).Length());
    }
    EXPECT_NEAR(NearestImage(cell, offset).Length(), shortest, 1e-9);
  }
}

TEST(Lattice, PrimitiveCellsHaveTheirShareOfTheVolume) {
  const CellConstants box{3, 4, 5}, calcite{4.99, 4.99, 17.06, 90, 90, 120}, triclinic{3, 4, 5, 80, 95, 105};
  const std::tuple<const char*, CellConstants, int> cases[] = {{"P", triclinic, 1}, {"F", box, 4},
                                                               {"B", box, 2},       {"CXY", box, 2},
                                                               {"CYZ", box, 2},     {"CXZ", {3, 4, 5, 90, 90, 105}, 2},
                                                               {"H", calcite, 1},   {"R", calcite, 3}};
  for (const auto& [type, constants, points] : cases) {
    EXPECT_NEAR(CellVolume(CellRecord{BuildLatticeTypeMatrix(type, constants)}) * points,
                CellVolume(CellRecord{constants}), 1e-9)
        << type;
  }
  const CellConstants rhombohedral = HexagonalToRhombohedral(calcite);
  EXPECT_NEAR(rhombohedral.alpha, 46.08, 0.01);
  EXPECT_NEAR(RhombohedralToHexagonal(rhombohedral).c, 17.06, 1e-9);
}

TEST(Lattice, SnapsOnlyTheCommonFractions) {
  for (const auto& [x, snapped] : std::vector<std::pair<double, double>>{{-5e-8, 0},
                                                                         {5e-8, 5e-8},
                                                                         {0.37500005, 0.375},
                                                                         {0.33333, 0.3333333333},
                                                                         {0.3333, 0.3333},
                                                                         {-0.50000001, -0.50000001}}) {
    EXPECT_EQ(SnapToCommonFraction(x), snapped);
  }
}

}  // namespace
}  // namespace osprey
