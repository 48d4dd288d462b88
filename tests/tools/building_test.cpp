#include <cmath>

#include <map>
#include "base/error.h"
#include "base/files.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/bonds.h"
#include "geometry/measure.h"
#include "geometry/z_matrix.h"
#include "support/test_support.h"
#include "tools/building/atom_builder.h"
#include "tools/building/fragments.h"
#include "tools/building/present_atoms_z_matrix.h"
#include "tools/building/z_matrix_editing.h"
#include "tools/crystal/crystal_commands.h"

namespace osprey {
namespace {

Vector3 At(const molData& record, int index) { return record.atoms[index].GetPosition(record.Frame()); }

void ExpectNear(const Vector3& actual, const Vector3& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Every line's values, measured at the positions of its atom and its references, are the stored ones.
void ExpectLinesHold(const molData& record, int page = 0) {
  const ZMatrix& lines = record.zMatrices.at(page);
  const auto position = [&](int number) { return ShownPosition(record, lines.at(number - 1).atom); };
  for (int i = 1; i < std::ssize(lines); ++i) {
    const ZMatrixLine& line = lines[i];
    const Vector3 self = ShownPosition(record, line.atom);
    SCOPED_TRACE(i);
    EXPECT_NEAR(self.DistanceTo(position(*line.distance.reference)), line.distance.value, 1e-9);
    if (i < 2 || !line.angle.reference) continue;
    const double angle = AngleDegrees(self, position(*line.distance.reference), position(*line.angle.reference));
    EXPECT_NEAR(angle, line.angle.value, 1e-9);
    if (i < 3) continue;
    const double dihedral = DihedralDegrees(self, position(*line.distance.reference), position(*line.angle.reference),
                                            position(*line.dihedral.reference));
    EXPECT_NEAR(StoredDihedral(dihedral), line.dihedral.value, 1e-9);
  }
}

// Double clicks with the answers to their questions; a pick of none is a click on empty space.
struct Click {
  std::optional<int> atom;  // index in the record
  std::string answer;
};

void Build(AtomBuilder& builder, molData& record, const std::vector<Click>& clicks) {
  for (const Click& click : clicks) {
    const auto picked = click.atom ? std::optional{record.atoms[*click.atom].id} : std::nullopt;
    if (builder.Pick(record, picked)) builder.Answer(record, click.answer);
  }
}

// The first three atoms at (0, 0, 0), (1.5, 0, 0) and the given third.
std::vector<Click> FirstThree(const std::vector<Click>& third) {
  std::vector<Click> clicks{{{}, ""}, {{}, "1.5"}};
  clicks.insert(clicks.end(), third.begin(), third.end());
  return clicks;
}

TEST(AtomBuilder, PlacesAtomsAsTheQuestionsAsk) {
  const double root3 = std::sqrt(3.0);
  const struct {
    std::vector<Click> clicks;
    Vector3 expected;
  } cases[]{
      {FirstThree({{1, "1"}, {0, "90"}}), {1.5, 1, 0}},
      {FirstThree({{0, "1.2"}, {1, "120"}}), {-0.6, 0.6 * root3, 0}},
      {FirstThree({{1, "1"}, {0, "90"}, {0, "1"}, {1, "90"}, {2, "90"}}), {0, 0, -1}},
      {FirstThree({{1, "1"}, {0, "90"}, {0, "1"}, {1, "90"}, {2, "-90"}}), {0, 0, 1}},
      // A dihedral reference in line with the other two: the dihedral is measured from z.
      {FirstThree({{1, "1.5"}, {0, "180"}, {0, "1"}, {1, "90"}, {2, "0"}}), {0, 0, 1}},
      {FirstThree({{1, "1.5"}, {0, "180"}, {0, "1"}, {1, "90"}, {2, "90"}}), {0, 1, 0}},
      // Nearly straight is straight: on the extension beyond the distance reference.
      {FirstThree({{1, "1"}, {0, "90"}, {1, "1"}, {0, "179.995"}, {2, "40"}}), {2.5, 0, 0}},
  };
  for (const auto& [clicks, expected] : cases) {
    molData record;
    AtomBuilder builder;
    builder.fields.atomType = "C";
    Build(builder, record, clicks);
    ExpectNear(At(record, 1), {1.5, 0, 0});
    ExpectNear(At(record, record.atoms.size() - 1), expected);
  }
}

TEST(AtomBuilder, RefusesWhatWouldBreakTheZMatrixAndChangesNothing) {
  molData record;
  AtomBuilder builder;
  EXPECT_THROW(builder.Pick(record, {}), Error);  // no element typed
  builder.fields.atomType = "X";
  EXPECT_THROW(builder.Pick(record, {}), Error);
  builder.fields.atomType = "O";
  builder.Pick(record, {});
  ASSERT_TRUE(builder.Pick(record, {}));
  builder.Cancel();  // adds nothing; the field still names the first atom
  EXPECT_EQ(record.atoms.size(), 1);
  EXPECT_EQ(builder.fields.distanceAtom, "O1");
  Build(builder, record, {{{}, "1.5"}, {1, "1"}, {0, "90"}});

  // A value that is no number, or a distance of 0, asks again; the pick stays.
  ASSERT_TRUE(builder.Pick(record, record.atoms[0].id));
  EXPECT_THROW(builder.Answer(record, "abc"), Error);
  EXPECT_THROW(builder.Answer(record, "0"), Error);
  builder.Answer(record, "1.1");
  EXPECT_EQ(builder.pickStep, 1);
  ASSERT_TRUE(builder.Pick(record, record.atoms[1].id));
  EXPECT_THAT([&] { builder.Answer(record, "200"); }, FailsWith("The angle should be between 0 and 180!"));
  builder.Answer(record, "100");
  // The type field emptied before the completing pick.
  builder.fields.atomType = "";
  EXPECT_THROW(builder.Pick(record, record.atoms[2].id), Error);
  EXPECT_EQ(record.atoms.size(), 3);
  EXPECT_EQ(record.zMatrices[0].size(), 3);

  // An atom that no line describes cannot be a reference.
  molData reused = record;
  reused.AddAtom(1, {5, 5, 5});
  builder.fields.atomType = "H";
  EXPECT_THROW(builder.Pick(reused, reused.atoms[3].id), Error);
}

TEST(AtomBuilder, ChangedAndDeletedLinesKeepTheMoleculeAndItsZMatrixTogether) {
  molData record;
  AtomBuilder builder;
  builder.fields.atomType = "C";
  Build(builder, record, FirstThree({{1, "1.4"}, {0, "110"}}));
  Build(builder, record, {{2, "1.3"}, {1, "115"}, {0, "60"}});   // atom 4
  Build(builder, record, {{3, "1.2"}, {2, "100"}, {1, "200"}});  // atom 5
  Build(builder, record, {{1, "1.1"}, {0, "109"}, {2, "120"}});  // atom 6, which nothing refers to
  ExpectLinesHold(record);

  builder.LoadLine(record, 2);
  builder.fields.angle = "95";
  builder.Accept(record);
  EXPECT_NEAR(AngleDegrees(At(record, 2), At(record, 1), At(record, 0)), 95, 1e-9);
  ExpectLinesHold(record);

  const molData before = record;
  builder.LoadLine(record, 3);
  EXPECT_THROW(builder.Delete(record), Error);
  EXPECT_EQ(record.atoms, before.atoms);
  EXPECT_EQ(record.zMatrices, before.zMatrices);
  EXPECT_EQ(record.CurrentStep().bonds, before.CurrentStep().bonds);

  const Vector3 fifth = At(record, 4);
  builder.LoadLine(record, 5);
  builder.Delete(record);
  ASSERT_EQ(record.atoms.size(), 5);
  ExpectNear(At(record, 4), fifth);
  ExpectLinesHold(record);
}

TEST(AtomBuilder, RowsTwoAndThreeFollowTheFirstTwoAtomsOfAReusedZMatrix) {
  molData record;
  AddZMatrixAtoms(record,
                  {{.elementIndex = 8, .distance = {.value = 1}, .angle = {.value = 2}, .dihedral = {.value = 3}},
                   {.elementIndex = 1, .distance = {.value = 0.96, .reference = 1}}});
  AtomBuilder builder;
  builder.LoadLine(record, 1);
  builder.fields.distance = "1.2";
  builder.Accept(record);
  EXPECT_NEAR(At(record, 0).DistanceTo(At(record, 1)), 1.2, 1e-12);
  builder.fields.atomType = "H";
  Build(builder, record, {{0, "0.96"}, {1, "104.5"}});
  EXPECT_NEAR(AngleDegrees(At(record, 2), At(record, 0), At(record, 1)), 104.5, 1e-9);
  EXPECT_NEAR(At(record, 2).DistanceTo(At(record, 0)), 0.96, 1e-12);
}

// The Z-matrix builder's fields for a whole Z-matrix, accepted line by line as the user would.
void Accept(molData& record, int page, const LineFields& fields) {
  const int index = static_cast<int>(record.zMatrices[page].size());
  const LineCheck check = CheckLine(record, page, index, fields, CheckMode::Messages, 2);
  ASSERT_TRUE(check.acceptable) << check.problem;
  AppendLine(record, page, MakeLine(record, page, index, check.fields), {});
}

molData HydrogenPeroxide() {
  molData record;
  EnsureZMatrix(record);
  Accept(record, 0, {.atom = "O"});
  Accept(record, 0, {.atom = "O", .distanceAtom = "O1", .distance = "1.475"});
  Accept(record, 0, {.atom = "H", .distanceAtom = "O1", .distance = "0.950", .angleAtom = "O2", .angle = "94.8"});
  Accept(record, 0,
         {.atom = "H",
          .distanceAtom = "O2",
          .distance = "0.950",
          .angleAtom = "O1",
          .angle = "94.8",
          .dihedralAtom = "H3",
          .dihedral = "111.5"});
  return record;
}

TEST(ZMatrixBuilder, BuildsHydrogenPeroxideAndWater) {
  molData peroxide = HydrogenPeroxide();
  ExpectLinesHold(peroxide);
  EXPECT_NEAR(DihedralDegrees(At(peroxide, 3), At(peroxide, 1), At(peroxide, 0), At(peroxide, 2)), 111.5, 1e-9);

  molData water;
  EnsureZMatrix(water);
  Accept(water, 0, {.atom = "O"});
  Accept(water, 0, {.atom = "H", .distanceAtom = "O1", .distance = "0.9572"});
  Accept(water, 0, {.atom = "H", .distanceAtom = "O1", .distance = "0.9572", .angleAtom = "H2", .angle = "104.52"});
  EXPECT_NEAR(At(water, 1).DistanceTo(At(water, 2)), 1.5139, 5e-5);  // textbook H-H of water
}

TEST(ZMatrixBuilder, ChangingAnInnerLineReplacesEveryLaterAtom) {
  molData record = HydrogenPeroxide();
  const int page = 0;
  LineFields fields = FieldsOfLine(record.zMatrices[page], 1);
  fields.distance = "1.40";
  ChangeLine(record, page, 1, MakeLine(record, page, 1, fields, &record.zMatrices[page][1]));
  EXPECT_NEAR(At(record, 0).DistanceTo(At(record, 1)), 1.40, 1e-12);
  ExpectLinesHold(record);
  fields = FieldsOfLine(record.zMatrices[page], 3);
  fields.dihedral = "-90";
  ChangeLine(record, page, 3, MakeLine(record, page, 3, fields, &record.zMatrices[page][3]));
  EXPECT_DOUBLE_EQ(record.zMatrices[page][3].dihedral.value, 270);
  ExpectLinesHold(record);

  const molData before = record;
  EXPECT_THROW(DeleteLine(record, page, 0), Error);
  EXPECT_EQ(record.atoms, before.atoms);
  EXPECT_EQ(record.zMatrices, before.zMatrices);
  DeleteLine(record, page, 3);
  EXPECT_EQ(record.atoms.size(), 3);
  ExpectLinesHold(record);
}

TEST(ZMatrixBuilder, ADeletionAbove50AtomsRemovesOnlyThatAtomsBonds) {
  molData record;
  EnsureZMatrix(record);
  for (int i = 0; i < 60; ++i) {
    ZMatrixLine line{.elementIndex = 6};
    if (i >= 1) line.distance = {.value = 1.54, .reference = i};
    if (i >= 2) line.angle = {.value = 112, .reference = i - 1};
    if (i >= 3) line.dihedral = {.value = 180, .reference = i - 2};
    AppendLine(record, 0, line, {});
  }
  EXPECT_EQ(record.CurrentStep().bonds.size(), 49);  // none for the atoms that come after the 50th
  BuildBonds(record, {.force = BondForce::Always});
  ASSERT_EQ(record.CurrentStep().bonds.size(), 59);
  DeleteLine(record, 0, 59);
  EXPECT_EQ(record.CurrentStep().bonds.size(), 58);
  EXPECT_EQ(record.zMatrices.at(0).size(), 59);
}

TEST(ZMatrixBuilder, ChecksTheFieldsInTheOrderOfItsTable) {
  const molData record = HydrogenPeroxide();
  const LineFields good{.atom = "H",
                        .distanceAtom = "O2",
                        .distance = "1",
                        .angleAtom = "O1",
                        .angle = "100",
                        .dihedralAtom = "H3",
                        .dihedral = "30"};
  const auto with = [&](auto change) {
    LineFields fields = good;
    change(fields);
    return fields;
  };
  const struct {
    LineFields fields;
    int index;
    std::string problem;
  } cases[]{
      {with([](LineFields& f) { f.atom = "Qq"; }), 4, "Please give me a valid atomic symbol for atom 1!"},
      {with([](LineFields& f) { f.distanceAtom = "O9"; }), 4, "Could not find Atom O9!"},
      {with([](LineFields& f) { f.distanceAtom = "H2"; }), 4, "Could not find Atom H2!"},  // line 2 is oxygen
      {with([](LineFields& f) { f.distance = "0.001"; }), 4, "The distance should be larger the 0!"},
      {with([](LineFields& f) { f.angle = "180.00002"; }), 4, "The angle should be between 0 and 180!"},
      {with([](LineFields& f) { f.angle = "180.00002"; }), 2, ""},
      {with([](LineFields& f) { f.angle = "-0.00001"; }), 2, "The angle should be between 0 and 180!"},
      {with([](LineFields& f) { f.angleAtom = "O2"; }), 4, "Atom 2 and 3 should differ!"},
      {with([](LineFields& f) { f.dihedralAtom = "X3"; }), 4, "Could not find Atom X3!"},
      {with([](LineFields& f) { f.dihedral = ""; }), 4, "The dieder angle should be between -360 and 360!"},
      {with([](LineFields& f) { f.dihedral = "-360.0001"; }), 4, "The dieder angle should be between -360 and 360!"},
      // typed, but no number: not taken as its leading digits or as 0
      {with([](LineFields& f) { f.distance = "1.5x"; }), 4, "Please give a number!"},
      {with([](LineFields& f) { f.angle = "1O9.5"; }), 4, "Please give a number!"},
      {with([](LineFields& f) { f.angle = "abc"; }), 2, "Please give a number!"},
      {with([](LineFields& f) { f.dihedral = "O"; }), 4, "Please give a number!"},
      {with([](LineFields& f) { f.angle = "109,5"; }), 4, ""},
      {with([](LineFields& f) { f.distanceAtom = "O1", f.angle = "-45", f.dihedral = "9O"; }), 1,
       "Please give a number!"},
      {good, 4, ""},
  };
  for (const auto& [fields, index, problem] : cases) {
    LineFields shown = fields;
    if (index == 2) shown.distanceAtom = "O1", shown.angleAtom = "O2";
    const LineCheck check = CheckLine(record, 0, index, shown, CheckMode::Messages, 2);
    EXPECT_EQ(check.problem, problem) << fields.atom << " " << index;
    EXPECT_EQ(check.acceptable, problem.empty());
  }
  // The preview opens the angle row, then the dihedral row, and says nothing.
  LineFields partial{.atom = "H", .distanceAtom = "O2", .distance = "1"};
  EXPECT_EQ(CheckLine(record, 0, 4, partial, CheckMode::Preview, 0).stage, 1);
  partial.angleAtom = "O1", partial.angle = "100";
  const LineCheck preview = CheckLine(record, 0, 4, partial, CheckMode::Preview, 1);
  EXPECT_EQ(preview.stage, 2);
  EXPECT_FALSE(preview.acceptable);
  EXPECT_FALSE(preview.answersAccept);
  // A value typed as no number leaves "Accept" open, to say so.
  EXPECT_TRUE(CheckLine(record, 0, 4, with([](LineFields& f) { f.distance = "0.9x"; }), CheckMode::Preview, 2)
                  .answersAccept);
  EXPECT_TRUE(preview.problem.empty());
  EXPECT_FALSE(CheckLine(record, 0, 4, with([](LineFields& f) { f.dihedralAtom = "H"; }), CheckMode::Preview, 2)
                   .answersAccept);  // no number typed yet
  // Typed whole, but naming no atom: the preview keeps "Accept" open, and its check says why.
  for (const LineFields& unknown :
       {with([](LineFields& f) { f.dihedralAtom = "H9"; }), with([](LineFields& f) { f.angleAtom = "O3"; }),
        with([](LineFields& f) { f.distanceAtom = "O9", f.angle = f.dihedral = ""; })}) {
    const LineCheck typed = CheckLine(record, 0, 4, unknown, CheckMode::Preview, 2);
    EXPECT_FALSE(typed.acceptable);
    EXPECT_TRUE(typed.answersAccept);
    EXPECT_THAT(CheckLine(record, 0, 4, unknown, CheckMode::Messages, 2).problem,
                testing::StartsWith("Could not find Atom"));
  }
  EXPECT_TRUE(CheckLine(record, 0, 4, good, CheckMode::Preview, 2).acceptable);
  EXPECT_DOUBLE_EQ(MakeLine(record, 0, 4, with([](LineFields& f) { f.dihedral = "360"; })).dihedral.value, 0);

  // Accepting with defaults: an empty distance is the sum of the radii, an absurd angle the angle reference's own.
  const LineCheck defaults =
      CheckLine(record, 0, 4, with([](LineFields& f) { f.distance = "", f.angle = "0"; }), CheckMode::Defaults, 2);
  EXPECT_TRUE(defaults.acceptable);
  EXPECT_DOUBLE_EQ(RequireDouble(defaults.fields.distance), record.elements[1].radius + record.elements[8].radius);
  EXPECT_DOUBLE_EQ(RequireDouble(defaults.fields.angle), record.elements[8].angle);
}

TEST(ZMatrixBuilder, PagesResolveLabelsThroughTheirOwnLines) {
  molData record;
  for (const int count : {4, 5, 6}) {
    record.zMatrices.emplace_back();
    const int page = static_cast<int>(record.zMatrices.size()) - 1;
    Accept(record, page, {.atom = "C", .distance = "0", .angle = "0", .dihedral = Sprintf("%d", 10 * page)});
    for (int line = 1; line < count; ++line) {
      Accept(record, page,
             {.atom = "H",
              .distanceAtom = "C1",
              .distance = "1.09",
              .angleAtom = line > 1 ? "H2" : "",
              .angle = "109.47",
              .dihedralAtom = line > 2 ? "H3" : "",
              .dihedral = line == 3 ? "120" : "240"});
    }
  }
  EXPECT_EQ(BaseNumber(record, 2), 9);
  EXPECT_EQ(FindZMatrixLine(record.zMatrices[2], 1, 2), &record.zMatrices[2][1]);
  EXPECT_EQ(FindZMatrixLine(record.zMatrices[2], 6, 2), nullptr);  // line 2 is a hydrogen
  EXPECT_EQ(LineOfAtom(record.zMatrices[1], record.atoms[6].id), 2);
  EXPECT_EQ(record.atoms.size(), 15);
  // Line 2 of the third page is atom 11, beside its own carbon.
  const LineFields fields{.atom = "H",
                          .distanceAtom = "H2",
                          .distance = "1",
                          .angleAtom = "C1",
                          .angle = "90",
                          .dihedralAtom = "H3",
                          .dihedral = "0"};
  const ZMatrixLine line = MakeLine(record, 2, 6, fields);
  Accept(record, 2, fields);
  EXPECT_EQ(line.distance.reference, 2);
  EXPECT_NEAR(At(record, 15).DistanceTo(At(record, 10)), 1, 1e-9);
  EXPECT_NEAR(At(record, 15).DistanceTo(At(record, 9)), std::hypot(1, 1.09), 1e-9);
  for (int page = 0; page < 3; ++page) ExpectLinesHold(record, page);

  // A new atom of the first page goes after that page's atoms, and all are numbered anew.
  Accept(record, 0,
         {.atom = "O",
          .distanceAtom = "C1",
          .distance = "1.4",
          .angleAtom = "H2",
          .angle = "109.47",
          .dihedralAtom = "H3",
          .dihedral = "0"});
  EXPECT_EQ(record.atoms[4].element, 8);
  EXPECT_EQ(record.atoms[4].number, 5);
  EXPECT_EQ(record.atoms[16].number, 17);
  for (int page = 0; page < 3; ++page) ExpectLinesHold(record, page);
}

TEST(ZMatrixBuilder, ADragRemeasuresEveryLineThatInvolvesTheAtom) {
  molData record;
  EnsureZMatrix(record);
  Accept(record, 0, {.atom = "C", .distance = "0.3", .angle = "-0.2", .dihedral = "0.1"});
  Accept(record, 0, {.atom = "C", .distanceAtom = "C1", .distance = "1.5", .angle = "30", .dihedral = "80"});
  Accept(record, 0,
         {.atom = "C", .distanceAtom = "C2", .distance = "1.5", .angleAtom = "C1", .angle = "110", .dihedral = "20"});
  for (int line = 4; line <= 8; ++line) {
    Accept(record, 0,
           {.atom = "C",
            .distanceAtom = Sprintf("C%d", line - 1),
            .distance = "1.5",
            .angleAtom = Sprintf("C%d", line - 2),
            .angle = "112",
            .dihedralAtom = Sprintf("C%d", line - 3),
            .dihedral = Sprintf("%d", 40 * line)});
  }
  for (const int dragged : {0, 1, 2, 4}) {
    AtomRecord& atom = record.atoms[dragged];
    atom.SetPosition(record.Frame(), atom.GetPosition(record.Frame()) + Vector3{0.31, -0.17, 0.23});
    RemeasureAfterDrag(record, 0, atom.id);
    const std::vector<Vector3> rebuilt = ZMatrixToCartesian(record.zMatrices[0]);
    for (int i = 0; i < record.atoms.size(); ++i) ExpectNear(rebuilt[i], At(record, i), 1e-6);
  }
}

constexpr char kRing[] =
    "wxOsprey Fragmentfile 1.\n"
    "comment\n"
    "Frag : ring of four\n"
    "C1\n"
    "C2 C1 1.4\n"
    "C3 C2 1.4 C1 120\n"
    "C4 C3 1.4 C2 120 C1 0\n"
    "END\n";

// A zig-zag chain of five carbons in bond order, turned out of plane, and a hydrogen listed last but bonded to the
// second carbon. With the step's bonds a line refers along them; without, every line from the fourth refers to the
// first three atoms. Either way the lines rebuild the molecule: the same distances between all atoms.
TEST(PresentAtomsZMatrix, RefersAlongTheStepsBondsOrToTheFirstAtomsAndRebuildsTheMolecule) {
  const auto chain = [] {
    molData record;
    for (const Vector3& at : {Vector3{0, 0, 0}, {1.5, 0, 0}, {2.0, 1.4, 0}, {3.5, 1.5, 0.4}, {4.0, 2.8, 1.2}})
      record.AddAtom(6, at);
    record.AddAtom(1, {1.8, -0.6, 0.9});
    return record;
  };
  const auto distances = [](std::span<const Vector3> positions) {
    std::vector<double> all;
    for (std::size_t i = 0; i < positions.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) all.push_back(positions[i].DistanceTo(positions[j]));
    return all;
  };
  const auto references = [](const ZMatrixLine& line) {
    return std::array{line.distance.reference.value_or(0), line.angle.reference.value_or(0),
                      line.dihedral.reference.value_or(0)};
  };
  using R = std::array<int, 3>;

  molData bonded = chain();
  for (int i = 0; i + 1 < 5; ++i) bonded.CurrentStep().bonds.push_back({bonded.atoms[i].id, bonded.atoms[i + 1].id});
  bonded.CurrentStep().bonds.push_back({bonded.atoms[1].id, bonded.atoms[5].id});
  molData loose = chain();
  for (molData* record : {&bonded, &loose}) {
    const std::size_t bonds = record->CurrentStep().bonds.size();
    record->currentZMatrix = -1;
    BuildShownAtomsZMatrix(*record);
    ASSERT_NE(record->CurrentZMatrix(), nullptr);
    EXPECT_EQ(record->CurrentStep().bonds.size(), bonds);  // none are made
    const ZMatrix& lines = *record->CurrentZMatrix();
    ASSERT_EQ(lines.size(), 6U);
    std::vector<Vector3> original;
    for (const AtomRecord& atom : record->atoms) original.push_back(atom.GetPosition(0));
    const std::vector<double> rebuilt = distances(ZMatrixToCartesian(lines)), before = distances(original);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(rebuilt[i], before[i], 1e-9) << i;
    EXPECT_EQ(references(lines[1]), (R{1, 0, 0}));
    EXPECT_EQ(references(lines[2]), (R{2, 1, 0}));
  }
  const ZMatrix& along = *bonded.CurrentZMatrix();
  EXPECT_EQ(references(along[3]), (R{3, 2, 1}));
  EXPECT_EQ(references(along[4]), (R{4, 3, 2}));
  // H on C2: C1 is C2's first partner; C1 has none but C2, so the dihedral goes to the atom just before, C5.
  EXPECT_EQ(references(along[5]), (R{2, 1, 5}));
  for (int row = 3; row < 6; ++row) EXPECT_EQ(references((*loose.CurrentZMatrix())[row]), (R{3, 2, 1})) << row;
  // The crystal editor's conversion takes the first three atoms, bonds or not, into the current Z-matrix.
  const int current = bonded.currentZMatrix;
  const std::size_t count = bonded.zMatrices.size();
  ConvertShownAtomsToZMatrix(bonded);
  EXPECT_EQ(bonded.currentZMatrix, current);
  EXPECT_EQ(bonded.zMatrices.size(), count);
  for (int row = 3; row < 6; ++row) EXPECT_EQ(references((*bonded.CurrentZMatrix())[row]), (R{3, 2, 1})) << row;

  // An atom not present gets no line; a line that would refer to it keeps none.
  molData gap = chain();
  gap.atoms[0].SwitchFrameFlags(AtomFlag::Shown, 0, false);
  gap.currentZMatrix = -1;
  BuildShownAtomsZMatrix(gap);
  EXPECT_EQ(gap.CurrentZMatrix()->size(), 5U);
  EXPECT_EQ(gap.CurrentZMatrix()->at(1).atom, gap.atoms[2].id);
}

TEST(Fragments, ReadsFilesAndOffersAtomsWithThePagesNumbers) {
  const std::vector<Fragment> ring = ReadFragmentFile(kRing);
  ASSERT_EQ(ring.size(), 1);
  EXPECT_EQ(ring[0].name, "ring");
  ASSERT_EQ(ring[0].atoms.size(), 4);
  const LineFields second = OfferFragmentAtom(ring[0], 1, 10);
  EXPECT_EQ(second.atom, "C12");
  EXPECT_EQ(second.distanceAtom, "C11");
  EXPECT_EQ(second.distance, "1.400000");
  EXPECT_EQ(OfferFragmentAtom(ring[0], 3, 10).dihedralAtom, "C11");
  EXPECT_FALSE(FragmentAtomComplete(ring[0], 1, 10));
  EXPECT_TRUE(FragmentAtomComplete(ring[0], 3, 10));

  std::string tabbed = kRing;
  std::ranges::replace(tabbed, ' ', '\t');
  tabbed.replace(0, tabbed.find('\n'), "wxOsprey Fragmentfile 1.");
  tabbed.replace(tabbed.find("Frag\t"), 5, "Frag ");
  const std::vector<Fragment> fromTabs = ReadFragmentFile(tabbed);
  ASSERT_EQ(fromTabs.size(), 1);
  EXPECT_EQ(fromTabs[0].atoms.size(), 4);
  EXPECT_EQ(fromTabs[0].atoms[3].dihedralAtom, 0);

  EXPECT_TRUE(ReadFragmentFile(std::string{"\n"} + kRing).empty());  // the header must come first
  const std::string twoFragments = std::string{kRing} +
                                   "Frag : bad\nC1\nQq2 C1 1\n\nFrag : x\nXEND1\nC1\n"
                                   "Frag : typo\nC1\nC2 C1 1.4\nC3 C2 1.4 C1 l20\n\nFrag : cut\nC1\nC2 C1\n";
  CapturedMessages messages;
  const std::vector<Fragment> read = ReadFragmentFile(twoFragments);
  ASSERT_EQ(read.size(), 2);  // "bad", "typo" and "cut" are left out; XEND1 closes "x" at once
  EXPECT_TRUE(read[1].atoms.empty());
  EXPECT_THAT(messages.texts, testing::ElementsAre(testing::HasSubstr("line 11 names no known element"),
                                                   testing::HasSubstr("line 19 gives \"l20\" where a number"),
                                                   testing::HasSubstr("line 23 gives \"\" where a number")));
}

// Accepts the fragment's atoms one after the other, the first line taking `attach` for what the fragment leaves open.
void PlaceFragment(molData& record, const Fragment& fragment, const std::vector<LineFields>& attach = {}) {
  const int offset = static_cast<int>(record.zMatrices[0].size());
  for (int k = 0; k < std::ssize(fragment.atoms); ++k) {
    LineFields fields = OfferFragmentAtom(fragment, k, offset);
    if (k < std::ssize(attach)) {
      const LineFields& open = attach[k];
      for (auto [field, given] : {std::pair{&fields.distanceAtom, &open.distanceAtom},
                                  {&fields.distance, &open.distance},
                                  {&fields.angleAtom, &open.angleAtom},
                                  {&fields.angle, &open.angle},
                                  {&fields.dihedralAtom, &open.dihedralAtom},
                                  {&fields.dihedral, &open.dihedral}}) {
        if (field->empty()) *field = *given;
      }
    }
    Accept(record, 0, fields);
  }
}

std::vector<double> Distances(const molData& record, int first, int count) {
  std::vector<double> distances;
  for (int i = first; i < first + count; ++i) {
    for (int j = i + 1; j < first + count; ++j) distances.push_back(At(record, i).DistanceTo(At(record, j)));
  }
  return distances;
}

// The distances between the source molecule's atoms of each shipped fragment, by ASE.
std::map<std::string, std::vector<double>> AseDistances() {
  const std::string printed = RunPython(R"(
import sys
sys.path.insert(0, sys.argv[1])
import generate_fragments as g
from ase.collections import g2
for name, source, atoms in g.FRAGMENTS:
    m = g2[source]
    atoms = atoms if atoms is not None else g.amino_atoms(m)
    if name == "phenyl":
        atoms = [0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11]
    print(name, *[f"{m.get_distance(i, j):.9f}" for n, i in enumerate(atoms) for j in atoms[n + 1:]])
)",
                                        {SourcePath("scripts").string()});
  std::map<std::string, std::vector<double>> distances;
  for (const std::string_view line : Split(printed, '\n')) {
    Tokens words{line};
    if (words.AtEnd()) continue;
    std::vector<double>& row = distances[std::string{words.Next()}];
    while (!words.AtEnd()) row.push_back(words.NextDouble());
  }
  return distances;
}

TEST(Fragments, ShippedFragmentsHaveTheGeometryOfTheirSourceMolecules) {
  const std::vector<Fragment> fragments = ReadFragmentFile(ReadWholeFile(SourcePath("examples/fragments.frag")));
  const auto ase = AseDistances();
  ASSERT_EQ(fragments.size(), ase.size());
  for (const Fragment& fragment : fragments) {
    SCOPED_TRACE(fragment.name);
    molData record;
    EnsureZMatrix(record);
    PlaceFragment(record, fragment);
    EXPECT_THAT(Distances(record, 0, record.atoms.size()),
                testing::Pointwise(testing::DoubleNear(1e-4), ase.at(fragment.name)));
  }

  // Phenyl on a methyl carbon is toluene, whose ring is benzene's.
  const auto named = [&](const std::string& name) { return *std::ranges::find(fragments, name, &Fragment::name); };
  molData toluene;
  EnsureZMatrix(toluene);
  PlaceFragment(toluene, named("methyl"));
  PlaceFragment(toluene, named("phenyl"),
                {{.distanceAtom = "C1",
                  .distance = "1.51",
                  .angleAtom = "H2",
                  .angle = "109.47",
                  .dihedralAtom = "H3",
                  .dihedral = "120"},
                 {.angleAtom = "C1", .angle = "120", .dihedralAtom = "H2", .dihedral = "90"},
                 {.dihedralAtom = "C1", .dihedral = "180"}});
  ASSERT_EQ(toluene.atoms.size(), 15);
  EXPECT_THAT(Distances(toluene, 4, 11), testing::Pointwise(testing::DoubleNear(1e-4), ase.at("phenyl")));
  EXPECT_NEAR(At(toluene, 0).DistanceTo(At(toluene, 4)), 1.51, 1e-9);
}

}  // namespace
}  // namespace osprey
