// The DOS and COOP data sets broadened from the report's level lists, and the crystal jobs of the Hueckel window.
#include "interfaces/eht/eht_import.h"

#include <cmath>
#include <random>

#include "base/text.h"
#include "interfaces/eht/eht_job.h"
#include "loader/load_file.h"
#include "loader/load_property.h"
#include "support/test_support.h"

namespace osprey {
namespace {

std::vector<std::string> Lines(const std::vector<std::string>& pieces) {
  std::vector<std::string> lines;
  const std::string text = Join(pieces, "");
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

// A normalised Gaussian on a 0.01 eV grid: the density sums to the number of levels.
TEST(EhtImport, BroadenedDensityHoldsEveryLevel) {
  std::minstd_rand random{7};
  std::uniform_real_distribution<double> energy(-20, -5);
  std::vector<Level> levels(300);
  for (Level& level : levels) level = {energy(random), 1.0};
  std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.energy < b.energy; });
  const double eMin = levels.front().energy - 5, eMax = levels.back().energy + 5;
  const int steps = int(std::ceil((eMax - eMin) / 0.01));
  const std::vector<double> density = BroadenLevels(levels, eMin, steps);
  double sum = 0;
  for (double d : density) sum += d * 0.01;
  EXPECT_NEAR(sum, 300, 1e-3);
  // At a lone level the peak is sqrt(8 / pi) exp(-8 dE^2).
  const std::vector<Level> one{{-10.0, 2.0}};
  const std::vector<double> peak = BroadenLevels(one, -15, 1000);
  EXPECT_NEAR(peak[500], 2 * std::sqrt(8 / 3.141592653589793), 1e-9);
  EXPECT_NEAR(peak[525], 2 * std::sqrt(8 / 3.141592653589793) * std::exp(-8 * 0.25 * 0.25), 1e-9);
  EXPECT_EQ(peak[0], 2 * std::sqrt(8 / 3.141592653589793) * std::exp(-8 * 25.0));
}

EhtResult ReportWithCurves() {
  EhtResult result;
  result.ok = true;
  result.report = {"#EHT_OUTPUT version: 3\n", "#Fermi_Energy: -11.5\n", "# COOP (Crystal Orbital Overlap Population)\n",
                   "3 curves will be generated.\n"};
  for (int c = 0; c < 3; ++c) {
    result.report.push_back("#BEGIN CURVE\n");
    for (int k = 0; k < 4; ++k) result.report.push_back(Sprintf("%f %f\n", 0.1 * (c + 1), -20.0 + 3 * k));
    result.report.push_back("#END CURVE\n");
  }
  result.report.push_back("### TOTAL DENSITY OF STATES\n#BEGIN CURVE\n");
  result.report.push_back("2.0 -20.0\n2.0 -10");  // an element may end inside a line
  result.report.push_back(".0\n#END CURVE\n");
  return result;
}

TEST(EhtImport, DosAndCoopBlocksBecomeGrids) {
  const EhtImport import = ImportResults(ReportWithCurves(), true);
  EXPECT_EQ(import.fermiEnergy, -11.5) << "read without band data";
  ASSERT_GE(import.dos.size(), 8u);
  EXPECT_EQ(import.dos[1], "#E_min: -25.0000\n");
  EXPECT_EQ(import.dos[2], "#E_max: -5.0000\n");
  EXPECT_EQ(import.dos.size(), 5u + 2001u + 2u);
  EXPECT_EQ(import.dos.back(), "#FERMI_ENERGY: -11.500000\n  \n");
  ASSERT_GT(import.coop.size(), 6u);
  const std::vector<std::string_view> line = SplitWords(import.coop[5]);
  EXPECT_EQ(line.size(), 4u) << "three curves and the energy";
  EXPECT_EQ(import.coop.back(), "#FERMI_ENERGY: -11.500000\n");
  EXPECT_TRUE(ImportResults(ReportWithCurves(), false).dos.empty());
  // The program's own readers take both data sets.
  EXPECT_EQ(ReadPropertyText(import.dos, PropertyType::EhtDos).size(), 1u);
  EXPECT_EQ(ReadPropertyText(import.coop, PropertyType::EhtCoop).size(), 1u);
  // Levels of a broken job, millions or billions of grid points apart, are refused rather than broadened.
  for (const char* far : {"2.0 -3.1e9\n2.0 -10", "2.0 -2.0e4\n2.0 -10"}) {
    EhtResult spread = ReportWithCurves();
    spread.report[spread.report.size() - 2] = far;
    EXPECT_THAT([&] { ImportResults(spread, true); }, FailsWith("too wide to broaden")) << far;
  }
  // A Walsh series has a density of states at every step: five of 900,000 lines each are more than all may take.
  EhtResult series;
  series.ok = true;
  for (int step = 0; step < 5; ++step)
    series.report.push_back("### TOTAL DENSITY OF STATES\n#BEGIN CURVE\n2.0 -9000.0\n2.0 -10.0\n#END CURVE\n");
  EXPECT_THAT([&] { ImportResults(series, true); }, FailsWith("would take more than 4000000 lines"));
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

molData Atoms(const std::vector<std::pair<int, Vector3>>& atoms) {
  molData record;
  for (const auto& [element, position] : atoms) record.AddAtom(element, position);
  return record;
}

struct LatticeCase {
  const char* name;
  molData record;
  EhtJobOptions options;
};

std::vector<LatticeCase> LatticeCases() {
  EhtJobOptions chain{.system = EhtSystem::Lattice, .dimension = 1, .band = true, .dos = true, .coop = true,
                      .coopCount = 1};
  chain.path = {"Gamma -> X"};
  chain.coopRows[0] = {"ATOM", 1, 1, 2};
  // A lattice job gets its k points from the band path.
  EhtJobOptions slab{.system = EhtSystem::Lattice, .dimension = 2, .pointsPerSegment = "5", .band = true};
  slab.path = {"Gamma -> X"};
  EhtJobOptions crystal{.system = EhtSystem::Lattice, .dimension = 3, .band = true};
  crystal.path = {"Gamma -> X", "X -> M"};
  return {
      {"hydrogen chain, band, DOS and COOP", Atoms({{1, {0, 0, 0}}, {1, {0.74, 0, 0}}}), chain},
      {"carbon slab", Atoms({{6, {0, 0, 0}}, {6, {0.7, 1.2, 0}}}), slab},
      {"rock salt with its cell", LoadFile(SourcePath("examples/rock_salt.cif"), {}).at(0)->Current(), crystal},
  };
}

// Until the engine runs lattices, these jobs are refused; each must run without a message once it does.
TEST(EhtLatticeJobs, ComposedChainSlabAndCrystalJobsRun) {
  for (const LatticeCase& c : LatticeCases()) {
    CapturedMessages messages;
    const EhtResult result = RunEhtJob(Lines(ComposeJob(c.record, c.options, {})), StandardEhtParameters(), {});
    EXPECT_TRUE(result.ok) << c.name;
    EXPECT_THAT(messages.texts, testing::IsEmpty()) << c.name;
    const EhtImport import = ImportResults(result, c.options.dos);
    EXPECT_EQ(!import.band.empty(), c.options.band) << c.name;
    EXPECT_EQ(!import.dos.empty(), c.options.dos) << c.name;
    EXPECT_EQ(!import.coop.empty(), c.options.coop) << c.name;
  }
}

// Structure, job, report and back: the cell and the distances to 1e-5 A.
TEST(EhtLatticeJobs, CrystalComesBackWithItsCell) {
  const molData salt = LoadFile(SourcePath("examples/rock_salt.cif"), {}).at(0)->Current();
  EhtJobOptions options{.system = EhtSystem::Lattice, .dimension = 3, .pointsPerSegment = "3", .band = true};
  options.path = {"Gamma -> X"};
  const EhtResult result = RunEhtJob(Lines(ComposeJob(salt, options, {})), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok);
  const molData back = OpenEhtResults(ImportResults(result, false), false, {})->Current();
  ASSERT_TRUE(back.cell.has_value());
  const CellConstants &a = salt.cell->Constants(), &b = back.cell->Constants();
  for (auto [x, y] : {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.alpha, b.alpha}, {a.beta, b.beta},
                      {a.gamma, b.gamma}})
    EXPECT_NEAR(x, y, 1e-5);
  EXPECT_EQ(back.CurrentStep().baseAtoms.size(), 8u);
}

// The end atoms stand after the atoms, one lattice vector from atom 1 in the crystal's fractions.
TEST(EhtLatticeJobs, CrystalJobNamesItsEndAtoms) {
  const molData salt = LoadFile(SourcePath("examples/rock_salt.cif"), {}).at(0)->Current();
  const std::vector<std::string> lines =
      Lines(ComposeJob(salt, {.system = EhtSystem::Lattice, .dimension = 3}, {}));
  EXPECT_THAT(lines, testing::Contains("geometry Crystallographic"));
  const auto count = std::find(lines.begin(), lines.end(), ";number of atoms");
  ASSERT_NE(count, lines.end());
  EXPECT_EQ(count[1], "11");
  const auto first = count + 3;
  const std::vector<std::string_view> atom1 = SplitWords(*first);
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::string_view> end = SplitWords(first[8 + i]);
    ASSERT_EQ(end.size(), 5u);
    EXPECT_EQ(end[0], Sprintf("%d", 9 + i));
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(std::stod(std::string{end[2 + axis]}), std::stod(std::string{atom1[2 + axis]}) + (axis == i),
                  1e-9);
  }
  EXPECT_THAT(lines, testing::Contains("1 9"));
  EXPECT_THAT(lines, testing::Contains("5.640000 5.640000 5.640000"));
  EXPECT_THAT(lines, testing::Contains("nonweighted"));
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// The band page and the densities of one run share the run's Fermi energy: seen from E_F, or absolute, they have one
// energy zero under one axis label.
TEST(EhtImport, BandAndDosPagesShareTheRunsFermiEnergy) {
  const std::string job =
      "H chain\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0.8 0 0\n3 H 1.9 0 0\nlattice\n1\n4\n1 3\nelectrons\n2\n"
      "k points auto\n8\naverage properties\nband\n6\n2\nG 0 0 0\nX 0.5 0 0\n";
  const EhtResult result = RunEhtJob(Lines(std::vector<std::string>{job}), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok);
  std::optional<double> reported;
  for (const std::string& line : result.report)
    if (line.starts_with("#Fermi_Energy:")) reported = std::stod(line.substr(14));
  ASSERT_TRUE(reported);
  const molData record = OpenEhtResults(ImportResults(result, true), false, {})->Current();
  int pages = 0;
  for (const PropertyItem& item : record.properties) {
    if (item.type != PropertyType::EhtBands && item.type != PropertyType::EhtDos) continue;
    ++pages;
    ASSERT_TRUE(item.record.fermiEnergy) << item.name;
    EXPECT_NEAR(*item.record.fermiEnergy, *reported, 1e-6) << item.name;
  }
  EXPECT_EQ(pages, 2);
}

std::vector<std::string> Without(std::vector<std::string> lines, std::size_t line) {
  lines.erase(lines.begin() + std::ptrdiff_t(line));
  return lines;
}

std::vector<std::string> Twice(std::vector<std::string> lines, std::size_t line) {
  lines.insert(lines.begin() + std::ptrdiff_t(line), lines[line]);
  return lines;
}

std::vector<std::string> Replaced(std::vector<std::string> lines, std::string_view from, std::string_view to) {
  for (std::string& line : lines) line = ReplaceAll(line, from, to);
  return lines;
}

std::size_t LineOf(const std::vector<std::string>& lines, std::string_view start) {
  return std::size_t(std::ranges::find_if(lines, [&](const std::string& line) { return line.starts_with(start); }) -
                     lines.begin());
}

// The DOS, COOP and band files of a run read whole and without a word. Their headers give the energies of the rows
// and the counts of the band's k points, so a row lost or repeated, a header line lost or a count cut out is refused;
// a lost Fermi energy is said.
TEST(EhtImport, OwnFilesReadWholeAndHoldTheirRowsToTheirHeaders) {
  const std::string job =
      "co\nfat\ngeometry\n3\n1 C 0 0 0\n2 O 0.3 0.4 1.1\n3 C 0 0 3.2\nlattice\n1\n4\n1 3\n"
      "electrons\n10\nk points auto\n6\naverage properties\n"
      "coop\n2\natom 1 1 2 0 0 0\natom 2 2 1 -1 0 0\nband\n6\n3\nG 0 0 0\nX 0.5 0 0\nG 0 0 0\n";
  const EhtResult result = RunEhtJob(Lines(std::vector<std::string>{job}), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok);
  const EhtImport import = ImportResults(result, true);
  const std::vector<std::string> dos = Lines(import.dos), coop = Lines(import.coop), band = Lines(import.band);
  {
    const CapturedMessages messages;
    for (const auto& [lines, type] : {std::pair{dos, PropertyType::EhtDos}, std::pair{coop, PropertyType::EhtCoop}}) {
      const double low = std::stod(lines[1].substr(8)), high = std::stod(lines[2].substr(8));
      const PropertyItem item = ReadPropertyText(lines, type).at(0);
      const std::vector<double>& energies = item.record.dataSets.back().series[0].y;
      EXPECT_EQ(energies.size(), std::size_t(std::ceil((high - low) / 0.01 - 1e-3)) + 1) << lines[0];
      EXPECT_EQ(energies.size(), LineOf(lines, "# END") - 5) << lines[0];
      ASSERT_EQ(item.record.fermiEnergy, import.fermiEnergy);
    }
    const PropertyItem bands = ReadPropertyText(band, PropertyType::EhtBands).at(0);
    ASSERT_EQ(bands.record.dataSets.size(), 2u);
    EXPECT_EQ(bands.record.dataSets[0].series[0].y.size(), 7u);
    EXPECT_EQ(bands.record.dataSets[1].series[0].y.size(), 6u);
    EXPECT_THAT(messages.texts, testing::IsEmpty());
  }
  const std::size_t row = 5 + 300;
  for (const auto& [what, lines, type, refusal] :
       std::initializer_list<std::tuple<const char*, std::vector<std::string>, PropertyType, const char*>>{
           {"DOS row lost", Without(dos, row), PropertyType::EhtDos, "a row is lost or out of place"},
           {"DOS row repeated", Twice(dos, row), PropertyType::EhtDos, "does not rise above"},
           {"DOS step line lost", Without(dos, 3), PropertyType::EhtDos, "Line 5: The header lacks a line"},
           {"DOS first row lost", Without(dos, 5), PropertyType::EhtDos, "The first row lies at the energy"},
           {"DOS step halved", Replaced(dos, "#E_step: 0.01", "#E_step: 0.005"), PropertyType::EhtDos,
            "a row is lost or out of place"},
           {"COOP row lost", Without(coop, row), PropertyType::EhtCoop, "a row is lost or out of place"},
           {"COOP row repeated", Twice(coop, row), PropertyType::EhtCoop, "does not rise above"},
           {"COOP step line lost", Without(coop, 3), PropertyType::EhtCoop, "Line 5: The header lacks a line"},
           {"special point count cut", Replaced(band, "3 Special points", "Special points"), PropertyType::EhtBands,
            "Line 3: The count in \"Special points were done with\" is missing"},
           {"k point count cut", Replaced(band, "6 k points", "k points"), PropertyType::EhtBands,
            "Line 4: The count in \"k points connecting them. There are\" is missing"},
           {"special point lost", Without(band, 5), PropertyType::EhtBands,
            "Line 8: The special point \"; Begin band data.\" lacks its coordinates"},
           {"count line repeated", Twice(band, 4), PropertyType::EhtBands,
            "Line 6: The special point \"8 orbitals in the unit cell.\" lacks its coordinates"},
       }) {
    EXPECT_THAT([&] { ReadPropertyText(lines, type); }, FailsWith(refusal)) << what;
  }
  const CapturedMessages messages;
  for (const auto& [lines, type] : {std::pair{dos, PropertyType::EhtDos}, std::pair{coop, PropertyType::EhtCoop}}) {
    const PropertyItem item = ReadPropertyText(Without(lines, LineOf(lines, "#FERMI_ENERGY")), type).at(0);
    EXPECT_FALSE(item.record.fermiEnergy);
  }
  EXPECT_THAT(messages.texts, testing::ElementsAre(testing::HasSubstr("gives no Fermi energy"),
                                                  testing::HasSubstr("gives no Fermi energy")));
}

}  // namespace
}  // namespace osprey
