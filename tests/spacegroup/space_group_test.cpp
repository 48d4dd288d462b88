#include <map>
#include <random>
#include <set>

#include "base/text.h"
#include "spacegroup/asymmetric_unit.h"
#include "spacegroup/record.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::ElementsAre;

SymOp Op(std::string_view text) { return CompileSymOp(text).value(); }

std::vector<std::string> Texts(const std::vector<SymOp>& operations,
                               std::string (SymOp::*form)() const = &SymOp::Text) {
  std::vector<std::string> texts;
  for (const SymOp& operation : operations) texts.push_back((operation.*form)());
  return texts;
}

std::set<SymOp> OperationSet(const SpaceGroupSetting& setting) {
  const std::vector<SymOp> operations = AllOperations(setting);
  return {operations.begin(), operations.end()};
}

TEST(SymOp, ReadsTheSpellingsOfTheDatabaseAndOfFiles) {
  for (const char* text : {"-y  x-y z+1/3", " -Y, +X - Y, 1/3+Z", "-y,-y+x,z-2/3", "-y x-y z+0.3333 +0.5"}) {
    EXPECT_EQ(Op(text).Text(), "-y x-y z+1/3") << text;
  }
  EXPECT_EQ(Op("y+0.5 -x+0.75 -z").Triplet(), "y+1/2,-x+3/4,-z");
  EXPECT_THAT(Op("-y x z+0.25").Apply({0.1, 0.2, 0.9}), IsNear({-0.2, 0.1, 1.15}));
  for (const char* text : {"", "x y", "x y w", "x,y,", "x,x,z", "x+,y,z", "x+1/0,y,z", "x+1/8,y,z", "x+1e99,y,z"}) {
    EXPECT_FALSE(CompileSymOp(text)) << text;
  }
  EXPECT_THAT(ParseAffineOperation("x+1/8,y,z")->TransformPoint({}), IsNear({0.125, 0, 0}));
}

TEST(SpaceGroupDatabase, EverySettingIsAGroupThatStartsWithTheIdentity) {
  EXPECT_EQ(SpaceGroupRecords().size(), 311);
  ASSERT_EQ(AllSettings().size(), 306);
  for (const SpaceGroupSetting& setting : AllSettings()) {
    const std::vector<SymOp> operations = AllOperations(setting);
    const std::set<SymOp> distinct = OperationSet(setting);
    ASSERT_EQ(distinct.size(), operations.size()) << setting.Key();
    EXPECT_EQ(operations.front(), SymOp{});
    for (const SymOp& a : ListedOperations(setting)) {
      for (const SymOp& b : operations) ASSERT_TRUE(distinct.contains(a * b)) << setting.Key();
    }
  }
}

TEST(SpaceGroupDatabase, OperationsSymbolsAndConditionsAgreeWithGemmi) {
  std::vector<std::string> lines;
  for (const SpaceGroupSetting& setting : AllSettings()) {
    lines.push_back(Sprintf("%d|%s|%s|%s", setting.Key(), SettingSymbol(setting),
                            Join(Texts(AllOperations(setting), &SymOp::Triplet), ";"),
                            Join(GetSpaceGroupRecord(setting).generalConditions, ";")));
  }
  RunPython(R"py(
import sys, re, itertools, gemmi
for line in sys.argv[1:]:
    key, symbol, triplets, conditions = line.split('|')
    key = int(key)
    ops = gemmi.GroupOps([gemmi.Op(t) for t in triplets.split(';')])
    group = gemmi.find_spacegroup_by_ops(ops)
    assert group.number == key % 1000, key
    assert symbol.replace('_', '') in (group.hm.replace(' ', ''), group.hm.replace(' 1', '').replace(' ', '')), key
    assert group.ext not in '12HR' or group.ext == ('1' if key < 1000 else '2') or (group.ext == 'R') == (key > 10000)
    absent = set()
    for zone, text in (entry.split() for entry in conditions.split(';') if entry):
        indices = re.findall(r'-?2?[hkil0]', zone)
        index = compile('(%s, %s, %s)' % (indices[0], indices[1], indices[-1]), '', 'eval')
        fails = compile(' or '.join('(%s) %% %s' % (term.replace('2h', '2*h'), modulus)
            for terms, modulus in re.findall(r',?([^=]+)=(\d)n', text) for term in terms.split(',')), '', 'eval')
        for h, k, l in itertools.product(range(-3, 4), repeat=3):
            if eval(fails) and eval(index) not in absent:
                absent.update(tuple(op.apply_to_hkl(eval(index))) for op in ops.sym_ops)
    for hkl in itertools.product(range(-3, 4), repeat=3):
        assert (hkl in absent) == ops.is_systematically_absent(hkl), (key, hkl)
)py",
            lines);
}

TEST(SpaceGroupDatabase, KeepsTheOrderOfInternationalTables) {
  EXPECT_THAT(Texts(ListedOperations({76})), ElementsAre("x y z", "-x -y z+0.5", "-y x z+0.25", "y -x z+0.75"));
  EXPECT_THAT(Texts(AllOperations({12})), ElementsAre("x y z", "x+0.5 y+0.5 z", "-x -y -z", "-x+0.5 -y+0.5 -z",
                                                      "-x y -z", "-x+0.5 y+0.5 -z", "x -y z", "x+0.5 -y+0.5 z"));
  EXPECT_THAT(
      FindSpaceGroupRecord(1141)->generalConditions,
      ElementsAre("hkl h+k+l=2n", "hk0 h,k=2n", "0kl k+l=2n", "hhl 2h+l=4n", "00l l=4n", "h00 h=2n", "h-h0 h=2n"));
}

TEST(SpaceGroupDatabase, OriginShiftCarriesOriginOneOntoOriginTwo) {
  for (const SpaceGroupSetting& standard : AllSettings()) {
    if (GetSpaceGroupInfo(standard.number).choiceCount != 2 || standard.originChoice != 1) continue;
    for (const char* axes : {"", "cab", "oba"}) {
      SpaceGroupSetting setting{.number = standard.number, .axisSetting = axes};
      const Vector3 shift = OriginShift(setting);
      std::set<SymOp> moved;
      for (const SymOp& op : AllOperations(setting))
        moved.insert(*SymOp::From(op.Rotation(), op.Apply(-shift) + shift));
      setting.originChoice = 2;
      EXPECT_TRUE(moved == OperationSet(setting)) << setting.number << axes;
    }
  }
}

TEST(SpaceGroupDatabase, RefusesWhatDoesNotExist) {
  for (const SpaceGroupSetting& setting : {SpaceGroupSetting{3, 2}, {2, 1, AxisChoice::Second}, {234}, {1014}, {-14}}) {
    EXPECT_THAT([&] { AllOperations(setting); }, FailsWith(Sprintf("number: %d", setting.Key())));
  }
  EXPECT_THAT([] { GetSpaceGroupInfo(234); }, FailsWith("234"));
}

// What each entry says is judged against gemmi's structure factors with the diffraction tests; here, which
// orthorhombic settings carry entries, and how many.
TEST(SpaceGroupDatabase, OrthorhombicSpecialConditionsCoverTheirPositions) {
  const std::map<int, int> counts{{17, 4},  {18, 2},  {20, 2},  {21, 1},  {24, 3},  {27, 4},  {28, 2},   {30, 2},
                                  {32, 2},  {34, 2},  {35, 1},  {37, 3},  {39, 2},  {40, 1},  {41, 1},   {42, 1},
                                  {43, 2},  {45, 2},  {46, 1},  {49, 16}, {51, 6},  {52, 4},  {53, 7},   {54, 5},
                                  {73, 1},  {1048, 12}, {1050, 12}};
  int orthorhombic = 0;
  for (const SpaceGroupRecord& record : SpaceGroupRecords()) {
    if (record.key % 1000 < 16 || record.key % 1000 > 74) continue;
    ++orthorhombic;
    const auto count = counts.find(record.key);
    EXPECT_EQ(std::ssize(record.specialConditions), count == counts.end() ? 0 : count->second) << record.key;
  }
  EXPECT_EQ(orthorhombic, 64);
  EXPECT_THAT(FindSpaceGroupRecord(43)->specialConditions,
              ElementsAre("(0.0,0.0,z) hkl h=2n+1", "(0.0,0.0,z) hkl h+k+l=4n"));
  EXPECT_THAT(FindSpaceGroupRecord(73)->specialConditions, ElementsAre("(0,0,0) hkl k,l=2n"));
}

TEST(SpaceGroupTable, KnowsSymbolsAndReciprocalGroups) {
  EXPECT_EQ(GetSpaceGroupInfo(-64).symbol, "Cmca");
  EXPECT_EQ(GetSpaceGroupInfo(62).schoenflies, "D16_2h");
  for (const auto& [group, reciprocal] :
       {std::pair{14, 10}, {24, 22}, {41, 38}, {122, 119}, {141, 139}, {161, 160}, {163, 164}, {227, 229}, {231, 0}}) {
    EXPECT_EQ(GetReciprocalSpaceGroup(group), reciprocal) << group;
  }
}

TEST(ParseSpaceGroupText, GivesTheSettingThatTheTextNames) {
  const std::pair<const char*, int> cases[] = {
      {"014", 14},     {"  225 Fm-3m", 225}, {"p2_1/c", 14},       {"P 21/n", 1014},        {"P2", 3},
      {"P112", 10003}, {"B2/b", 10015},      {"Pn-3", 1201},       {"Fd3m", 1227},          {"F d -3 m S", 227},
      {"Cmce", 64},    {"R-3m", 166},        {"R -3 m :R", 10166}, {"P 63/m 2/m 2/c", 194}, {"P 21/n 21/m 21/a", 62}};
  for (const auto& [text, key] : cases)
    EXPECT_EQ(ParseSpaceGroupText(text).value_or(SpaceGroupSetting{}).Key(), key) << text;
  EXPECT_EQ(ParseSpaceGroupText("P2122")->axisSetting, "cab");
  EXPECT_EQ(UniqueAxis(*ParseSpaceGroupText("P 21/b 1 1")), 0);
  for (const char* text : {"", "0", "-5", "234", "BCC", "XYZ", "Pnma:2", ":", "H"}) {
    EXPECT_FALSE(ParseSpaceGroupText(text)) << text;
  }
}

TEST(ParseSpaceGroupText, AllTabulatedSettingsAreFoundBySymbolAndByOperations) {
  const std::string table = RunPython(R"py(
import gemmi, itertools
for group in itertools.islice(gemmi.spacegroup_table(), 530):
    print(group.xhm(), *[op.triplet() for op in group.operations()], sep=';')
)py");
  for (const std::string_view line : Split(Trim(table), '\n')) {
    std::vector<SymOp> operations;
    for (const std::string_view text : Split(After(line, ";"), ';')) operations.push_back(Op(text));
    const std::set<SymOp> expected{operations.begin(), operations.end()};
    for (const auto& setting : {ParseSpaceGroupText(Before(line, ";")), FindSettingOfOperations(operations)}) {
      EXPECT_TRUE(setting && OperationSet(*setting) == expected) << Before(line, ";");
    }
  }
  EXPECT_FALSE(FindSettingOfOperations(std::vector{SymOp{}, Op("-x+1/2,-y,-z")}));
}

TEST(AsymmetricUnit, EvaluatesInequalities) {
  const Vector3 position{0.1, 0.3, 0.2};
  for (const auto& [term, value] :
       {std::pair{"y-x-1/8", 0.075}, {"1-x", 0.9}, {"max(x-1/2,-y)", -0.3}, {"min(x,y)", 0.1}}) {
    EXPECT_NEAR(EvalAsymUnitTerm(position, term), value, 1e-12) << term;
  }
  EXPECT_TRUE(TestAsymUnitCondition({0.5005, 0, 0}, "0 <= x <= 1/2", 0.001));
  for (const char* text : {"0 <= x <= 1/20", "y <= x", "0 < x <= 1", ""}) {
    EXPECT_FALSE(TestAsymUnitCondition(position, text, 0.001)) << text;
  }
  // Settings without bounds hold the template, and no atom is counted in or out of it.
  const std::vector<std::string> unbounded{" <= x <= ", " <= y <= ", " <= z <= ", ""};
  for (const int key : {1, 2, 10010, 14, 1048, 62, 1070, 74, 75, 1125, 128}) {
    EXPECT_EQ(FindSpaceGroupRecord(key)->asymmetricUnit, unbounded) << key;
    EXPECT_FALSE(TestAtomsInAsymmetricUnit({&position, 1}, SpaceGroupSetting::FromKey(key))) << key;
  }
  EXPECT_TRUE(FindSpaceGroupRecord(0)->asymmetricUnit.empty());
  EXPECT_EQ(TestAtomsInAsymmetricUnit({&position, 1}, {129}), 1);
}

// Points near a bound may count on both sides of it, so the random ones keep away from the lines on which the bounds
// lie: x, y, z, x + y and x - y at multiples of 1/8.
std::vector<Vector3> PointsAwayFromBounds(int count) {
  std::mt19937 random{11};
  std::uniform_real_distribution<double> coordinate{0, 1};
  std::vector<Vector3> points{{0.03, 0.11, 0.07}, {0.41, 0.19, 0.33}, {0.69, 0.28, 0.95}, {0.17, 0.86, 0.59}};
  while (std::ssize(points) < count) {
    const Vector3 p{coordinate(random), coordinate(random), coordinate(random)};
    const auto nearLine = [](double x) { return std::abs(8 * x - std::round(8 * x)) < 0.03; };
    if (std::ranges::none_of(std::array{p.x, p.y, p.z, p.x + p.y, p.x - p.y}, nearLine)) points.push_back(p);
  }
  return points;
}

TEST(AsymmetricUnit, StoredBoundsHoldOnePointOfEveryOrbit) {
  const std::vector<Vector3> starts = PointsAwayFromBounds(400);
  for (const SpaceGroupSetting& setting : AllSettings()) {
    if (!HasAsymmetricUnitBounds(GetSpaceGroupRecord(setting))) continue;
    for (const Vector3& start : starts) {
      std::vector<Vector3> orbit;
      for (const SymOp& op : AllOperations(setting)) {
        const Vector3 image = op.Apply(start) - Floor(op.Apply(start));
        for (const Vector3& cell : {Vector3{}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}) orbit.push_back(image - cell);
      }
      ASSERT_EQ(TestAtomsInAsymmetricUnit(orbit, setting), 1)
          << setting.Key() << " " << start.x << " " << start.y << " " << start.z;
    }
  }
}

}  // namespace
}  // namespace osprey
