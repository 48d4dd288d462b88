#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"
#include "support/test_support.h"
#include "symmetry/axis_probes.h"
#include "symmetry/element_search.h"
#include "symmetry/finder_texts.h"

namespace osprey {
namespace {

using testing::Contains;
using testing::HasSubstr;

using Sites = std::vector<std::pair<int, Vector3>>;
constexpr double kAccuracy = kDefaultSymmetryAccuracy;

// The whole cell, with its symmetry forgotten.
CellContent Expanded(const CellConstants& constants, const SpaceGroupSetting& setting, const Sites& sites) {
  CellContent content{CellRecord{constants}};
  for (const auto& [element, position] : sites) {
    for (const SymOp& op : AllOperations(setting))
      content.atoms.emplace_back(element, WrapIntoCell(op.Apply(position)));
  }
  EqualizeAtoms(content, 0, 0);  // merges the images of special positions
  return content;
}

CellContent Generic(const SpaceGroupSetting& setting) {
  const bool second = setting.axisChoice == AxisChoice::Second;
  CellConstants k{11, 13, 17};
  switch (CrystalSystemOf(setting.number)) {
    case CrystalSystem::Triclinic: k = {11, 13, 17, 81, 97, 104}; break;
    case CrystalSystem::Monoclinic: (second ? k.gamma : k.beta) = 103; break;
    case CrystalSystem::Orthorhombic: break;
    case CrystalSystem::Tetragonal: k.b = k.a; break;
    case CrystalSystem::Cubic: k = {23, 23, 23}; break;
    default: k = second ? CellConstants{13, 13, 13, 73, 73, 73} : CellConstants{13, 13, 17, 90, 90, 120};
  }
  return Expanded(k, setting, {{6, {0.043, 0.171, 0.297}}, {7, {0.319, 0.087, 0.161}}, {8, {0.213, 0.409, 0.067}}});
}

CellContent Shifted(CellContent content) {
  for (AtomRecord& atom : content.atoms)
    atom.SetPosition(0, WrapIntoCell(atom.GetPosition(0) + Vector3{0.13, 0.29, 0.41}));
  return content;
}

CellContent Perovskite() {
  return Expanded({3.905, 3.905, 3.905}, {221}, {{22, {0.5, 0.5, 0.5}}, {38, {}}, {8, {0.5, 0.5, 0}}});
}

CellContent RockSalt() { return Expanded({5.64, 5.64, 5.64}, {225}, {{11, {}}, {17, {0.5, 0.5, 0.5}}}); }

CellContent PrimitiveSilicon() {
  return Expanded({3.84, 3.84, 3.84, 60, 60, 60}, {1}, {{14, {}}, {14, {0.25, 0.25, 0.25}}});
}

int GroupOf(const CellContent& content, double accuracy = kAccuracy) {
  return FindSpaceGroup(content, accuracy).Setting().number;
}

// For each element, the sorted distances from its first atom to everything within 5 angstrom.
std::map<int, std::vector<double>> Surroundings(const CellContent& content) {
  NeighbourGrid grid{5, content.cell.Vectors()};
  for (const AtomRecord& atom : content.atoms) grid.Add(content.cell.ToCartesian(atom.GetPosition(0)));
  std::map<int, std::vector<double>> distances;
  for (const AtomRecord& atom : content.atoms) {
    if (distances.contains(atom.element)) continue;
    std::vector<double>& own = distances[atom.element];
    grid.ForEachNear(content.cell.ToCartesian(atom.GetPosition(0)),
                     [&](const auto& near) { own.push_back(near.offset.Length()); });
    std::ranges::sort(own);
  }
  return distances;
}

TEST(SpaceGroupFinder, NamesEverySettingInTheCellAsGiven) {
  for (const SpaceGroupSetting& setting : AllSettings()) {
    const SpaceGroupSetting found = FindSettingInCell(Generic(setting), kAccuracy)->Setting();
    EXPECT_EQ(found.Key(), setting.Key());
  }
}

TEST(SpaceGroupFinder, FindsAndConvertsTextbookCrystalsWithAnyOrigin) {
  const Vector3 third{1.0 / 3, 2.0 / 3, 0};
  const std::tuple<int, std::size_t, CellContent> cases[] = {
      {225, 2, RockSalt()},
      {227, 1, PrimitiveSilicon()},
      {194, 1, Expanded({3.21, 3.21, 5.21, 90, 90, 120}, {194}, {{12, third + Vector3{0, 0, 0.25}}})},
      {186, 2, Expanded({3.25, 3.25, 5.21, 90, 90, 120}, {186}, {{30, third}, {8, third + Vector3{0, 0, 0.382}}})},
      {136, 2, Expanded({4.594, 4.594, 2.959}, {136}, {{22, {}}, {8, {0.305, 0.305, 0}}})},
      {167, 2, Expanded({4.76, 4.76, 12.99, 90, 90, 120}, {167}, {{13, {0, 0, 0.352}}, {8, {0.306, 0, 0.25}}})},
      {62, 2,
       Expanded({4.3, 10.47, 3.64}, *ParseSpaceGroupText("Pbnm"),
                {{32, {0.128, 0.122, 0.25}}, {16, {0.502, 0.849, 0.25}}})}};
  for (const auto& [group, siteCount, original] : cases) {
    for (const CellContent& content : {original, Shifted(original)}) {
      SCOPED_TRACE(group);
      const SpaceGroupSuggestion suggestion = FindSpaceGroup(content);
      EXPECT_EQ(suggestion.Setting().number, group);
      const molData crystal = ConvertToCrystal({}, suggestion);
      EXPECT_EQ(crystal.CurrentStep().baseAtoms.size(), siteCount);
      std::map<int, std::vector<double>> after = Surroundings(CellContentOf(crystal));
      for (const auto& [element, distances] : Surroundings(content)) {
        EXPECT_THAT(after[element], testing::Pointwise(testing::DoubleNear(1e-6), distances));
      }
      // What is drawn for the standard cell must lie right in the structure that was searched.
      for (const AtomRecord& atom : suggestion.content.atoms) {
        const Vector3 place = suggestion.toStructure.TransformPoint(atom.GetPosition(0));
        EXPECT_TRUE(std::ranges::any_of(content.atoms, [&](const AtomRecord& own) {
          return own.element == atom.element &&
                 NearestImage(content.cell, place - content.cell.ToCartesian(own.GetPosition(0))).Length() < 1e-6;
        }));
      }
    }
  }
}

TEST(SpaceGroupFinder, TheAccuracyIsALength) {
  CellContent content = Perovskite();
  content.atoms[0].SetPosition(0, {0.5, 0.5, 0.5 + 0.05 / 3.905});
  EXPECT_EQ(GroupOf(content), 99);
  EXPECT_EQ(FindSettingInCell(content, 0.09)->Setting().number, 99);
  EXPECT_EQ(GroupOf(content, 0.11), 221);
  EXPECT_THAT([&] { GroupOf(content, 0); }, FailsWith("accuracy"));
  EXPECT_THAT([] { GroupOf({}); }, FailsWith("no atoms"));
}

// As published: in a cell of 31 A, the last of four decimals puts mirror images up to 0.006 A apart.
TEST(SpaceGroupFinder, FindsTheGroupOfALargeCellGivenWithFourDecimals) {
  CellContent content = Expanded({31.167, 31.167, 7.52, 90, 90, 120}, {194},
                                 {{14, {0.28655, 0.5731, 0.0627}}, {8, {0.41365, 0.0829, 0.68115}}});
  for (AtomRecord& atom : content.atoms) {
    const Vector3 p = atom.GetPosition(0);
    const auto rounded = [](double x) { return std::round(x * 1e4) / 1e4; };
    atom.SetPosition(0, WrapIntoCell({rounded(p.x), rounded(p.y), rounded(p.z)}));
  }
  EXPECT_EQ(GroupOf(content), 194);
  EXPECT_EQ(ConvertToCrystal({}, FindSpaceGroup(content)).CurrentStep().baseAtoms.size(), 2);
  EXPECT_LT(GroupOf(content, 0.001), 194);
}

TEST(SpaceGroupFinder, TellsAtomsApartByElementAndOccupancy) {
  CellContent content = Perovskite();
  content.atoms[2].occupancy = 0.5;
  EXPECT_EQ(GroupOf(content), 123);
  content.atoms.push_back(content.atoms[2]);
  content.atoms.back().element = 9;
  EXPECT_EQ(ConvertToCrystal({}, FindSpaceGroup(content)).CurrentStep().baseAtoms.size(), 5);
  EqualizeAtoms(content, 9, 8);
  EXPECT_EQ(GroupOf(content), 221);
}

TEST(SpaceGroupFinder, WalksDownThroughTheSubgroupsToP1) {
  std::vector<int> groups;
  for (std::optional found = FindSpaceGroup(PrimitiveSilicon()); found;
       found = FindSettingInCell(PrimitiveSilicon(), kAccuracy, found->Setting())) {
    groups.push_back(found->Setting().number);
  }
  EXPECT_THAT(groups, testing::ElementsAre(227, 160, 146, 1));
}

TEST(SpaceGroupFinder, ReportsOnARecordWhateverItsRange) {
  molData record;
  record.source.fileName = "/data/POSCAR";
  record.cell = RockSalt().cell;
  record.cell->range.max = {0.4, 2, 1};
  record.CurrentStep().baseAtoms = RockSalt().atoms;
  RebuildCrystal(record);
  EXPECT_EQ(SpaceGroupCheckText(record),
            "Start: 1 P1\nDiff 225 1  224\nSuggested Spacegroup: Fm-3m (225)\n\n\n"
            "#################### ERROR ###############\n");
  const molData crystal = ConvertToCrystal(record, FindSpaceGroup(record));
  EXPECT_EQ(crystal.source.title, "POSCAR.cryst");
  // The info counts the eight atoms of the cell, whatever the range shows.
  EXPECT_EQ(crystal.source.infoText, "8 Atoms\nSpcgrp Fm-3m\n");
  EXPECT_NE(crystal.atoms.size(), 8);
  EXPECT_EQ(ChooseAmongSettings(std::vector{CellContentOf(record)}).label, "Suggested Spacegroup: P1 (1)");
  EXPECT_EQ(ChooseAmongSettings(std::vector{CellContentOf(crystal)}).sites.size(), 2);
  EXPECT_EQ(SuggestionLabel({14, 3}), "Suggested Spacegroup: P2_1/c (14)\nOrigin: 3 Axis Choice: b\n");

  record.CurrentStep().baseAtoms.clear();  // now like a trajectory
  EXPECT_EQ(CellContentOf(record).atoms.size(), 8);
}

TEST(SpaceGroupFinder, ShowsNoNegativeZeroAmongTheFoundSites) {
  std::vector<AtomRecord> sites;
  sites.emplace_back(11, Vector3{-0.0, -5e-8, 0.12500003});
  EXPECT_EQ(FoundAtomsText(sites), "Na Pos: 0.000 0.000 0.125\n");
}

TEST(SettingChoice, OffersTheCandidatesOfRisingNumber) {
  std::vector<CellContent> candidates;
  for (const int number : {5, 3, 12}) {
    candidates.push_back(Generic({number}));
    candidates.back().cell.setting = {number};
  }
  const auto last = [](const std::vector<std::string>& texts) {
    EXPECT_THAT(texts, testing::ElementsAre("C2 (5)", "C2/m (12)"));
    return 1;
  };
  EXPECT_EQ(ChooseAmongSettings(candidates, last).foundGroup, 12);
  EXPECT_EQ(ChooseAmongSettings(candidates).foundGroup, 5);
  EXPECT_EQ(ChooseAmongSettings(std::span{candidates}.first(2), last).foundGroup, 5);
  EXPECT_THAT([] { ChooseAmongSettings({}); }, FailsWith("No cell setting"));
}

// The codes expected are the places at which the International Tables draw these axes.
TEST(AxisProbes, FindTheAxesOfAGroupAndNoOthers) {
  using Probe = std::function<bool(const SymmetryTest&, unsigned)>;
  const auto screw = [](TurnSense sense) -> Probe {
    return [=](const SymmetryTest& test, unsigned code) { return ProbeFourFoldScrewAlongC(test, code, sense); };
  };
  const std::tuple<int, Probe, unsigned> cases[] = {{76, screw(TurnSense::AToB), 1},
                                                    {76, screw(TurnSense::BToA), 4},
                                                    {79, screw(TurnSense::AToB), 256 | 512},
                                                    {75, ProbeFourFoldAxisByCode, 1 | 8},
                                                    {207, ProbeFourFoldAxisByCode, 1 | 2 | 4 | 8},
                                                    {195, ProbeBodyDiagonalThreeFoldAxisWrapped, 8 | 16 | 32 | 64},
                                                    {198, ProbeBodyDiagonalThreeFoldAxisWrapped, 8},
                                                    {3, ProbeTwoFoldAxisCartesian, 4 | 32 | 128},
                                                    {75, ProbeFourFoldAxisCartesian, 16},
                                                    {76, ProbeScrewAxis41Cartesian, 16},
                                                    {78, ProbeScrewAxis41Cartesian, 0},
                                                    {77, ProbeScrewAxis42Cartesian, 1 | 2},
                                                    {81, ProbeFourFoldRotoinversionCartesian, 1 | 8}};
  for (const auto& [group, probe, expected] : cases) {
    const SymmetryTest test{Generic({group}), kAccuracy};
    unsigned found = 0;
    for (unsigned code = 1; code <= 1024; code *= 2) found |= probe(test, code) ? code : 0;
    EXPECT_EQ(found, expected) << "group " << group;
  }
}

TEST(ElementSearch, TheTablesNameEveryStandardSetting) {
  for (int number = 1; number <= kSpaceGroupCount; ++number) {
    EXPECT_EQ(SearchSymmetryElements(Generic({number}), kAccuracy).fullSymbol, GetSpaceGroupInfo(number).symbol)
        << number;
  }
  EXPECT_EQ(SearchSymmetryElements(Perovskite(), kAccuracy, 221).fullSymbol, "P-43m");
}

TEST(ElementSearch, ListsTheElementsOfInternationalTables) {
  const auto rows = [](int number) {
    std::vector<std::string> texts;
    for (const SymmetryElement& element : SearchSymmetryElements(Generic({number}), kAccuracy).elements) {
      texts.push_back(element.text);
    }
    return texts;
  };
  EXPECT_THAT(rows(1), testing::ElementsAre("No Symmetry Found!"));
  EXPECT_THAT(rows(14),
              testing::ElementsAre("Inversionszentrum (i 1/2,1/2,1/2)", "Inversionszentrum (i 1/2,0,0)",
                                   "Inversionszentrum (i 0,1/2,0)", "C21 Rot. (0,y,1/4)", "C21 Rot. (1/2,y,1/4)",
                                   "Glidemirrorplane c (x,1/4,z+1/2)", "Glidemirrorplane c (x,3/4,z+1/2)"));
  EXPECT_THAT(rows(178), testing::IsSupersetOf({"C6_1 Rot. (0,0,z)", "C2 Rot. (x,x,1/6)", "C2 Rot. (x,1-x,5/12)"}));
  EXPECT_THAT(rows(184), Contains("Some Glidemirrorplane in between").Times(1));
  // The two senses of the threefold screw are told apart, and each is listed where it runs.
  EXPECT_THAT(rows(144), testing::ElementsAre("C31 Rot. (0,0,z)", "C31 Rot. (1/3,2/3,z)", "C31 Rot. (2/3,1/3,z)"));
  EXPECT_THAT(rows(145), testing::ElementsAre("C32 Rot. (0,0,z)", "C32 Rot. (1/3,2/3,z)", "C32 Rot. (2/3,1/3,z)"));
}

// The axes along face diagonals halfway through the cell are listed where the crystal has them (as spglib finds its
// operations), and not where an atom arrangement alone would allow them: a cell with c != a has none along a + c.
TEST(ElementSearch, ListsTheFaceDiagonalAxesWhereTheyHold) {
  const Sites cesiumChloride = {{55, {}}, {17, {0.5, 0.5, 0.5}}};
  constexpr double kX = 0.3053;  // rutile's oxygen, turned so that its four-fold axis runs along b
  const Sites rutileAlongB = {{22, {}},
                              {22, {0.5, 0.5, 0.5}},
                              {8, {kX, 0, kX}},
                              {8, {1 - kX, 0, 1 - kX}},
                              {8, {0.5 - kX, 0.5, 0.5 + kX}},
                              {8, {0.5 + kX, 0.5, 0.5 - kX}}};
  const CellContent diamond = Expanded({3.567, 3.567, 3.567}, {216}, {{6, {}}, {6, {0.25, 0.25, 0.25}}});
  CellContent diamondAtCentre = diamond;
  for (AtomRecord& atom : diamondAtCentre.atoms)
    atom.SetPosition(0, WrapIntoCell(atom.GetPosition(0) - Vector3{1, 1, 1} / 8));
  const std::vector<std::string> all = {"C2 Rot. (x,y,1/2)",  "C2 Rot. (x,-y,1/2)", "C2 Rot. (1/2,y,z)",
                                        "C2 Rot. (1/2,y,-z)", "C2 Rot. (x,0,z)",    "C2 Rot. (x,1/2,-z)"};
  const std::tuple<std::string_view, CellContent, std::vector<std::string>> cases[] = {
      {"CsCl", Expanded({4.12, 4.12, 4.12}, {1}, cesiumChloride), all},
      {"NaCl", RockSalt(), all},
      {"diamond", diamond, {}},
      // With the origin at a centre of inversion only the axes along a - b, b - c and a - c pass through these places.
      {"diamond, origin at -3m", diamondAtCentre, {all[1], all[3], all[5]}},
      {"tetragonal, c > a", Expanded({3.9, 3.9, 4.4}, {1}, cesiumChloride), {all[0], all[1]}},
      {"tetragonal, b = c", Expanded({4.4, 3.9, 3.9}, {1}, cesiumChloride), {all[2], all[3]}},
      {"orthorhombic", Expanded({3, 4, 5}, {1}, cesiumChloride), {}},
      // Its axis along a - b lies a quarter of the cell higher.
      {"hcp",
       Expanded({3.21, 3.21, 5.21, 90, 90, 120}, {1}, {{12, {1.0 / 3, 2.0 / 3, 0.25}}, {12, {2.0 / 3, 1.0 / 3, 0.75}}}),
       {"C2 Rot. (x,1-x,1/4)", all[0]}},
      {"rutile along b", Expanded({4.594, 2.959, 4.594}, {1}, rutileAlongB), {all[4], all[5]}}};
  for (const auto& [name, content, expected] : cases) {
    std::vector<std::string> listed;
    for (const SymmetryElement& element : SearchSymmetryElements(content, kAccuracy).elements) {
      if (element.tag == "c2f") listed.push_back(element.text);
    }
    EXPECT_EQ(listed, expected) << name;
  }

  // Drawn twice as long as c, through (1/2, y, y), at 45 degrees to b and c where b = c.
  const CellRecord cell{CellConstants{4.4, 3.9, 3.9}};
  const auto axis = std::ranges::find(ElementCatalogue(), all[2], &SymmetryElement::text);
  ASSERT_NE(axis, ElementCatalogue().end());
  const SymmetryDisplay display = ShowSymmetryElement(*axis, Matrix4::Affine(cell.Vectors().Transposed()));
  ASSERT_EQ(display.axes.size(), 1U);
  EXPECT_THAT(display.axes[0].from, IsNear(Vector3{2.2, -0.975, -0.975}));
  EXPECT_THAT(display.axes[0].to - display.axes[0].from, IsNear(Vector3{0, 1, 1} * (7.8 / std::sqrt(2.0))));
}

TEST(ElementDisplay, EveryFigureIsLeftInPlaceByItsOwnOperation) {
  const CellRecord cell{CellConstants{5, 6, 7, 80, 100, 110}};
  const Matrix4 toCartesian = Matrix4::Affine(cell.Vectors().Transposed());
  for (const SymmetryElement& element : ElementCatalogue()) {
    SCOPED_TRACE(element.text);
    if (element.text.empty() || element.word == ElementWord::FdGlide1) {
      EXPECT_THAT([&] { ShowSymmetryElement(element, toCartesian); }, FailsWith("Element not yet supported"));
      continue;
    }
    const auto motion = [&](const Vector3& point) {
      return cell.ToCartesian(element.rotation * cell.ToFractional(point) + element.translation) - point;
    };
    const SymmetryDisplay display = ShowSymmetryElement(element, toCartesian);
    // Screw axes and glide planes move their points, but only along the arrow.
    const Vector3 arrow = display.axes.empty() ? Vector3{} : (display.axes[0].to - display.axes[0].from).Normalized();
    std::vector<Vector3> points = display.centres;
    for (const Segment& axis : display.axes) points.insert(points.end(), {axis.from, axis.to});
    for (const TriangleRecord& face : display.planes)
      points.insert(points.end(), face.vertices.begin(), face.vertices.end());
    for (const Vector3& point : points) EXPECT_THAT(motion(point), IsNear(arrow * motion(point).Dot(arrow)));
  }
}

}  // namespace
}  // namespace osprey
