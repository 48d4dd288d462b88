#include "readers/vasp/poscar.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ranges>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "preferences/elements.h"
#include "readers/vasp/companions.h"
#include "readers/vasp/vasp.h"

namespace osprey {
namespace {

// One factor, a negative number for the cell's volume, or a factor for each Cartesian axis.
Vector3 ScaleFactors(const std::vector<double>& numbers, const Matrix3& vectors) {
  if (numbers.size() >= 3) return {numbers[0], numbers[1], numbers[2]};
  const double factor = numbers[0] < 0 ? std::cbrt(-numbers[0] / std::abs(vectors.Determinant())) : numbers[0];
  return {factor, factor, factor};
}

std::string_view RequireText(TextFileReader& lines, std::string_view what) {
  std::string_view line;
  while (line.empty()) line = Trim(lines.Require(what));
  return line;
}

// VASP wraps both lines after 20 species.
void ReadSpeciesAndCounts(TextFileReader& lines, PoscarData& poscar) {
  std::string_view line = RequireText(lines, "the atom counts");
  for (; IsLetter(line[0]); line = RequireText(lines, "the atom counts")) {
    for (const std::string_view word : SplitWords(StripComment(line, "!#")))
      poscar.symbols.push_back(SymbolOfPotential(word));
  }
  while (true) {
    Tokens tokens{StripComment(line, "!#")};
    while (const std::optional<int> count = tokens.TryInt()) {
      if (*count < 0) lines.Fail("An atom count is negative");
      poscar.counts.push_back(*count);
    }
    if (!tokens.AtEnd()) lines.Fail(Sprintf("The atom count \"%s\" is not a whole number", ToUtf8(tokens.Next())));
    line = RequireText(lines, "the positions");
    if (poscar.counts.size() >= poscar.symbols.size() || !IsDigit(line[0])) break;
  }
  lines.Unread();
  if (poscar.counts.empty() || (!poscar.symbols.empty() && poscar.symbols.size() != poscar.counts.size())) {
    lines.Fail(Sprintf("The species and their counts do not match: %d species, %d counts", poscar.symbols.size(),
                       poscar.counts.size()));
  }
}

bool ReadIsCartesian(TextFileReader& lines) {
  const auto nextLetter = [&] { return ToUpper(RequireText(lines, "the positions").substr(0, 1)); };
  std::string letter = nextLetter();
  if (letter == "S") letter = nextLetter();
  if (!IsLetter(letter[0])) lines.Fail("\"Direct\" or \"Cartesian\" is missing");
  return letter == "C" || letter == "K";
}

std::optional<Path> FindPotcar(const Path& structure, const Path& runFolder) {
  if (structure.empty()) return std::nullopt;
  std::vector<Path> candidates{structure.parent_path() / "POTCAR"};
  if (const std::string_view role = RoleOfFile(structure); !role.empty()) {
    const Path namesake = structure.parent_path() / ReplaceAll(structure.filename().string(), role, "POTCAR");
    candidates.insert(candidates.begin(), namesake);
  }
  if (!runFolder.empty()) candidates.push_back(runFolder / "POTCAR");
  const auto found = std::ranges::find_if(candidates, IsUsableFile);
  return found == candidates.end() ? std::nullopt : std::optional{*found};
}

// The species line names the elements; a POTCAR adds masses and valences where it is of the same elements.
std::vector<VaspSpecies> SpeciesOf(const PoscarData& poscar, ReaderContext& context, const Path& runFolder) {
  const std::optional<Path> potcar = FindPotcar(context.file, runFolder);
  const std::vector<VaspSpecies> potentials = potcar ? ReadPotcarSpecies(*potcar) : std::vector<VaspSpecies>{};
  if (poscar.symbols.empty()) {
    // Some writers put the elements in the first line, which VASP 4 reads as a comment and takes no element from.
    if (!potcar) {
      throw Error{Sprintf("The file is a POSCAR of VASP 4, which names no elements: its first line (\"%s\") is a "
                          "comment, which VASP does not read. VASP takes the elements from the POTCAR, and there is "
                          "none beside it; put it there, or write the elements in a line above the counts, as VASP 5 "
                          "does.",
                          Trim(poscar.comment))};
    }
    if (potentials.size() < poscar.counts.size()) {
      throw Error{Sprintf("The file counts %d species, but %s holds %d.", poscar.counts.size(),
                          ToUtf8(potcar->string()), potentials.size())};
    }
    return potentials;
  }
  std::vector<VaspSpecies> species;
  for (const std::string& symbol : poscar.symbols) {
    const std::size_t place = species.size();
    // A symbol that names no element, the dummy X among them, leaves the species to the POTCAR, as VASP reads it.
    const std::optional<int> element = ElementIndexOfSymbol(symbol);
    if ((!element || *element == kGhostElement) && place < potentials.size()) {
      species.push_back(potentials[place]);
      continue;
    }
    const bool inPlace = place < potentials.size() && potentials[place].symbol == symbol;
    const auto found =
        inPlace ? potentials.begin() + place : std::ranges::find(potentials, symbol, &VaspSpecies::symbol);
    species.push_back(found == potentials.end() ? VaspSpecies{symbol} : *found);
  }
  // A POTCAR of the first species in their order, and not of the others, was cut after a potential.
  const std::size_t given = potentials.size();
  if (potcar && given == 0) {
    context.Note(Sprintf("%s holds no potential: the species take the element table's masses and valences",
                         ToUtf8(potcar->filename().string())));
  } else if (given > 0 && given < poscar.symbols.size() &&
      std::ranges::equal(potentials, poscar.symbols | std::views::take(given), {}, &VaspSpecies::symbol)) {
    context.Note(Sprintf("%s holds the potentials of the first %d of the %d species: the others take the element "
                         "table's masses and valences",
                         ToUtf8(potcar->filename().string()), given, poscar.symbols.size()));
  }
  return species;
}

}  // namespace

PoscarData ParsePoscar(TextFileReader& lines) {
  PoscarData poscar;
  poscar.comment = ToUtf8(lines.Require("the comment line"));
  // VASP reads the numbers that the line begins with; a remark may follow.
  const std::vector<double> scaleNumbers = Tokens{lines.Require("the scale")}.DoublesUntilWord();
  if (scaleNumbers.empty()) lines.Fail("The scale is missing");
  // One factor or three: two would be a factor whose partners were lost, or one with a number that is not the cell's.
  if (scaleNumbers.size() == 2) lines.Fail("The scale line holds two numbers, not one or three");
  Matrix3 vectors;
  for (Vector3& vector : vectors.rows) {
    lines.Require("the lattice vectors");
    vector = LineNumbers{lines}.Vector("A coordinate of a lattice vector");
  }
  const Vector3 scale = ScaleFactors(scaleNumbers, vectors);
  poscar.cell.SetVectors(vectors * Matrix3::Diagonal(scale));

  ReadSpeciesAndCounts(lines, poscar);
  const bool cartesian = ReadIsCartesian(lines);
  const std::int64_t total = std::accumulate(poscar.counts.begin(), poscar.counts.end(), std::int64_t{0});
  if (total == 0) lines.Fail("The file counts no atoms");
  while (std::ssize(poscar.positions) < total) {
    const std::optional<Vector3> position = lines.ReadNextLine() ? Tokens{lines.Line()}.TryVector() : std::nullopt;
    if (!position && !IsBlank(lines.Line()) && !lines.AtEnd())
      LineNumbers{lines}.Vector(Sprintf("A coordinate of atom %d", poscar.positions.size() + 1));
    if (!position) {
      lines.Fail(
          "The number of atoms found is less than\nthe sum of atomic types defined.\nAbort reading file!\nPlease check "
          "the file!");
    }
    poscar.positions.push_back(cartesian ? position->MultiplyComponents(scale) : poscar.cell.ToCartesian(*position));
  }
  // Velocities and grids follow after a blank line; a position row right after the table means the counts do not fit.
  if (lines.ReadNextLine()) {
    if (Tokens{lines.Line()}.TryVector())
      lines.Fail(Sprintf("A position row follows the %d atoms that the counts give", total));
    lines.Unread();
  }
  return poscar;
}

std::string SymbolOfPotential(std::string_view name) {
  name = Trim(name);
  const std::string letters{name.begin(), std::ranges::find_if_not(name, IsLetter)};
  return letters.empty() ? std::string{name} : letters;
}

void ReadMassAndValence(std::string_view line, VaspSpecies& species) {
  species.mass = ParseDouble(Before(After(line, "="), ";"));
  species.valence = Tokens{After(After(line, ";"), "=")}.TryDouble();
}

// Each potential gives its element (VRHFIN) and then its mass and valence once, and VASP's end with "End of Dataset": a
// line of them lost or given twice would give a species another's mass and valence, or shift the species of a VASP 4
// POSCAR by one.
std::vector<VaspSpecies> ReadPotcarSpecies(const Path& path) {
  std::vector<VaspSpecies> species;
  bool named = false, weighed = false, closes = false;  // of the potential being read; whether any was closed
  TextFileReader lines{path};
  while (lines.ReadNextLine()) {
    const std::string_view line = lines.Line();
    if (Contains(line, "VRHFIN")) {
      if (named && (!weighed || closes)) lines.Fail("A potential names its element (VRHFIN) twice");
      species.push_back({SymbolOfPotential(Before(After(line, "="), ":"))});
      named = true, weighed = false;
    } else if (Contains(line, "; ZVAL")) {
      if (!named || weighed) lines.Fail("A potential's POMASS and ZVAL stand without its element (VRHFIN), or twice");
      ReadMassAndValence(line, species.back());
      // Masses and valences, and the charges made from them, would be the element table's without a word.
      if (!species.back().mass || !species.back().valence) lines.Fail("The potential's POMASS or ZVAL does not read");
      weighed = true;
    } else if (Trim(line) == "End of Dataset") {
      if (!weighed) lines.Fail("A potential ends without its element (VRHFIN) or its POMASS and ZVAL");
      named = weighed = false, closes = true;
    }
  }
  if (named && (!weighed || closes))
    lines.Fail(Sprintf("The file ends inside the potential of %s", species.back().symbol));
  return species;
}

std::vector<AtomSite> SitesOfSpecies(ReaderContext& context, const std::vector<VaspSpecies>& species,
                                     const std::vector<int>& counts) {
  std::vector<AtomSite> sites;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // A species is named by its symbol or its potential ("Fe_pv"); a word that only begins with one, such as
    // "Hamburger", names none.
    const std::string& symbol = species.at(i).symbol;
    const int element = ElementIndexOfSymbol(symbol) ? context.ElementOf(symbol) : context.DummyOf(symbol);
    sites.insert(sites.end(), counts[i], AtomSite{element});
  }
  return sites;
}

void ApplySpecies(molData& record, const std::vector<VaspSpecies>& species, const std::vector<int>& counts) {
  int index = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    for (int n = 0; n < counts[i]; ++n) {
      AtomRecord& atom = record.atoms[index++];
      if (species[i].mass > 0) atom.MutableExtras().mass = species[i].mass;
      atom.coreCharge = species[i].valence.value_or(0);
    }
  }
}

void ReadPoscarStructure(ReaderContext& context, const Path& runFolder) {
  PoscarData poscar;
  try {
    poscar = ParsePoscar(context.lines);
  } catch (const Error& problem) {
    throw NoCoordinatesError(context.file, "POSCAR", Sprintf("not a complete file?\n%s", problem.what()));
  }
  const std::vector<VaspSpecies> species = SpeciesOf(poscar, context, runFolder);
  std::vector<AtomSite> sites = SitesOfSpecies(context, species, poscar.counts);
  for (std::size_t i = 0; i < sites.size(); ++i) sites[i].position = poscar.positions[i];
  context.SetCell(poscar.cell);
  context.AddStep(sites);
  ApplySpecies(context.record, species, poscar.counts);
  context.record.source.commentLine = poscar.comment;
}

void ReadPoscar(ReaderContext& context) {
  ReadPoscarStructure(context);
  AddCountLines(context);
  ReadPhononCompanions(context, "%d FROPHO Vibrations");
  ReadBaderCompanion(context);

  // A grid file of the old layout brings only the grids of its own kind.
  context.lines.Rewind();
  const bool namesSpecies = !ParsePoscar(context.lines).symbols.empty();
  const std::string_view role = RoleOfFile(context.file);
  if (!role.empty() && role != "POSCAR" && role != "CONTCAR") CheckVaspGridCounts(context.lines);
  AddGridsOfFolder(context, namesSpecies ? "" : role);
  AddSpaceGroupLines(context);
  FinishVaspRecord(context, {});
}

}  // namespace osprey
