#include "base/text.h"
#include "preferences/element_table.h"
#include "support/test_support.h"

namespace osprey {
namespace {

TEST(Elements, SymbolsAndMassesAgreeWithAse) {
  std::vector<std::string> arguments;
  for (int z = 0; z < kElementCount; ++z) {
    arguments.push_back(Sprintf("%s:%f", ElementSymbol(z), BuiltInElements()[z].mass));
    EXPECT_EQ(ElementIndexOfSymbol(ToUpper(ElementSymbol(z))), z);
  }
  // The masses of the radioactive elements name one isotope or another.
  RunPython(R"(
import sys
from ase.data import atomic_masses, chemical_symbols
for z, row in enumerate(sys.argv[1:]):
    symbol, mass = row.split(':')
    assert symbol == chemical_symbols[z], row
    assert z == 0 or abs(float(mass) / atomic_masses[z] - 1) < (0.001 if z < 43 else 0.025), row
)",
            arguments);
  const ElementTable table;
  EXPECT_NEAR(6 * table[6].mass + 6 * table[1].mass, 78.114, 1e-9);
  EXPECT_NEAR(table[6].mass + 4 * table[17].mass, 153.823, 1e-9);
}

TEST(Elements, LabelsNameTheirElement) {
  for (const auto& [label, element] : std::map<std::string, int>{{"CA", 20},
                                                                 {"cl", 17},
                                                                 {"C1", 6},
                                                                 {"C 1", 6},
                                                                 {"C12", 6},
                                                                 {"  Na1", 11},
                                                                 {"Fe3+", 26},
                                                                 {"Na+", 11},
                                                                 {"X1", 0},
                                                                 {"Si  0.0", 14},
                                                                 {"O\t1", 8},
                                                                 {"H'", 1}}) {
    EXPECT_EQ(ElementIndexOfSymbol(label), element) << label;
  }
  for (const char* label : {"", " ", "Carbon", " Carbon", "OW", "Q", "1H", "C_a", "\xC3\x85"}) {
    EXPECT_EQ(ElementIndexOfSymbol(label), std::nullopt) << label;
  }
}

TEST(Elements, NumbersOutsideTheTableGiveNeutralValues) {
  ElementTable table;
  for (const int z : {-1, kElementCount}) {
    EXPECT_EQ(ElementSymbol(z), "");
    EXPECT_EQ(table[z].radius, 0.001);
    EXPECT_EQ(table[z].mass, 0);
    EXPECT_THROW(table.Edit(z), Error);
  }
}

// Copies share their rows, yet each stays its own: an edit reaches no other copy, nor the built-in values.
TEST(Elements, AnEditedCopyLeavesTheOthersAsTheyWere) {
  const ElementTable loaded;
  ElementTable record = loaded;
  ElementTable moved = std::move(record);
  moved.Edit(26).radius = 2.5;
  EXPECT_EQ(record[26].radius, 1.16);  // a table moved from is still whole
  EXPECT_EQ(loaded[26].radius, 1.16);
  EXPECT_EQ(ElementTable{}[26].radius, 1.16);
  EXPECT_EQ(moved[26].radius, 2.5);
  EXPECT_NE(moved, loaded);
  moved.Edit(26).radius = 1.16;
  EXPECT_EQ(moved, loaded);
}

TEST(Elements, ValenceElectrons) {
  const int cases[][4] = {{1, 1, 1, 1},  {6, 4, 4, 4},     {26, 8, 8, 8},  {31, 3, 13, 13},
                          {56, 2, 2, 2}, {64, 10, 10, 3},  {72, 4, 18, 4}, {82, 4, 28, 14},
                          {92, 6, 6, 3}, {118, 8, 32, 18}, {119, 0, 0, -1}};
  for (const auto& [z, outer, withFilledShells, simple] : cases) {
    EXPECT_EQ(ValenceElectronsOfZ(z, false), outer) << z;
    EXPECT_EQ(ValenceElectronsOfZ(z, true), withFilledShells) << z;
    EXPECT_EQ(ValenceElectronsOfZSimple(z), simple) << z;
  }
}

}  // namespace
}  // namespace osprey
