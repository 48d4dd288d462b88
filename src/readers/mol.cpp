// MOL files in the V2000 layout, and SD files, which are MOL records that end with "$$$$".
#include <set>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "preferences/elements.h"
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

// The columns "x y z symbol isotope charge ...", ten wide for the coordinates; some programs only keep the words
// apart. Each must read whole, so that "1.2.3" is not taken for 1.2.
AtomSite ReadAtom(ReaderContext& context, std::string_view line, std::vector<double>& charges) {
  const std::vector<std::string_view> words = SplitWords(line);
  std::optional<Vector3> position;
  const auto x = ParseDouble(Field(line, 0, 10)), y = ParseDouble(Field(line, 10, 10)),
             z = ParseDouble(Field(line, 20, 10));
  if (x && y && z) position = Vector3{*x, *y, *z};
  if (!position && words.size() >= 3 && ParseDouble(words[0]) && ParseDouble(words[1]) && ParseDouble(words[2]))
    position = Vector3{*ParseDouble(words[0]), *ParseDouble(words[1]), *ParseDouble(words[2])};
  if (!position) context.lines.Fail("The atom's coordinates are not three numbers");
  if (words.size() < 4) context.lines.Fail("The atom has no element");
  // After the isotope: 1 to 7 stand for +3 to -3, with a radical in the place of 0.
  const int code = words.size() > 5 ? RequireInt(context.lines, words[5], "The charge code") : 0;
  charges.push_back(code >= 1 && code <= 7 ? 4 - code : 0);
  // The format allows D and T for the isotopes of hydrogen.
  return {words[3] == "T" ? kHydrogen : context.ElementOf(words[3]), *position};
}

// Returns the atoms' charges.
std::vector<double> ReadAtomBlock(ReaderContext& context, int count) {
  std::vector<AtomSite> sites;
  std::vector<double> charges;
  std::size_t fieldsOfFirst = 0;
  for (int i = 0; i < count; ++i) {
    const std::string_view line = context.lines.Require("the last atom");
    sites.push_back(ReadAtom(context, line, charges));
    // A writer gives every atom as many fields: one fewer is a number cut out, which moved the charge code.
    const std::size_t fields = SplitWords(line).size();
    if (i == 0) fieldsOfFirst = fields;
    if (fields != fieldsOfFirst)
      context.lines.Fail(Sprintf("The atom line has %d fields, and the first %d", fields, fieldsOfFirst));
  }
  context.AddStep(sites);
  return charges;
}

bool LooksLikeBond(std::string_view line) {
  return ParseInt(Field(line, 0, 3)) && ParseInt(Field(line, 3, 3)) && ParseInt(Field(line, 6, 3));
}

bool LooksLikeAtom(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  return words.size() >= 4 && ParseDouble(words[0]) && ParseDouble(words[1]) && ParseDouble(words[2]);
}

// A bond line given twice, or one beyond the count, means that the block is not the one the counts line describes.
void ReadBondBlock(ReaderContext& context, int count) {
  std::set<std::pair<int, int>> joined;
  int fieldsOfFirst = 0;
  for (int i = 0; i < count; ++i) {
    const std::string_view line = context.lines.Require("the last bond");
    // Each field is three wide and right-justified: one that ends in a blank has moved, as when a number was cut out.
    const auto field = [&](int index) {
      const std::string_view text = Field(line, 3 * index, 3);
      const int number = RequireInt(context.lines, text, "The bond's field");
      if (text.size() == 3 && text.back() == ' ')
        context.lines.Fail(Sprintf("The bond's field \"%s\" is not right-justified in its three columns", text));
      return number;
    };
    const int first = field(0), second = field(1);
    if (first == second) context.lines.Fail(Sprintf("A bond joins atom %d to itself", first));
    // The stereo and topology fields too, where given: "  5  3  1.2.3" would otherwise read as a single bond.
    int fields = 3;
    for (; fields < 7 && !IsBlank(Field(line, 3 * fields, 3)); ++fields) field(fields);
    // A writer gives every bond as many fields: one fewer is a number cut out, which moved the others forward.
    if (i == 0) fieldsOfFirst = fields;
    if (fields != fieldsOfFirst)
      context.lines.Fail(Sprintf("The bond line has %d fields, and the first %d", fields, fieldsOfFirst));
    const BondRecord bond{context.AtomOfSite(first - 1).id, context.AtomOfSite(second - 1).id,
                          BondTypeOfCode(field(2))};
    if (!joined.insert(std::minmax(first, second)).second)
      context.lines.Fail(Sprintf("The bond between atoms %d and %d is given twice", first, second));
    context.record.CurrentStep().bonds.push_back(bond);
  }
  if (context.lines.ReadNextLine()) {
    if (LooksLikeBond(context.lines.Line()))
      context.lines.Fail(Sprintf("The bond lines run past the %d that the counts line gives", count));
    // An atom line here means that the counts line lost its atom count, and the bond count took its place.
    if (LooksLikeAtom(context.lines.Line()))
      context.lines.Fail("An atom line follows the bonds that the counts line gives");
    context.lines.Unread();
  }
  context.record.bondsFromFile = count > 0;
}

// An SD file's data items after "M  END": each a heading "> <name>", its lines of value and a blank line; then "$$$$".
// Anything else after a blank line is no data item: the "$$$$" that closed the record was lost, and the next
// molecule would be read as data.
void CheckDataLine(TextFileReader& lines, bool& afterBlank) {
  const std::string_view line = lines.Line();
  if (IsBlank(line)) {
    afterBlank = true;
    return;
  }
  if (afterBlank && !line.starts_with('>'))
    lines.Fail("A line after the molecule's \"M  END\" is no data item; the \"$$$$\" that closes the molecule is missing");
  afterBlank = false;
}

struct RecordEnd {
  bool closed = false;        // by "$$$$"
  bool whole = false;         // by "M  END", after which come only data items
  bool valueAwaited = false;  // the last line is the heading of a data item, which no writer leaves without its value
};

// Reads to the end of the record. "M  CHG" lines replace all charges of the atom block.
RecordEnd ReadProperties(TextFileReader& lines, std::vector<double>& charges) {
  bool isFirst = true, afterEnd = false, afterBlank = false;
  RecordEnd end;
  while (lines.ReadNextLine()) {
    if (lines.Line().starts_with("$$$$")) {
      end.closed = true;
      break;
    }
    if (afterEnd) {
      // The end of a file whose last line ends with a line break reads as a last line, empty and not complete.
      if (!lines.Line().empty() || lines.LineIsComplete())
        end.valueAwaited = afterBlank && lines.Line().starts_with('>');
      CheckDataLine(lines, afterBlank);
      continue;
    }
    if (lines.Line().starts_with("M  END")) afterEnd = afterBlank = end.whole = true;
    if (!lines.Line().starts_with("M  CHG")) continue;
    if (std::exchange(isFirst, false)) std::ranges::fill(charges, 0);
    // A count, then that many pairs of an atom's number and its charge.
    const std::vector<std::string_view> words = SplitWords(lines.Line().substr(6));
    const int pairs = words.empty() ? -1 : RequireInt(lines, words[0], "The count of charges");
    if (pairs < 0 || words.size() != 1 + 2 * std::size_t(pairs))
      lines.Fail("An \"M  CHG\" line does not hold the pairs of atom and charge that it counts");
    for (std::size_t i = 1; i < words.size(); i += 2) {
      const int number = RequireInt(lines, words[i], "The atom number");
      if (number < 1 || number > std::ssize(charges)) lines.Fail(Sprintf("There is no atom %d", number));
      charges[number - 1] = RequireInt(lines, words[i + 1], "The charge");
    }
  }
  return end;
}

bool IsSdFile(const Path& file) {
  const std::string extension = ToLower(file.extension().string());
  return extension == ".sd" || extension == ".sdf";
}

void ReadRecord(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  const std::string name = ToUtf8(Trim(lines.Require("the molecule's name")));
  lines.Skip(2, "the counts line");
  const std::string_view counts = lines.Require("the counts line");
  if (Contains(counts, "V3000")) lines.Fail("MOL files in the V3000 layout are not supported");
  const std::optional<int> atomCount = ParseInt(Field(counts, 0, 3)), bondCount = ParseInt(Field(counts, 3, 3));
  if (!atomCount || !bondCount || *atomCount < 0 || *bondCount < 0)
    lines.Fail("Expected the numbers of atoms and bonds");
  // Eleven fields three wide, then the version in six: a number cut out moves it, and the counts with it.
  if (const std::size_t version = counts.find("V2000"); version != std::string_view::npos && version != 34)
    lines.Fail(Sprintf("The counts line's \"V2000\" stands at column %d, not 35: its fields have moved", version + 1));

  std::vector<double> charges = ReadAtomBlock(context, *atomCount);
  ReadBondBlock(context, *bondCount);
  const RecordEnd end = ReadProperties(lines, charges);
  // Every record of an SD file ends with "$$$$", which many writers leave out after the last: a record whose
  // "M  END" is whole has lost nothing, one without it was cut, perhaps before further molecules.
  // A MOL file ends with "M  END": one cut before it may have lost the "M  CHG" lines that set every charge.
  // A file that ends at the heading of a data item, before its value, was cut there.
  if (!end.closed && end.valueAwaited) {
    context.Note(Sprintf("The file ends at the heading of a data item of molecule %d, before its value and the "
                         "\"$$$$\" line that closes the molecule; any molecules after it are lost",
                         context.earlierStructures.size() + 1));
  } else if (!end.closed && !end.whole && (!context.earlierStructures.empty() || IsSdFile(context.file))) {
    context.Note(Sprintf("The file ends before the \"$$$$\" line that closes molecule %d; any molecules after it "
                         "are lost", context.earlierStructures.size() + 1));
  } else if (!end.closed && !end.whole) {
    context.Note("The file ends before the \"M  END\" line that closes the molecule: the lines after its bonds, "
                 "such as the charges of \"M  CHG\", may be lost.");
  }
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
