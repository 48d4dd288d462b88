// MPQC logs. A geometry is printed in the input's own syntax, in bohr unless it names another unit.
#include "readers/molecular/molecular.h"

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
    if (Tokens{row}.TryInt() != std::ssize(sites) + 1)
      context.lines.Fail(Sprintf("The row of atom %d is out of its place", sites.size() + 1));
    const auto number = [&](int axis) { return RequireNumber(context.lines, position[axis]); };
    sites.push_back({context.ElementOf(Tokens{row}.Skip().Next()), Vector3{number(0), number(1), number(2)} * unit});
  }
  return sites;
}

}  // namespace

void ReadMpqcOutput(ReaderContext& context) {
  molData& record = context.record;
  // The first energy comes before any geometry is printed, and an optimisation prints each geometry before its energy.
  std::optional<double> energy;
  std::vector<int> elements;  // of the first geometry, which every later one repeats
  WalkLog(context, [&](std::string_view line) {
    if (line.starts_with("molecule<Molecule>")) {
      const std::vector<AtomSite> sites = ReadMolecule(context);
      // Its last row lost or given twice leaves the numbering whole.
      RequireFirstAtoms(context.lines, sites, elements);
      AddStepIfMoved(context, sites);
    } else if (line.starts_with("total scf energy") || line.starts_with("Value of the MolecularEnergy:")) {
      energy = RequireNumber(context.lines, Tokens{After(line, Contains(line, "=") ? "=" : ":")}.Next());
      StoreEnergy(record, *energy, "Energy");
    } else if (line.starts_with("Natural Population Analysis:")) {
      ReadOptionalTable(context, "charges", [&] {
        std::vector<double> charges(SiteCount(record));
        for (double& charge : charges) {
          const std::vector<std::string_view> words = SplitWords(SeekRow(context.lines, 2, BeginsWithDigit));
          if (words.size() < 3) context.lines.Fail("A charge is missing");
          charge = RequireNumber(context.lines, words[2]);
        }
        StoreCharges(context, charges, AtomValue::Charge1, "NPA Charge");
      });
    }
  });
  if (energy && !record.values.hasEnergy1) StoreEnergy(record, *energy, "Energy");
  AddStepCountLines(context);
  SayStepsWithoutEnergy(context);
  AddValueLines(context);
}

}  // namespace osprey
