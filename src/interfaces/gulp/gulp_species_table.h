// The Elements page of the GULP window as plain data: its rows, the species that a read input gives them, the guessed
// charges, and the species lines of a potential library with the two ways of giving one to an atom.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "interfaces/gulp/gin_writer.h"

namespace osprey {

// One row for each listed atom (ListGulpAtoms): the atom's charge in frame 0 and occupancy, at full precision, and
// the species that `speciesOrder` (of a read input) gives its label and kind.
std::vector<GulpAtomRow> FillGulpAtomTable(const molData& record, std::span<const GulpSpecies> speciesOrder);
// "charge/kind" of the first species of that label and kind; empty for an empty label or none.
std::string SpeciesTextForLabel(std::span<const GulpSpecies> speciesOrder, std::string_view label, AtomKind kind);

// Every row of a known element gets the charge of GuessedGulpCharge, as "%.1f".
void GuessGulpCharges(std::vector<GulpAtomRow>& rows);

// "not selected", then "Symbol/core" or "Symbol/shel" for each species of the rows, in order of first appearance.
std::vector<std::string> GulpAtomTypeChoices(std::span<const GulpAtomRow> rows);

// The lines of the library's first species block: those after the first line that contains "species", up to a line
// of fewer than three characters. A file that cannot be read has none.
std::vector<std::string> ReadGulpLibrarySpecies(const Path& library);
// A library line as a species text: its first word, "/", and the rest, both trimmed ("O   core 0.86": "O/core 0.86").
std::string LibrarySpeciesText(std::string_view line);
// Which line the chooser shows first for a species text: the last whose species text it is, from 1; 0 for none.
int PreselectedLibrarySpecies(std::span<const std::string> lines, std::string_view species);
// "Guess Types": each row takes the first line of the library whose species is of its element and kind (core or
// shell, by the line's second word), the element by the text before a "_" (after the first letter) or the first
// blank, or else by the line's first one or two letters ("C2 core" and "C_3 core" are carbon, "Ca core" is not).
// Rows without such a line keep their species.
void GuessGulpTypes(std::vector<GulpAtomRow>& rows, std::span<const std::string> lines);

}  // namespace osprey
