// BIOSYM car and arc files: "!BIOSYM archive N", "PBC=ON" or "PBC=OFF", then frames of a title, a "!DATE" line, for a
// periodic file "PBC a b c alpha beta gamma [group]", atom lines and "end". An atom line is: name x y z residue
// residue-number force-field-type element charge. Positions are Cartesian, the cell having a along x and b in the
// xy plane.
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/gulp/gulp.h"

namespace osprey {
namespace {

constexpr int kElementWord = 7;  // from 0

std::optional<Matrix3> ReadPbcLine(std::string_view line) {
  Tokens words{line};
  words.Skip();
  const std::vector<double> numbers = words.RemainingDoubles();
  if (numbers.size() < 6) throw Error{Sprintf("The PBC line gives no six cell constants: \"%s\"", std::string{line})};
  const std::string_view group = words.Next();
  if (!group.empty() && group != "(P1)" && group != "P1")
    throw Error{Sprintf("Only P1 cells are read from car files, not %s.", std::string{group})};
  return BuildCellMatrix({numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]});
}

// Nothing for a line that is no atom line, such as a frame's title.
std::optional<AtomSite> ScanAtomLine(ReaderContext& context, std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  if (words.size() < 4) return std::nullopt;
  Tokens numbers{line};
  numbers.Skip();
  const std::optional<Vector3> position = numbers.TryVector();
  if (!position) return std::nullopt;
  // The element column; the name ("CA" of a protein is no calcium) only where a file has none.
  const std::string_view symbol = std::ssize(words) > kElementWord ? words[kElementWord] : words[0];
  return AtomSite{context.ElementOf(symbol), *position};
}

// One frame: its title, a "!DATE" line, the PBC line, the atoms and "end". False when no frame is left.
bool ReadFrame(ReaderContext& context, bool periodic) {
  TextFileReader& lines = context.lines;
  std::optional<Matrix3> lattice;
  std::vector<AtomSite> sites;
  while (lines.ReadNextLine()) {
    const std::string_view line = Trim(lines.Line());
    if (line.empty() || line.starts_with("!")) continue;
    if (line.starts_with("PBC")) {
      lattice = ReadPbcLine(line);
    } else if (line.starts_with("end")) {
      if (sites.empty()) continue;  // the end of a molecule, or of the frame before
      if (periodic && !lattice) throw Error{"A frame of the periodic car file has no PBC line."};
      if (lattice && !context.record.cell) context.SetCell(CellRecord{*lattice});
      context.AddStep(sites, lattice);
      return true;
    } else if (const std::optional<AtomSite> site = ScanAtomLine(context, line)) {
      sites.push_back(*site);
    } else if (!sites.empty()) {
      throw Error{Sprintf("A car atom line is not understood: \"%s\"", std::string{line})};
    }
  }
  if (!sites.empty()) context.NoteCutOff("the last frame");
  return false;
}

}  // namespace

void ReadCarFile(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  if (!Contains(lines.RequireFilledLine("the BIOSYM header"), "BIOSYM"))
    throw Error{"A car file begins with \"!BIOSYM archive\"."};
  const std::string_view pbc = lines.RequireFilledLine("the PBC line");
  if (!pbc.starts_with("PBC=")) throw Error{"The second line of a car file is \"PBC=ON\" or \"PBC=OFF\"."};
  const bool periodic = Contains(pbc, "ON");
  while (ReadFrame(context, periodic)) {
  }
  if (context.record.atoms.empty()) throw Error{"The car file holds no atoms."};
}

}  // namespace osprey
