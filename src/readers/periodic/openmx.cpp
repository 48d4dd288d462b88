// OpenMX input: keywords in any case and order, and blocks from "<Name" to "Name>".
#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

struct OpenMxInput {
  std::optional<int> atomCount;
  std::vector<AtomSite> sites;
  std::optional<Matrix3> vectors;
  std::string siteUnit = "ANG";
  std::string vectorUnit = "ANG";
};

std::vector<AtomSite> ReadAtomsBlock(ReaderContext& context) {
  std::vector<AtomSite> sites;
  while (true) {
    // "number species x y z up down", and for a spin that turns or a constraint further columns.
    Tokens tokens{RequireContent(context.lines, "#", "the end of the atoms")};
    const std::string_view number = tokens.Next();
    if (EqualsIgnoringCase(number, "ATOMS.SPECIESANDCOORDINATES>")) return sites;
    if (!ParseInt(number)) context.lines.Fail(Sprintf("Expected the number of an atom, not \"%s\"", ToUtf8(number)));
    const int element = context.ElementOf(tokens.Next());
    const Vector3 position = tokens.NextVector();
    // Both counts of electrons, or none, as this program writes the block; one alone is a row that lost a number.
    if (tokens.TryDouble() && !tokens.TryDouble())
      context.lines.Fail("Expected the electrons of spin up and down after the position");
    sites.push_back({element, position});
  }
}

OpenMxInput ParseOpenMXInput(ReaderContext& context) {
  OpenMxInput input;
  TextFileReader& lines = context.lines;
  while (lines.ReadNextLine()) {
    Tokens tokens{StripComment(lines.Line(), "#")};
    const std::string keyword = ToUpper(tokens.Next());
    if (keyword == "ATOMS.NUMBER") {
      input.atomCount = tokens.NextInt();
    } else if (keyword == "ATOMS.UNITVECTORS.UNIT" && !tokens.AtEnd()) {
      input.vectorUnit = ToUpper(tokens.Next());
    } else if (keyword == "ATOMS.SPECIESANDCOORDINATES.UNIT" && !tokens.AtEnd()) {
      input.siteUnit = ToUpper(tokens.Next());
    } else if (keyword == "<ATOMS.SPECIESANDCOORDINATES") {
      input.sites = ReadAtomsBlock(context);
    } else if (keyword == "<ATOMS.UNITVECTORS") {
      for (Vector3& row : input.vectors.emplace().rows)
        row = Tokens{RequireContent(lines, "#", "the cell vectors")}.NextVector();
    }
  }
  return input;
}

double LengthFactor(const std::string& unit) {
  if (unit.starts_with("ANG")) return 1;
  if (unit == "AU") return kAngstromPerBohr;
  throw Error{Sprintf("\"%s\" is no unit of length.", ToUtf8(unit))};
}

void ReadOpenMXFileLines(ReaderContext& context) {
  OpenMxInput input = ParseOpenMXInput(context);
  if (input.atomCount && *input.atomCount != std::ssize(input.sites))
    throw Error{Sprintf("Atoms.Number is %d, but %d atoms are listed.", *input.atomCount, input.sites.size())};
  if (input.vectors) *input.vectors = *input.vectors * LengthFactor(input.vectorUnit);

  const bool isFractional = input.siteUnit == "FRAC";
  if (isFractional && !input.vectors) throw Error{"The coordinates are fractional, but there are no cell vectors."};
  const Matrix3 toCartesian = isFractional ? *input.vectors : Matrix3::Identity() * LengthFactor(input.siteUnit);
  for (AtomSite& site : input.sites) site.position = site.position * toCartesian;

  // The atoms are shown where the file puts them, also outside the cell.
  context.AddStep(input.sites);
  if (!input.vectors || input.sites.empty()) return;
  SetCrystal(context, CellRecord{*input.vectors}, input.sites);
  FinishCrystal(context);
}

}  // namespace

void ReadOpenMXFile(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadOpenMXFileLines(context); });
}

void RefuseOpenMXOutput(ReaderContext&) { throw Error{"Sorry, dont know what to read in from OpenMX-Outputfile..."}; }

}  // namespace osprey
