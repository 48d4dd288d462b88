#include "interfaces/gulp/gulp_potential.h"

#include "base/error.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;

struct LineCase {
  int bodyCount, kindIndex;
  std::vector<std::string> values;
  std::vector<int> options;
  std::vector<std::string> types;
  const char* lines;  // "" for none; "!" and a message for a rejection
};

// The lines follow GULP's own examples: the keyword with its option words, then the types and the numbers, as
// "buck" / "Ba core O shel 4000.0 0.2913 0.0 0.0 8.0".
TEST(GulpPotential, EveryKindWritesGulpsLayout) {
  const LineCase cases[] = {
      {1, 0, {"15.0", ""}, {3, 1}, {"O/shel"}, "spring kcal\nO shel 15.000000\n"},
      {1, 0, {"0", "1"}, {}, {"O"}, "!Spring Potential not possible due to wrong parameters!"},
      {1, 1, {"2.5", "", "0.1"}, {3, 2}, {"O"}, "boselfenergy kjmol\nO 2.500000 0.100000\n"},
      {1, 2, {"1 CH", "10", "1.2", "0.3"}, {}, {"O shel"}, "bsm exponential\nO shel 10.000000 0.300000 1.200000\n"},
      {1, 2, {"0 CH", "10", "1.2", "0.3"}, {}, {"O shel"}, "bsm\nO shel 10.000000 1.200000\n"},
      {1, 3, {"5", "0.2"}, {}, {"O"}, "cosh-spring\nO 5.000000 0.200000\n"},
      {1, 4, std::vector<std::string>(10, "1"), {}, {"O"}, ""},
      {2,
       0,
       {"0", "12", "12", "6", "0.01", "3.4"},
       {3, 2, 4, 1, 1, 1},
       {"Ar", "Ar"},
       "lennard epsilon 12 6 inter kjmol ener\nAr Ar 0.010000 3.400000 12.000000\n"},
      {2,
       0,
       {"0", "12", "", "", "", "3.4"},
       {},
       {"Ar", "Ar"},
       "!Lennard-Jones Potentials not possible due to wrong parameters!"},
      {2, 1, {"0", "10"}, {1, 2}, {"O core", "O core"}, "coulomb intra\nO core O core 10.000000\n"},
      {2,
       2,
       {"0", "8", "4000", "0.2913", "0"},
       {},
       {"Ba core", "O shel"},
       "buckingham\nBa core O shel 4000.000000 0.291300 0.000000 8.000000\n"},
      {2,
       2,
       {"2.7", "16", "150000", "0.1976", "28"},
       {1, 1, 2, 2},
       {"O shel", "O shel"},
       "buckingham inter mol\nO shel O shel 150000.000000 0.197600 28.000000 2.700000 16.000000\n"},
      {2,
       2,
       {"0", "8", "4000", "0.2913", ""},
       {},
       {"Ba", "O"},
       "!Buckingham Potentials not possible due to wrong parameters!"},
      // A value that does not read whole is refused by its name, not written as 0 or as its beginning.
      {2, 2, {"0", "8", "4000", "2*0.05", "0"}, {}, {"Ba", "O"}, "!Parameter rho (Angs): \"2*0.05\" is not a number."},
      {2, 2, {"0", "8", "4000", "0.2913", "1,5x"}, {}, {"Ba", "O"},
       "!Parameter C (energy*Angs**6): \"1,5x\" is not a number."},
      {2, 2, {"0", "abc", "4000", "0.2913", "0"}, {}, {"Ba", "O"}, "!outer cutoff (Angs): \"abc\" is not a number."},
      {4, 0, {"x CH", "1 CB", "0.5", "3", "0.0", "1.5", "1.5", "1.5", "3.0"}, {}, {"C", "C", "C", "C"},
       "!A potential's marker: \"x\" is not a whole number."},
      {2,
       3,
       {"1", "10", "", "", "100", "0.3", "5"},
       {4, 2},
       {"Na", "Cl"},
       "general grad\nNa Cl 100.000000 0.300000 5.000000 1.000000 10.000000\n"},
      {2,
       4,
       {"0", "1.8", "4.756", "2.135", "1.527"},
       {1, 2},
       {"S core", "O shel"},
       "morse intra\nS core O shel 4.756000 2.135000 1.527000 1.800000\n"},
      {2,
       5,
       {"0", "2", "1.0", "", "20", "5", ""},
       {},
       {"O", "H"},
       "harmonic k3\nO H 20.000000 5.000000 1.000000 0.000000 2.000000\n"},
      {2,
       5,
       {"0", "2", "1.0", "", "", "", ""},
       {},
       {"O", "H"},
       "!Harmonic Potential is not possible due to wrong parameters(-count)!"},
      {2,
       6,
       {"0", "3.77", "1 CB", "7.05", "2.09", "0.6", "1.0"},
       {3, 1},
       {"Si", "Si"},
       "sw2jb kcal\nSi Si 7.050000 2.090000 0.600000 1.000000 3.770000\n"},
      {2,
       6,
       {"0", "3.77", "0 CB", "7.05", "2.09", "0.6", "1.0"},
       {},
       {"Si", "Si"},
       "sw2\nSi Si 7.050000 2.090000 0.600000 3.770000\n"},
      {3,
       0,
       {"0", "1.8", "0 CH", "7.75", "", "", "109.47", "", "", "1.8", "", "3.2", ""},
       {},
       {"S core", "O shel", "O shel"},
       "three\nS core O shel O shel 7.75 109.47 1.8 1.8 3.2\n"},
      {3,
       0,
       {"0", "1.8", "0 CH", "7.75", "0.5", "", "109.47", "", "", "1.8", "", "3.2", ""},
       {},
       {"S", "O", "O"},
       "three\nS O O 7.75 0.5 0 109.47 1.8 1.8 3.2\n"},
      {3,
       0,
       {"0", "1.8", "0 CH", "7,75", "", "", "109,47", "", "", "1.8", "", "3.2", ""},
       {},
       {"S", "O", "O"},
       "three\nS O O 7.75 109.47 1.8 1.8 3.2\n"},  // a decimal comma as GULP reads it
      {3,
       0,
       {"0", "3", "1 CH", "2", "", "", "100", "0.3", "0.4", "3.1", "", "3.2", ""},
       {3, 1, 1, 2},
       {"Si", "O", "O"},
       "three exponential intra kcal\nSi O O 2 100 0.3 0.4 3 3.1 3.2\n"},
      {3,
       0,
       {"0", "3", "3 CH", "2", "", "", "100", "", "", "", "", "", ""},
       {},
       {"Si", "O", "O"},
       "three cosine\nSi O O 2 100\n"},
      {3,
       1,
       {"0.5", "3", "2", "1", "1.1", "1.2", "3.1", "0", "3.2", ""},
       {},
       {"Si", "O", "O"},
       "exponential\nSi O O 2 1 1.1 1.2 0.5 3 3.1 3.2\n"},
      {3,
       2,
       {"0", "3.77", "1 CB", "21", "109.47", "1.2", "1.2", "3.77", "", "3.77", "", "0.5"},
       {},
       {"Si", "Si", "Si"},
       "sw3jb\nSi Si Si 21 109.47 1.2 1.2 0.500000 3.77 3.77 3.77\n"},
      {3, 3, {}, {}, {"O", "H", "O"}, ""},
      {4,
       0,
       {"1 CH", "1 CB", "0.5", "3", "0.0", "1.5", "1.5", "1.5", "3.0"},
       {2, 1},
       {"C", "C", "C", "C"},
       "torsion esff dreiding bond\nC C C C 0.5 0.0 3 1.5 1.5 1.5 3.0\n"},
      {4,
       0,
       {"0 CH", "0 CB", "0.5", "3", "0.0", "1.5", "1.5", "1.5", "3.0"},
       {},
       {"C", "C", "C", "C"},
       "torsion\nC C C C 0.5 3 0.0 1.5 1.5 1.5 3.0\n"},
      {4, 1, {}, {}, {"C", "C", "C", "C"}, ""},
  };
  for (const LineCase& c : cases) {
    const GulpPotential potential{c.bodyCount, c.kindIndex, 0, c.values, c.options, c.types};
    const std::string expected = c.lines;
    if (expected.starts_with('!')) {
      try {
        GulpPotentialLines(potential);
        ADD_FAILURE() << expected;
      } catch (const Error& problem) {
        EXPECT_EQ(problem.what(), expected.substr(1));
      }
    } else {
      EXPECT_EQ(GulpPotentialLines(potential), expected) << c.bodyCount << "/" << c.kindIndex;
    }
  }
}

TEST(GulpPotential, TableAgreesWithTheKindLists) {
  // valueCount of every kind with a form: parameters plus the two cutoffs.
  const std::pair<std::string_view, int> counts[] = {
      {"spring", 2},      {"boselfenergy", 3},  {"bsm", 3},      {"cosh-spring", 2},
      {"uff1", 10},       {"Lennard-Jones", 6}, {"Coulomb", 2},  {"buckingham", 5},
      {"general", 7},     {"morse", 5},         {"harmonic", 7}, {"sw2", 6},
      {"three-body", 12}, {"exponential", 10},  {"sw3", 11},     {"torsion", 7}};
  for (const auto& [keyword, count] : counts) {
    const auto kinds = GulpPotentialKinds();
    const auto kind = std::ranges::find(kinds, keyword, &GulpPotentialKind::keyword);
    ASSERT_NE(kind, kinds.end()) << keyword;
    EXPECT_EQ(static_cast<int>(kind->parameters.size()) + (kind->hasCutoffs ? 2 : 0), count) << keyword;
  }
  for (const GulpPotentialKind& kind : GulpPotentialKinds()) {
    if (kind.keyword == "three-body" || kind.keyword == "sw3") {
      EXPECT_THAT(std::string{kind.parameters[kind.keyword == "sw3" ? 1 : 3].label}, HasSubstr("degrees"));
    }
  }
  EXPECT_FALSE(GulpKindOf(3, 3).HasForm());
  EXPECT_FALSE(GulpKindOf(1, 4).HasLine());
  EXPECT_THROW(GulpKindOf(2, 7), Error);
  EXPECT_EQ(GulpListLine({2, 2, 5, {}, {}, {"Ba core", "O shel"}}), "buckingham Ba core O shel");
}

}  // namespace
}  // namespace osprey
