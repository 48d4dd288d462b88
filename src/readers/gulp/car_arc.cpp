// BIOSYM car and arc files: "!BIOSYM archive N", "PBC=ON" or "PBC=OFF", then frames of a title (whose last word is
// the frame's energy, where it is a number), a "!DATE" line, for a periodic file "PBC a b c alpha beta gamma [group]",
// then each molecule's atom lines closed by "end", and a second "end" that closes the frame. An atom line is: name x y z residue residue-number force-field-type element charge. Positions
// are Cartesian, the cell having a along x and b in the xy plane. Under a group other than P1 the listed atoms are
// completed by its operations, each place of the cell taken once.
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/crystal.h"
#include "readers/gulp/gulp.h"
#include "readers/periodic/input_syntax.h"

namespace osprey {
namespace {

constexpr int kElementWord = 7;  // from 0

struct PbcLine {
  Matrix3 lattice;
  std::optional<SpaceGroupSetting> group;  // none for P1
  std::string symbol;
};

PbcLine ReadPbcLine(std::string_view line) {
  Tokens words{line};
  words.Skip();
  const std::vector<double> numbers = words.DoublesUntilWord();  // the space group follows
  if (numbers.size() < 6) throw Error{Sprintf("The PBC line gives no six cell constants: \"%s\"", std::string{line})};
  PbcLine pbc{BuildCellMatrix({numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]})};
  // "(P1)", "(FM-3M)", "( P4 )", or without the brackets; the symbol may hold blanks ("P 4").
  std::string_view symbol = words.Rest();
  if (symbol.starts_with('(') && symbol.ends_with(')')) symbol = Trim(symbol.substr(1, symbol.size() - 2));
  pbc.symbol = std::string{symbol};
  if (pbc.symbol.empty()) return pbc;
  pbc.group = ParseSpaceGroupText(pbc.symbol);
  if (!pbc.group) throw Error{Sprintf("The space group \"%s\" of the car file is not known.", pbc.symbol)};
  if (pbc.group->number == 1) pbc.group.reset();
  return pbc;
}

// The atoms of the cell that the group makes of the listed ones.
std::vector<AtomSite> CompleteByGroup(const std::vector<AtomSite>& sites, const CellRecord& cell) {
  std::vector<AtomRecord> listed;
  for (const AtomSite& site : sites) listed.emplace_back(site.element, cell.ToFractional(site.position));
  std::vector<AtomSite> atoms;
  for (const AtomRecord& atom : FillCellBySymmetry(listed, cell, {.withRange = false, .sameElement = true}))
    atoms.push_back({atom.element, atom.GetPosition(0)});
  return atoms;
}

// The last word of a title, where it is a number with a decimal point: the frame's energy. A whole number ends a
// title such as "Configurations : 3   Configuration Index: 1", and is no energy.
std::optional<double> TitleEnergy(std::string_view title) {
  const std::string_view last = SplitWords(title).back();
  if (!Contains(last, ".")) return std::nullopt;
  return ParseDouble(last);
}

// The frame's energy, from the last word of its title.
void SetFrameEnergy(molData& record, const std::optional<double>& energy) {
  if (!energy) return;
  record.CurrentStep().energy1 = *energy;
  record.values.hasEnergy1 = true;
  record.values.energy1Name = "E(tot)";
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

void EndFrame(ReaderContext& context, const std::optional<PbcLine>& pbc, std::vector<AtomSite>& sites,
              const std::optional<double>& energy) {
  std::optional<Matrix3> lattice;
  if (pbc) {
    lattice = pbc->lattice;
    CellRecord cell{*lattice};
    if (pbc->group) {
      ApplySpaceGroupSetting(cell, *pbc->group);
      cell.symbolText = pbc->symbol;
      sites = CompleteByGroup(sites, cell);
    }
    if (!context.record.cell) context.SetCell(cell);
  }
  context.AddStep(sites, lattice);
  SetFrameEnergy(context.record, energy);
}

// Of the frames read, those whose title gave an energy, and the first that gave none.
struct TitleEnergies {
  int frames = 0, withEnergy = 0, firstWithout = 0;
};

// One frame: its title, a "!DATE" line, the PBC line, the molecules, each closed by "end", and the frame's "end".
// False when no frame is left.
bool ReadFrame(ReaderContext& context, bool periodic, TitleEnergies& energies) {
  TextFileReader& lines = context.lines;
  std::optional<PbcLine> pbc;
  std::optional<double> energy;
  bool titled = false, dated = false;
  bool moleculeEnded = false;  // by the "end" before this line
  std::vector<AtomSite> sites;
  const auto endFrame = [&] {
    if (periodic && !pbc) throw Error{"A frame of the periodic car file has no PBC line."};
    EndFrame(context, pbc, sites, energy);
    ++energies.frames;
    if (energy) {
      ++energies.withEnergy;
    } else if (energies.firstWithout == 0) {
      energies.firstWithout = energies.frames;
    }
    return true;
  };
  while (lines.ReadNextLine()) {
    const std::string_view line = Trim(lines.Line());
    if (line.empty()) continue;
    if (moleculeEnded) {
      // After a molecule's "end", the frame's own "end", or the next molecule's atoms. A writer that closes the
      // frame with one "end" goes on with the next frame's title or date.
      if (line.starts_with("end")) return endFrame();
      if (!ScanAtomLine(context, line)) {
        lines.Unread();
        return endFrame();
      }
      moleculeEnded = false;
    }
    if (line.starts_with("!")) {
      // The title is the line before the date, and may be blank, as ASE writes it: what follows the date is atoms.
      dated = dated || line.starts_with("!DATE");
      titled = titled || dated;
      continue;
    }
    if (line.starts_with("PBC")) {
      pbc = ReadPbcLine(line);
    } else if (line.starts_with("end")) {
      moleculeEnded = !sites.empty();  // else the end of the frame before
    } else if (const std::optional<AtomSite> site = ScanAtomLine(context, line)) {
      sites.push_back(*site);
    } else if (!sites.empty() || titled || pbc) {
      // Before the atoms only the title may be no atom line: a garbled first atom would be lost, and taken for the
      // title it would give the frame the energy of its last word.
      throw Error{Sprintf("A car atom line is not understood: \"%s\"", std::string{line})};
    } else {
      energy = TitleEnergy(line);
      titled = true;
    }
  }
  // Without the frame's own "end" a further molecule may be lost; a frame begun with its title, its date or its cell,
  // and no atom: the archive was cut.
  if (!sites.empty() || titled || pbc) context.NoteCutOff("the last frame");
  if (moleculeEnded) endFrame();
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
  TitleEnergies energies;
  NamingTheLine(lines, [&] {
    while (ReadFrame(context, periodic, energies)) {
    }
  });
  if (context.record.atoms.empty()) throw Error{"The car file holds no atoms."};
  // A writer gives every frame its energy or none: a title without one, or a title lost, has lost it.
  if (energies.withEnergy > 0 && energies.withEnergy < energies.frames)
    context.Note(Sprintf("Frame %d gives no energy in its title, as the other frames do: it has lost its energy.",
                         energies.firstWithout));
}

}  // namespace osprey
