#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/text.h"
#include "loader/load_grid.h"
#include "readers/open_text.h"

namespace osprey {
namespace {

constexpr const char* kSilicon =
    "&control\n/\n&system ibrav=2, celldm(1)=10.2, nat=2, ntyp=1\n/\nATOMIC_SPECIES\nSi 28.086 Si.UPF\n"
    "ATOMIC_POSITIONS crystal\nSi 0.00 0.00 0.00\nSi 0.25 0.25 0.25\n";

// A 2 x 2 x 2 grid along the cube's edges: x y z, distance, real and imaginary part.
std::string WaveFunction(int points) {
  std::string text = "#lobster Spin 1 Kpoint 1 band 1 2 2 2\n";
  for (int i = 0; i < points; ++i) text += Sprintf("%d %d %d 0 %d 0\n", i / 4, (i / 2) % 2, i % 2, i + 1);
  return text;
}

TEST(LobsterCompanions, ChargesAndWaveFunctionsBesideAPwxInput) {
  const TemporaryFolder folder;
  folder.Write("CHARGE.lobster",
               "MULLIKEN and LOEWDIN POPULATION ANALYSIS\n\n  atom#  atom  Mulliken charge  Loewdin "
               "charge\n  1  Si  0.10  0.05\n  2  Si  -0.10  -0.05\n\n");
  folder.Write("PAWWaveFunctionPlotOf_band1", WaveFunction(8));
  folder.Write("LCAOWaveFunction_short", WaveFunction(7));
  // a wave function along a line: its heading has no three counts, and it is no page
  folder.Write("PAWWaveFunctionPlotOf_line", "#lobster Spin 1 Kpoint 1 band 1 100\n0 0 0 0 1 0\n");
  const molData record = LoadFile(folder.Write("si.in", kSilicon), {}).at(0)->Current();

  // every atom of the filled crystal carries the charges of its site
  ASSERT_FALSE(record.atoms.empty());
  for (const AtomRecord& atom : record.atoms) {
    const double sign = atom.fileIndex == 0 ? 1 : -1;
    EXPECT_DOUBLE_EQ(atom.GetValue(AtomValue::Charge1, 0), sign * 0.10) << atom.number;
    EXPECT_DOUBLE_EQ(atom.GetValue(AtomValue::Charge2, 0), sign * 0.05) << atom.number;
  }
  EXPECT_EQ(record.values.charge1Name, "Mulliken");

  // the count and the space group come before the lines of the pages
  EXPECT_EQ(record.source.infoText,
            "PWSCF\n2 Atoms found\nSpcgrp P1\nLOBSTER 3D Data-Module\nLOBSTER 3D Data-Module\n");
  ASSERT_EQ(record.surfacePages.size(), 2u);
  const GridSource& good = record.surfacePages[0].source;
  EXPECT_EQ(good.file.filename(), "PAWWaveFunctionPlotOf_band1");
  const std::vector<IsoDataSet> grids = LoadVolumetricData(good, record, {});
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(grids[0].values.size(), 8u);
  EXPECT_EQ(grids[0].layout, GridLayout::RepeatsFarPlane);
  EXPECT_DOUBLE_EQ(grids[0].values.back(), 8);
  EXPECT_EQ(grids[0].name, "Lobster 3D");  // the entry of the page's data choice
  // a file cut short is refused
  EXPECT_THAT([&] { LoadVolumetricData(record.surfacePages[1].source, record, {}); },
              FailsWith("ends before the end of the grid"));
}

// A grid whose heading lost a word or two, or that was cut inside it, is offered and refused when shown, where it was
// left out unsaid; a plot along a line, whose heading has eight words and a row a point, is still no page.
TEST(LobsterCompanions, AGridWhoseHeadingIsDamagedIsRefusedWhenShown) {
  const std::string grid = WaveFunction(8);
  for (const std::string& damaged :
       {ReplaceAll(grid, " 2 2 2\n", " 2 2\n"), ReplaceAll(grid, " 2 2 2\n", " 2\n"), grid.substr(0, 20)}) {
    const TemporaryFolder folder;
    folder.Write("PAWWaveFunctionPlotOf_band1", damaged);
    folder.Write("PAWWaveFunctionPlotOf_line", "#lobster Spin 1 Kpoint 1 band 1 100\n0 0 0 0 1 0\n");
    const molData record = LoadFile(folder.Write("si.in", kSilicon), {}).at(0)->Current();
    ASSERT_EQ(record.surfacePages.size(), 1u) << damaged;
    EXPECT_EQ(record.surfacePages[0].source.file.filename(), "PAWWaveFunctionPlotOf_band1");
    EXPECT_THAT([&] { LoadVolumetricData(record.surfacePages[0].source, record, {}); },
                FailsWith("The heading does not give the three counts"));
  }
}

// A line of blanks inside the table is passed over; the table ends at the empty line before the total.
TEST(LobsterCompanions, ALineOfBlanksDoesNotEndTheTableOfCharges) {
  const TemporaryFolder folder;
  folder.Write("CHARGE.lobster",
               "MULLIKEN and LOEWDIN POPULATION ANALYSIS\n\n  atom#  atom  Mulliken charge  Loewdin "
               "charge\n  1  Si  0.10  0.05\n        \n  2  Si  -0.10  -0.05\n\n  total  0.00  0.00\n");
  const CapturedMessages messages;
  const molData record = LoadFile(folder.Write("si.in", kSilicon), {}).at(0)->Current();
  EXPECT_TRUE(messages.texts.empty());
  ASSERT_FALSE(record.atoms.empty());
  for (const AtomRecord& atom : record.atoms) {
    const double sign = atom.fileIndex == 0 ? 1 : -1;
    EXPECT_DOUBLE_EQ(atom.GetValue(AtomValue::Charge1, 0), sign * 0.10) << atom.number;
    EXPECT_DOUBLE_EQ(atom.GetValue(AtomValue::Charge2, 0), sign * 0.05) << atom.number;
  }
}

// A garbled charge or a row cut short: the file is named and no charge is set, rather than a 0 shown as a charge.
TEST(LobsterCompanions, ChargesThatCannotBeReadAreLeftOutWholeAndSaid) {
  const char* rows[] = {"  1  Si  0.10  0.05\n  2  Si  -0.1x  -0.05\n", "  1  Si  0.10  0.05\n  2  Si  -0.10\n"};
  const char* said[] = {"The charge \"-0.1x\" is not a number", "cut short"};
  for (int i = 0; i < 2; ++i) {
    const TemporaryFolder folder;
    folder.Write("CHARGE.lobster", std::string{"MULLIKEN and LOEWDIN POPULATION ANALYSIS\n\n  atom#  atom  Mulliken "
                                               "charge  Loewdin charge\n"} +
                                       rows[i] + "\n");
    const CapturedMessages messages;
    const molData record = LoadFile(folder.Write("si.in", kSilicon), {}).at(0)->Current();
    ASSERT_EQ(messages.texts.size(), 1u) << rows[i];
    EXPECT_THAT(messages.texts[0],
                testing::AllOf(testing::HasSubstr("CHARGE.lobster is left out"), testing::HasSubstr(said[i])));
    EXPECT_FALSE(record.values.hasCharge1 || record.values.hasCharge2) << rows[i];
    for (const AtomRecord& atom : record.atoms) EXPECT_EQ(atom.GetValue(AtomValue::Charge1, 0), 0) << rows[i];
  }
  // A heading that names one kind of charges has one column of them, which goes to that kind.
  for (const bool loewdin : {false, true}) {
    const TemporaryFolder folder;
    const std::string kind = loewdin ? "Loewdin" : "Mulliken";
    folder.Write("CHARGE.lobster", ToUpper(kind) + " POPULATION ANALYSIS\n\n  atom#  atom  " + kind +
                                       " charge\n  1  Si  0.10\n  2  Si  -0.10\n\n");
    const CapturedMessages messages;
    const molData record = LoadFile(folder.Write("si.in", kSilicon), {}).at(0)->Current();
    EXPECT_TRUE(messages.texts.empty()) << kind;
    EXPECT_EQ(record.values.hasCharge1, !loewdin) << kind;
    EXPECT_EQ(record.values.hasCharge2, loewdin) << kind;
    const AtomValue value = loewdin ? AtomValue::Charge2 : AtomValue::Charge1;
    const AtomValue other = loewdin ? AtomValue::Charge1 : AtomValue::Charge2;
    EXPECT_DOUBLE_EQ(record.atoms[0].GetValue(value, 0), 0.10) << kind;
    EXPECT_EQ(record.atoms[0].GetValue(other, 0), 0) << kind;
  }
}

}  // namespace
}  // namespace osprey
