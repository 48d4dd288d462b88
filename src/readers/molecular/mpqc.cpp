// MPQC logs. A geometry is printed in the input's own syntax, in bohr unless it names another unit.
#include "readers/molecular/molecular.h"

#include <cctype>
#include <cmath>

#include "base/constants.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/log.h"

namespace osprey {
namespace {

constexpr int kMostHeadingRows = 40;

// From "molecule<Molecule>: (" on: settings, "{ n atoms geometry }={", rows "1 O [ x y z ]", and "}".
std::vector<AtomSite> ReadMolecule(ReaderContext& context) {
  double unit = kAngstromPerBohr;
  SeekRow(context.lines, kMostHeadingRows, [&](std::string_view row) {
    if (row.starts_with("unit") && Contains(row, "angstrom")) unit = 1;
    return Contains(row, "geometry") && row.ends_with('{');
  });
  std::vector<AtomSite> sites;
  for (std::string_view row; !(row = NextRow(context.lines)).starts_with('}');) {
    const std::vector<std::string_view> position = SplitWords(Before(After(row, "["), "]"));
    if (position.size() != 3) context.lines.Fail("An atom's position is not three numbers in brackets");
    // The rows are numbered ("{ n atoms geometry }"): one lost or given twice would make another molecule.
    RequireRowNumber(context.lines, Tokens{row}.TryInt(), static_cast<int>(sites.size()) + 1);
    const auto number = [&](int axis) { return RequireDouble(context.lines, position[axis]); };
    sites.push_back({context.ElementOf(Tokens{row}.Skip().Next()), Vector3{number(0), number(1), number(2)} * unit});
  }
  return sites;
}

// The atoms of "Molecular formula: H2O" (or without the colon), element symbols each with a count or none for one.
std::optional<int> FormulaAtoms(std::string_view formula) {
  int atoms = 0;
  for (std::size_t i = 0; i < formula.size();) {
    if (!std::isupper(static_cast<unsigned char>(formula[i]))) return std::nullopt;
    ++i;
    while (i < formula.size() && std::islower(static_cast<unsigned char>(formula[i]))) ++i;
    int count = 0;
    for (; i < formula.size() && std::isdigit(static_cast<unsigned char>(formula[i])); ++i) {
      count = std::min(count * 10 + (formula[i] - '0'), 1'000'000);
    }
    atoms += count ? count : 1;
  }
  return atoms ? std::optional{atoms} : std::nullopt;
}

// Rows "1 O -0.404744 3.732351 4.672393" under a heading "n atom charge ne(S) ne(P)": an atom's row ends after its
// last shell type, so lighter atoms have fewer columns. A natural charge is the nuclear charge less the populations,
// which holds each row to its columns.
std::vector<double> ReadNaturalCharges(ReaderContext& context, const std::vector<int>& elements) {
  if (elements.empty()) context.lines.Fail("The charges come before the geometry");
  const std::size_t columns = SplitWords(NextRow(context.lines)).size();
  std::vector<double> charges(elements.size());
  for (std::size_t atom = 0; atom < charges.size(); ++atom) {
    const std::vector<std::string_view> words = SplitWords(SeekRow(context.lines, 1, BeginsWithDigit));
    if (words.size() < 4 || words.size() > columns) context.lines.Fail("A row of the charges lacks a number");
    if (Tokens{words[0]}.TryInt() != static_cast<int>(atom) + 1 || context.ElementOf(words[1]) != elements[atom])
      context.lines.Fail(Sprintf("The charge of atom %d is out of its place", atom + 1));
    charges[atom] = RequireDouble(context.lines, words[2]);
    double electrons = 0;
    for (std::size_t column = 3; column < words.size(); ++column) electrons += RequireDouble(context.lines, words[column]);
    // The table prints six decimals.
    if (std::abs(elements[atom] - electrons - charges[atom]) > 1e-4 * static_cast<double>(words.size()))
      context.lines.Fail(Sprintf("The charge of atom %d is not its nuclear charge less its populations", atom + 1));
  }
  return charges;
}

}  // namespace

void ReadMpqcOutput(ReaderContext& context) {
  molData& record = context.record;
  // The first energy comes before any geometry is printed, and an optimisation prints each geometry before its energy.
  std::optional<double> energy;
  std::vector<int> elements;  // of the first geometry, which every later one repeats
  std::optional<int> formulaAtoms;  // of the last "Molecular formula", printed before each geometry
  bool ended = false;               // by the closing line, "End Time: Thu Dec 31 04:19:15 2026"
  WalkLog(context, [&](std::string_view line) {
    if (line.starts_with("End Time:")) {
      ended = true;
    } else if (line.starts_with("Molecular formula")) {
      formulaAtoms = FormulaAtoms(Trim(After(line, "formula")).starts_with(':') ? Trim(After(line, ":"))
                                                                                 : Trim(After(line, "formula")));
    } else if (line.starts_with("molecule<Molecule>")) {
      const std::vector<AtomSite> sites = ReadMolecule(context);
      // Its last row lost or given twice leaves the numbering whole.
      RequireFirstAtoms(context.lines, sites, elements);
      if (formulaAtoms && std::ssize(sites) != *formulaAtoms)
        context.lines.Fail(Sprintf("The geometry holds %d atoms, its molecular formula %d", sites.size(), *formulaAtoms));
      AddStepIfMoved(context, sites);
    } else if (line.starts_with("total scf energy") || line.starts_with("Value of the MolecularEnergy:")) {
      energy = RequireDouble(context.lines, Tokens{After(line, Contains(line, "=") ? "=" : ":")}.Next());
      StoreEnergy(record, *energy, "Energy");
    } else if (line.starts_with("Natural Population Analysis:")) {
      ReadOptionalTable(context, "charges", [&] {
        StoreCharges(context, ReadNaturalCharges(context, elements), AtomValue::Charge1, "NPA Charge");
      });
    }
  });
  if (energy && !record.values.hasEnergy1) StoreEnergy(record, *energy, "Energy");
  if (!ended) NoteCutBeforeClosingLine(context);
  AddStepCountLines(context);
  SayStepsWithoutEnergy(context);
  AddValueLines(context);
}

}  // namespace osprey
