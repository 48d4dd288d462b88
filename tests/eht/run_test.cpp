// Whole runs of the engine on small molecules, judged by closed forms and by NumPy (scripts/eht_judge.py).
#include <cmath>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "eht/engine.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& pieces) { return Join(pieces, ""); }

// The levels of the energies block, in order.
std::vector<double> Levels(const std::string& report) {
  std::vector<double> levels;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(":--->");
    if (at != line.npos) levels.push_back(std::stod(line.substr(at + 5)));
  }
  return levels;
}

EhtRun Solved(const std::string& job) {
  EhtRun run;
  const std::vector<std::string> lines = Lines(job);
  ParseEhtInput(run, lines, StandardEhtParameters());
  if (run.cell.usingZmat) ZmatrixToCartesian(run, run.cell.atoms, run.cell.numAtoms, 0, false);
  PrintDistanceMatrix(run);
  BuildMolecularOverlap(run);
  BuildMolecularHamiltonian(run);
  EXPECT_TRUE(SolveGeneralizedEigenproblem(run.hamiltonian, run.overlap, run.numOrbs, run.eigenset));
  return run;
}

constexpr const char* kHydrogen =
    "H2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 0.74\nelectrons\n2\nprint\noverlap pop\nnet charge\nend_print\n";

TEST(Run, HydrogenMoleculeMatchesTheClosedForms) {
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines(kHydrogen), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string report = Joined(result.report);
  const double x = 1.3 * 0.74 * 1.889644746;
  const double s = std::exp(-x) * (1 + x + x * x / 3);
  EXPECT_NEAR(s, 0.6364, 1e-4);
  const std::vector<double> levels = Levels(report);
  ASSERT_EQ(levels.size(), 2u);
  // Printed with %8.6lg: six significant digits.
  EXPECT_NEAR(levels[0], (-13.6 - 1.75 * 13.6 * s) / (1 + s), 1e-3);
  EXPECT_NEAR(levels[1], (-13.6 + 1.75 * 13.6 * s) / (1 - s), 1e-3);
  EXPECT_NEAR(levels[0], -17.567, 1e-3);
  EXPECT_NEAR(levels[1], 4.254, 1e-3);
  EXPECT_THAT(report, HasSubstr("#EHT_OUTPUT version: 3\n\n#JOB_TITLE: H2\n"));
  EXPECT_THAT(report, testing::ContainsRegex("1 H: -?0.000000\n2 H: -?0.000000\n"));

  const EhtRun run = Solved(kHydrogen);
  EhtRun populated = run;
  populated.orbitalOccups = {2, 0};
  std::vector<double> op, net, gross;
  CalcMullikenPopulations(populated, run.overlap, populated.orbitalOccups, run.eigenset, op, net, gross);
  EXPECT_NEAR(op[1], 2 * s / (1 + s), 1e-9);
  EXPECT_NEAR(op[1], 0.778, 1e-3);
}

}  // namespace
}  // namespace osprey
