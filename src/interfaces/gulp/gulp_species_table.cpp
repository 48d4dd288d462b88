#include "interfaces/gulp/gulp_species_table.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/text.h"
#include "base/error.h"
#include "base/text_file_reader.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

// The shortest text that reads back as the same number, as the writer prints charges.
std::string Exact(double value) {
  char buffer[32];
  const auto [end, problem] = std::to_chars(std::begin(buffer), std::end(buffer), value);
  return problem == std::errc{} ? std::string(buffer, end) : Sprintf("%.17g", value);
}

std::string_view KindWord(AtomKind kind) { return kind == AtomKind::Shell ? "shel" : "core"; }

// The element that a library line names, by the rules of "Guess Types".
bool NamesElement(std::string_view line, std::string_view symbol) {
  const std::size_t underscore = line.find('_');
  const std::string_view before = underscore != line.npos && underscore > 0 ? line.substr(0, underscore)
                                                                            : line.substr(0, line.find_first_of(" \t"));
  if (before == symbol) return true;
  const bool oneLetter = line.size() > 1 && (IsDigit(line[1]) || line[1] == '+' || line[1] == '-');
  return line.substr(0, oneLetter ? 1 : 2) == symbol;
}

// The kind that a library line's second word names ("core", "shel", their breathing forms or a letter); none for
// another word.
std::optional<AtomKind> KindOfLine(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  if (words.size() < 2) return std::nullopt;
  const std::string word = ToLower(words[1].substr(0, 4));
  if (word == "core" || word == "bcor" || word == "c") return AtomKind::Core;
  if (word == "shel" || word == "bshe" || word == "s") return AtomKind::Shell;
  return std::nullopt;
}

}  // namespace

std::string SpeciesTextForLabel(std::span<const GulpSpecies> speciesOrder, std::string_view label, AtomKind kind) {
  if (label.empty()) return {};
  const auto found = std::ranges::find_if(
      speciesOrder, [&](const GulpSpecies& species) { return species.name == label && species.kind == kind; });
  return found == speciesOrder.end() ? std::string{} : Exact(found->charge) + "/" + std::string{KindWord(kind)};
}

std::vector<GulpAtomRow> FillGulpAtomTable(const molData& record, std::span<const GulpSpecies> speciesOrder) {
  std::vector<GulpAtomRow> rows;
  for (const GulpListedAtom& listed : ListGulpAtoms(record)) {
    const AtomRecord& atom = *listed.atom;
    const double charge = atom.Values(AtomValue::Charge1).empty() ? 0 : atom.GetCharge(record.Frame());
    const std::string label = atom.label.empty() ? listed.name : atom.label;
    rows.push_back({std::string{ElementSymbol(atom.element)}, atom.element, atom.kind, Exact(charge),
                    Exact(atom.occupancy), listed.position, SpeciesTextForLabel(speciesOrder, label, atom.kind)});
  }
  return rows;
}

void GuessGulpCharges(std::vector<GulpAtomRow>& rows) {
  for (GulpAtomRow& row : rows)
    if (row.element > 0) row.charge = Sprintf("%.1f", GuessedGulpCharge(row.element));
}

std::vector<std::string> GulpAtomTypeChoices(std::span<const GulpAtomRow> rows) {
  std::vector<std::string> choices{"not selected"};
  for (const GulpAtomRow& row : rows) {
    const std::string choice = row.symbol + "/" + std::string{KindWord(row.kind)};
    if (std::ranges::find(choices, choice) == choices.end()) choices.push_back(choice);
  }
  return choices;
}

std::vector<std::string> ReadGulpLibrarySpecies(const Path& library) {
  std::vector<std::string> lines;
  try {
    TextFileReader reader{library};
    while (reader.ReadNextLine() && !Contains(reader.Line(), "species")) {
    }
    while (reader.ReadNextLine() && reader.Line().size() >= 3) lines.emplace_back(reader.Line());
  } catch (const Error&) {
    lines.clear();  // an unreadable library offers no species
  }
  return lines;
}

std::string LibrarySpeciesText(std::string_view line) {
  line = Trim(line);
  const std::size_t blank = std::min(line.find_first_of(" \t"), line.size());
  return std::string{Trim(line.substr(0, blank))} + "/" + std::string{Trim(line.substr(blank))};
}

int PreselectedLibrarySpecies(std::span<const std::string> lines, std::string_view species) {
  int chosen = 0;
  if (species.empty()) return chosen;
  for (int i = 0; i < std::ssize(lines); ++i)
    if (LibrarySpeciesText(lines[i]) == species) chosen = i + 1;
  return chosen;
}

void GuessGulpTypes(std::vector<GulpAtomRow>& rows, std::span<const std::string> lines) {
  for (GulpAtomRow& row : rows) {
    // A shell takes a shell's line: the element's first line, a core's, would give it the core's charge.
    const auto fits = [&](const std::string& line) {
      const std::optional<AtomKind> kind = KindOfLine(line);
      return NamesElement(Trim(line), row.symbol) && (!kind || *kind == row.kind);
    };
    const auto found = std::ranges::find_if(lines, fits);
    if (found != lines.end()) row.species = LibrarySpeciesText(*found);
  }
}

}  // namespace osprey
