// MOL files in the V2000 layout, and SD files, which are MOL records that end with "$$$$".
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/structure_readers.h"

namespace osprey {
namespace {

BondType BondTypeOfCode(int code) {
  switch (code) {
    case 2: return BondType::Double;
    case 3: return BondType::Triple;
    case 4: return BondType::Conjugated;
    case 9: return BondType::Coordinative;
    case 10: return BondType::Hydrogen;
    default: return BondType::Single;
  }
}

// Returns the atoms' charges.
std::vector<double> ReadAtomBlock(ReaderContext& context, int count) {
  std::vector<AtomSite> sites;
  std::vector<double> charges;
  for (int i = 0; i < count; ++i) {
    Tokens tokens{context.lines.Require("the last atom")};
    const Vector3 position = tokens.NextVector();
    if (tokens.AtEnd()) context.lines.Fail("The atom has no element");
    sites.push_back({context.ElementOf(tokens.Next()), position});
    // After the isotope: 1 to 7 stand for +3 to -3, with a radical in the place of 0.
    const int code = tokens.Skip().TryInt().value_or(0);
    charges.push_back(code >= 1 && code <= 7 ? 4 - code : 0);
  }
  context.AddStep(sites);
  return charges;
}

void ReadBondBlock(ReaderContext& context, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string_view line = context.lines.Require("the last bond");
    const auto field = [&](int index) { return RequireInt(Field(line, 3 * index, 3)); };
    const BondRecord bond{context.AtomOfSite(field(0) - 1).id, context.AtomOfSite(field(1) - 1).id,
                          BondTypeOfCode(field(2))};
    context.record.CurrentStep().bonds.push_back(bond);
  }
  context.record.bondsFromFile = count > 0;
}

// Reads to the end of the record. "M  CHG" lines replace all charges of the atom block.
void ReadProperties(TextFileReader& lines, std::vector<double>& charges) {
  bool isFirst = true;
  while (lines.ReadNextLine() && !lines.Line().starts_with("$$$$")) {
    if (!lines.Line().starts_with("M  CHG")) continue;
    if (std::exchange(isFirst, false)) std::ranges::fill(charges, 0);
    Tokens tokens{lines.Line().substr(6)};
    for (int pairs = tokens.NextInt(); pairs > 0; --pairs) {
      const int number = tokens.NextInt();
      if (number < 1 || number > std::ssize(charges)) lines.Fail(Sprintf("There is no atom %d", number));
      charges[number - 1] = tokens.NextInt();
    }
  }
}

void ReadRecord(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  const std::string name = ToUtf8(Trim(lines.Require("the molecule's name")));
  lines.Skip(2, "the counts line");
  const std::string_view counts = lines.Require("the counts line");
  if (Contains(counts, "V3000")) lines.Fail("MOL files in the V3000 layout are not supported");
  const std::optional<int> atomCount = ParseInt(Field(counts, 0, 3)), bondCount = ParseInt(Field(counts, 3, 3));
  if (!atomCount || !bondCount) lines.Fail("Expected the numbers of atoms and bonds");

  std::vector<double> charges = ReadAtomBlock(context, *atomCount);
  ReadBondBlock(context, *bondCount);
  ReadProperties(lines, charges);
  SetFormalCharges(context.record, charges);
  context.record.source.commentLine = name;
  if (!name.empty()) context.AddInfo(name);
}

bool HasMoreText(TextFileReader& lines) {
  const TextFileReader::Position here = lines.Tell();
  const bool found = lines.ReadFilledLine();
  lines.Seek(here);
  return found;
}

}  // namespace

void ReadMdMolFile(ReaderContext& context) {
  while (HasMoreText(context.lines)) {
    try {
      ReadRecord(context);
    } catch (const Error&) {
      if (context.earlierStructures.empty() || !context.lines.AtEnd()) throw;
      context.DiscardRecord();
      return context.NoteCutOff(Sprintf("molecule %d", context.earlierStructures.size() + 1));
    }
    context.BeginNextStructure();
  }
}

}  // namespace osprey
