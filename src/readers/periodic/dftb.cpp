// DFTB+ "gen" geometry: a count with a type letter, the species, the atoms, then origin and lattice if periodic.
#include "base/line_numbers.h"
#include "base/text.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

enum class GenKind { Cluster, Cartesian, Fractional };

GenKind ParseKind(std::string_view word, const TextFileReader& lines) {
  if (StartsWithIgnoringCase(word, "C")) return GenKind::Cluster;
  if (StartsWithIgnoringCase(word, "S")) return GenKind::Cartesian;
  if (StartsWithIgnoringCase(word, "F")) return GenKind::Fractional;
  lines.Fail("Expected C, S or F after the atom count");
}

void ReadDftbFileLines(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  const auto next = [&](std::string_view what) { return RequireContent(lines, "#", what); };
  LineNumbers header{lines, next("the atom count"), {}};
  const int count = header.Int("The atom count");
  const GenKind kind = ParseKind(header.Word(), lines);
  lines.CheckCount(count, 9, "atoms");

  std::vector<int> species;
  for (const std::string_view symbol : SplitWords(next("the species"))) species.push_back(context.ElementOf(symbol));

  // The atoms are numbered 1, 2, 3: a line lost or given twice would move the rest, and the origin and lattice.
  std::vector<AtomSite> sites;
  for (int i = 0; i < count; ++i) {
    LineNumbers tokens{lines, next("the last atom"), {}};
    RequireRowNumber(lines, tokens.Int("The atom's number"), i + 1, "line of atom");
    const int number = tokens.Int("The species' number");
    if (number < 1 || number > std::ssize(species)) lines.Fail(Sprintf("There is no species %d", number));
    sites.push_back({species[number - 1], tokens.Vector("A coordinate")});
  }
  if (kind == GenKind::Cluster) {
    if (lines.ReadNextLine()) {
      if (!IsBlank(StripComment(lines.Line(), "#"))) lines.Fail(Sprintf("More lines follow the %d atoms", count));
    }
    context.AddStep(sites);
    return;
  }

  // Exactly three numbers a line, so that an atom line is not taken for the origin.
  const auto threeNumbers = [&](std::string_view what) {
    LineNumbers tokens{lines, next(what), {}};
    const Vector3 row = tokens.Vector("A coordinate");
    if (!tokens.AtEnd()) lines.Fail(Sprintf("The line of %s holds more than three numbers", what));
    return row;
  };
  threeNumbers("the origin");
  Matrix3 lattice;
  for (Vector3& row : lattice.rows) row = threeNumbers("the lattice vectors");
  if (kind == GenKind::Fractional) {
    for (AtomSite& site : sites) site.position = site.position * lattice;
  }
  SetCrystal(context, CellRecord{lattice}, sites);
  context.record.source.dataKind = Kind::Dynamics;
}

}  // namespace

void ReadDftbFile(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadDftbFileLines(context); });
}

}  // namespace osprey
