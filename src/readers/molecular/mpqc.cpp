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

struct Molecule {
  std::vector<AtomSite> sites;  // angstrom
  std::string unit;             // as the settings name it, "" for none (bohr)
};

// From "molecule<Molecule>: (" on: settings, "{ n atoms geometry }={", rows "1 O [ x y z ]", and "}".
Molecule ReadMolecule(ReaderContext& context) {
  Molecule molecule;
  SeekRow(context.lines, kMostHeadingRows, [&](std::string_view row) {
    if (row.starts_with("unit")) molecule.unit = ToUtf8(Trim(After(row, "=")));
    // The first atom's row: the heading before it is lost.
    if (BeginsWithDigit(row) && Contains(row, "[")) context.lines.Fail("The heading of the atoms' rows is lost");
    return Contains(row, "geometry") && row.ends_with('{');
  });
  const double unit = Contains(molecule.unit, "angstrom") ? 1 : kAngstromPerBohr;
  std::vector<AtomSite>& sites = molecule.sites;
  for (std::string_view row; !(row = NextRow(context.lines)).starts_with('}');) {
    const std::vector<std::string_view> position = SplitWords(Before(After(row, "["), "]"));
    if (position.size() != 3) context.lines.Fail("An atom's position is not three numbers in brackets");
    // The rows are numbered ("{ n atoms geometry }"): one lost or given twice would make another molecule.
    RequireRowNumber(context.lines, Tokens{row}.TryInt(), static_cast<int>(sites.size()) + 1);
    const auto number = [&](int axis) { return RequireDouble(context.lines, position[axis]); };
    sites.push_back({context.ElementOf(Tokens{row}.Skip().Next()), Vector3{number(0), number(1), number(2)} * unit});
  }
  return molecule;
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
std::vector<double> ReadNaturalCharges(ReaderContext& context, const std::vector<int>& elements,
                                       std::string_view heading) {
  if (elements.empty()) context.lines.Fail("The charges come before the geometry");
  const std::size_t columns = SplitWords(heading).size();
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

// "n   atom    charge     ne(S)     ne(P)", the heading of the natural charges' columns.
bool IsChargeHeading(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  return words.size() >= 4 && words[0] == "n" && words[1] == "atom" && words[2] == "charge";
}

}  // namespace

void ReadMpqcOutput(ReaderContext& context) {
  molData& record = context.record;
  // The first energy comes before any geometry is printed, and an optimisation prints each geometry before its energy.
  std::optional<double> energy;
  std::vector<int> elements;  // of the first geometry, which every later one repeats
  std::optional<int> formulaAtoms;  // of the last "Molecular formula", printed before each geometry
  bool ended = false;               // by the closing line, "End Time: Thu Dec 31 04:19:15 2026"
  // "CLHF: changing atomic coordinates:" announces the geometry of the next step, printed under
  // "molecule<Molecule>" before its energy. Without that heading the energy would fall on the geometry before.
  std::optional<std::int64_t> announced;
  std::optional<std::string> firstUnit;
  enum class EnergyKind { Scf, Mp2 } kind = EnergyKind::Scf;  // of the last energy read
  bool settled = false;  // the geometry's energy was given as "Value of the MolecularEnergy"
  const auto requireAnnounced = [&] {
    if (announced)
      throw Error{context.PlaceOfLine(*announced),
                  "The new geometry announced here is not printed after it: its "
                  "heading \"molecule<Molecule>\" is lost"};
  };
  WalkLog(context, [&](std::string_view line) {
    if (line.starts_with("End Time:")) {
      requireAnnounced();
      ended = true;
    } else if (line.ends_with("changing atomic coordinates:")) {
      requireAnnounced();
      announced = context.lines.GetLineNumber();
    } else if (line.starts_with("Molecular formula")) {
      formulaAtoms = FormulaAtoms(Trim(After(line, "formula")).starts_with(':') ? Trim(After(line, ":"))
                                                                                 : Trim(After(line, "formula")));
    } else if (line.starts_with("molecule<Molecule>")) {
      announced.reset();
      const Place heading = context.lines.Here();
      const Molecule molecule = ReadMolecule(context);
      const std::vector<AtomSite>& sites = molecule.sites;
      // Every geometry of a run is printed in the unit of the input: a line naming it is lost.
      if (firstUnit && molecule.unit != *firstUnit)
        throw Error{heading, Sprintf("This geometry's unit is %s, the first one's %s",
                                     molecule.unit.empty() ? "not named" : molecule.unit,
                                     firstUnit->empty() ? "not named" : *firstUnit)};
      if (!firstUnit) firstUnit = molecule.unit;
      // Its last row lost or given twice leaves the numbering whole.
      RequireFirstAtoms(context.lines, sites, elements);
      if (formulaAtoms && std::ssize(sites) != *formulaAtoms)
        context.lines.Fail(Sprintf("The geometry holds %d atoms, its molecular formula %d", sites.size(), *formulaAtoms));
      const int steps = record.NumberOfSteps();
      AddStepIfMoved(context, sites);
      // A geometry printed again, as in the closing print of the input's objects, starts no step.
      if (record.NumberOfSteps() != steps) settled = false;
    } else if (line.starts_with("total scf energy") || line.starts_with("Value of the MolecularEnergy:") ||
               line.starts_with("MP2 energy [au]:")) {
      requireAnnounced();
      const double value = RequireDouble(context.lines, Tokens{After(line, Contains(line, "=") ? "=" : ":")}.Next());
      const bool isFinal = line.starts_with("Value");
      // After the value of the run's energy for a geometry, the energies of other geometries follow, as the
      // displaced ones of a frequency run, which are not printed: they are not this geometry's. Of the MP2 energy,
      // printed again as that value with fewer digits, the first is kept.
      if (settled || (isFinal && energy && kind == EnergyKind::Mp2 && std::abs(value - *energy) < 1e-9)) {
        settled |= isFinal;
        return;
      }
      energy = value;
      kind = line.starts_with("MP2") ? EnergyKind::Mp2 : EnergyKind::Scf;
      settled = isFinal;
      StoreEnergy(record, *energy, "Energy");
    } else if (line.starts_with("Natural Population Analysis:")) {
      ReadOptionalTable(context, "charges", [&] {
        StoreCharges(context, ReadNaturalCharges(context, elements, NextRow(context.lines)), AtomValue::Charge1,
                     "NPA Charge");
      });
    } else if (IsChargeHeading(line)) {
      // The table's own heading, which is read with the table, after a lost "Natural Population Analysis:".
      ReadOptionalTable(context, "charges", [&] {
        StoreCharges(context, ReadNaturalCharges(context, elements, line), AtomValue::Charge1, "NPA Charge");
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
