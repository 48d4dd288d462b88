// FPLO's output: the lattice vectors and the Cartesian sites of the primitive cell, in bohr, for each geometry.
#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

Matrix3 ReadLattice(TextFileReader& lines) {
  Matrix3 lattice;
  for (Vector3& row : lattice.rows)
    row = LineNumbers{lines, After(lines.Require("the lattice vectors"), ":"), {}}.Vector("A lattice vector");
  return lattice * kAngstromPerBohr;
}

// The columns between the element and the position differ between versions.
std::vector<AtomSite> ReadSites(ReaderContext& context, int count) {
  TextFileReader& lines = context.lines;
  if (!lines.SkipTo("Element")) lines.Fail("The file ends before the sites");
  std::vector<AtomSite> sites;
  // The rows are numbered 1, 2, 3 and name their element: a row lost, given twice or whose number was cut out would
  // give the sites after it other places or elements.
  const auto numberOfRow = [](std::string_view line) -> std::optional<int> {
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.size() < 5 || !IsLetter(words[1][0])) return std::nullopt;
    return ParseInt(words[0]);
  };
  while (std::ssize(sites) < count) {
    lines.Require("the last site");
    if (numberOfRow(lines.Line()) != std::ssize(sites) + 1)
      lines.Fail(Sprintf("The row of site %d is out of its place", sites.size() + 1));
    LineNumbers row{lines};
    const int element = context.ElementOf(row.Skip().Word());
    while (ParseInt(row.Words().Peek())) row.Skip();
    sites.push_back({element, row.Vector("A coordinate") * kAngstromPerBohr});
    if (!lines.LineIsComplete()) lines.Fail("The line is cut off");
  }
  if (lines.ReadNextLine()) {
    if (numberOfRow(lines.Line()))
      lines.Fail(Sprintf("The sites' rows run past the %d that the heading counts", count));
    lines.Unread();
  }
  return sites;
}

void ReadFploFileLines(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  std::vector<Snapshot> snapshots;
  std::optional<Matrix3> lattice;
  int spaceGroup = 0;
  bool isMolecule = false;
  // Each SCF iteration from the first on prints its energies, "EE:" under a heading that names them, before its own
  // line: one lost would leave the step with the energy of the iteration before, and one cut short with another
  // column's.
  std::size_t energyColumns = 0;
  bool iterationHasEnergy = true, energyLost = false;
  const auto readBlock = [&] {
    const std::string_view line = Trim(lines.Line());
    const std::string_view label = Trim(Before(line, ":"));
    LineNumbers values{lines, After(line, ":"), {}};
    if (line == "lattice vectors") {
      lattice = ReadLattice(lines);
    } else if (label == "Number of sites") {
      AppendIfMoved(snapshots, {ReadSites(context, values.Int("The number of sites")), lattice}, 1e-7);
    } else if (label == "Space group") {
      spaceGroup = values.Int("The space group");
    } else if (label == "Point group" && spaceGroup == 0) {
      // The space group is printed right above the point group.
      lines.Fail("The line of the space group above the point group is lost");
    } else if (label == "Structure type") {
      isMolecule = values.Word() == "Molecule";
    } else if (Contains(line, "total energy") && Contains(line, "kinetic energy")) {
      energyColumns = 0;
      for (std::string_view rest = line; Contains(rest, "energy"); rest = After(rest, "energy")) ++energyColumns;
    } else if (label == "EE" && !snapshots.empty()) {
      iterationHasEnergy = true;
      if (const std::size_t count = SplitWords(After(line, ":")).size(); energyColumns != 0 && count != energyColumns)
        lines.Fail(Sprintf("The line EE holds %d numbers, and its heading names %d energies", count, energyColumns));
      snapshots.back().energy = values.Double("The energy");
    } else if (line.starts_with("SCF: iteration")) {
      const std::optional<int> iteration = ParseInt(Tokens{After(line, "iteration")}.Next());
      if (iteration && *iteration > 0 && !std::exchange(iterationHasEnergy, false) && !std::exchange(energyLost, true))
        context.Note(Sprintf("SCF iteration %d gives no energies (EE); the energy shown may be that of the iteration "
                             "before.",
                             *iteration),
                     lines.GetLineNumber());
      if (iteration && *iteration == 0) iterationHasEnergy = false;
    }
  };
  bool isWhole = true, isFinished = false;
  while (isWhole && lines.ReadNextLine() && lines.LineIsComplete()) {
    isWhole = ReadUnlessCutOff(context, !snapshots.empty(), "a step", readBlock);
    isFinished |= lines.Line().starts_with("TERMINATION: Finished");
    context.ReportProgress();
  }
  // A file that lacks only its last line break has that line whole.
  isFinished |= isWhole && !lines.LineIsComplete() && lines.Line().starts_with("TERMINATION: Finished");
  // Cut before its closing line, the run's last energy is that of an iteration on the way, which must be said.
  if (isWhole && !isFinished && !snapshots.empty()) context.NoteCutOff("the rest of the output");

  for (Snapshot& snapshot : snapshots) {
    if (isMolecule) snapshot.lattice.reset();
    // A crystal's sites follow its lattice vectors: without their heading the sites would have no cell.
    if (!isMolecule && !snapshot.lattice) throw Error{"The crystal's sites come without lattice vectors before them."};
  }
  AddSnapshots(context, snapshots);
  AdoptSpaceGroup(context, spaceGroup);
}

}  // namespace

void ReadFploFile(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadFploFileLines(context); });
}

}  // namespace osprey
