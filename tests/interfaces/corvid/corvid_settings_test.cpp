#include "interfaces/corvid/corvid_settings.h"

#include "base/text.h"
#include "loader/load_file.h"
#include "support/test_support.h"

namespace osprey {
namespace {

molData Rutile() { return std::move(LoadFile(SourcePath("examples/rutile.cif"), {})[0]->Current()); }

// The cell's edges as gemmi reads them from the file, over the displayed range.
std::string GemmiBox(const std::string& range) {
  return RunPython(R"(
import gemmi, sys
cell = gemmi.cif.read(sys.argv[1]).sole_block()
edges = [float(cell.find_value('_cell_length_' + axis)) for axis in 'abc']
print(' '.join('%.3f' % (edge * float(width)) for edge, width in zip(edges, sys.argv[2].split())))
)",
                   {SourcePath("examples/rutile.cif").string(), range});
}

TEST(CorvidSettings, TakeTheBoxFromTheCellOverTheDisplayedRange) {
  molData rutile = Rutile();
  CorvidSettings s = CorvidSettingsFromStructure(rutile);
  EXPECT_EQ(s.boxX + " " + s.boxY + " " + s.boxZ + "\n", GemmiBox("1 1 1"));
  EXPECT_EQ(s.sorts, (std::vector<int>{22, 8}));
  EXPECT_EQ(s.algorithm, 1);  // velocity
  EXPECT_EQ(s.global, -1);
  EXPECT_TRUE(s.stepCount.empty());

  rutile.cell->range = {{0, -1, 0}, {2, 1, 3}};
  s = CorvidSettingsFromStructure(rutile);
  EXPECT_EQ(s.boxX + " " + s.boxY + " " + s.boxZ + "\n", GemmiBox("2 2 3"));

  molData molecule;
  molecule.AddAtom(8, {0, 0, 0});
  EXPECT_TRUE(CorvidSettingsFromStructure(molecule).boxX.empty());
}

TEST(CorvidSettings, OfACorvidOutputAreReadBackWithItsTimeStep) {
  const TemporaryFolder folder;
  molData record = Rutile();
  record.source.formatCode = Format::Corvid;
  record.source.fileName = folder.Write("md.out", "GLOBAL = 10\nNumber of Steps in run: 2500\nTimestep: 0.001\n"
                                                  "Simulation starts now...\n");
  record.mdTimeStep = 0.001;
  CorvidSettings s = CorvidSettingsFromStructure(record);
  EXPECT_EQ(s.global, 1);
  EXPECT_EQ(s.stepCount, "2500");
  EXPECT_EQ(s.stepSize, "0.001000");
  EXPECT_EQ(s.outputEvery, "0");  // the echo did not report it
  EXPECT_EQ(s.algorithm, -1);
  EXPECT_EQ(s.boxZ, "2.959");

  // A run whose output is gone keeps the structure's values, and says so.
  std::filesystem::remove(record.source.fileName);
  const CapturedMessages messages;
  s = CorvidSettingsFromStructure(record);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_THAT(messages.texts[0], testing::HasSubstr("are not read back"));
  EXPECT_EQ(s.stepSize, "0.001000");
  EXPECT_EQ(s.boxX, "4.594");
}

}  // namespace
}  // namespace osprey
