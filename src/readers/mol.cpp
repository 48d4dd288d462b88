// MOL files in the V2000 and V3000 layouts, and SD files, which are MOL records that end with "$$$$".
#include <map>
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

// An atom's symbol is an element's, or "D" or "T", which the format allows for the isotopes of hydrogen. Anything
// else (a query atom "A" or "Q", a list "[C,N]", an R group "R#", a residue's template "Ala") is the dummy atom, said,
// never the element that its first letters spell.
int ElementOfSymbol(ReaderContext& context, std::string_view symbol) {
  if (symbol == "D" || symbol == "T") return kHydrogen;
  if (const std::optional<int> element = ElementIndexOfSymbol(symbol); element && symbol.size() <= 2) return *element;
  return context.DummyOf(symbol);
}

// The columns "x y z symbol isotope charge ...", ten wide for the coordinates, which may then run together
// ("0.4083-1013.1176"); some programs only keep the words apart, so the words are read. Each must read whole, so that
// "1.2.3" is not taken for 1.2. Returns the count of the line's fields, the coordinates three.
std::size_t ReadAtom(ReaderContext& context, std::string_view line, std::vector<AtomSite>& sites,
                     std::vector<double>& charges) {
  std::vector<std::string_view> words = SplitWords(line);
  // The coordinates: the first words, where a sign after a digit begins the next ("-2.2790-15355.5894", a number
  // wider than its field, which moves the rest of the line).
  std::vector<double> coordinates;
  std::size_t used = 0;
  for (; used < words.size() && coordinates.size() < 3; ++used) {
    std::string_view word = words[used];
    while (!word.empty() && coordinates.size() < 3) {
      std::size_t end = 1;
      while (end < word.size() && !(word[end] == '-' && (IsDigit(word[end - 1]) || word[end - 1] == '.'))) ++end;
      const std::optional<double> value = ParseDouble(word.substr(0, end));
      if (!value) break;
      coordinates.push_back(*value);
      word.remove_prefix(end);
    }
    if (!word.empty()) break;
  }
  if (coordinates.size() == 3) {
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(used));
  } else {
    // The columns, where the symbol follows the last coordinate without the blank between them.
    const auto x = ParseDouble(Field(line, 0, 10)), y = ParseDouble(Field(line, 10, 10)),
               z = ParseDouble(Field(line, 20, 10));
    if (!x || !y || !z || line.size() <= 30) context.lines.Fail("The atom's coordinates are not three numbers");
    coordinates = {*x, *y, *z};
    words = SplitWords(line.substr(30));
  }
  const Vector3 position{coordinates[0], coordinates[1], coordinates[2]};
  if (words.empty()) context.lines.Fail("The atom has no element");
  // After the isotope: 1 to 7 stand for +3 to -3, with a radical in the place of 0.
  const int code = words.size() > 2 ? RequireInt(context.lines, words[2], "The charge code") : 0;
  charges.push_back(code >= 1 && code <= 7 ? 4 - code : 0);
  sites.push_back({ElementOfSymbol(context, words[0]), position});
  return 3 + words.size();
}

// Returns the atoms' charges.
std::vector<double> ReadAtomBlock(ReaderContext& context, int count) {
  std::vector<AtomSite> sites;
  std::vector<double> charges;
  std::size_t fieldsOfFirst = 0;
  for (int i = 0; i < count; ++i) {
    const std::string_view line = context.lines.Require("the last atom");
    // A writer gives every atom as many fields: one fewer is a number cut out, which moved the charge code.
    const std::size_t fields = ReadAtom(context, line, sites, charges);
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
RecordEnd ReadProperties(TextFileReader& lines, std::vector<double>& charges, bool v2000) {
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
    // A V2000 record holds no V3000 lines: its counts line has lost the "V3000" that names the layout, and the atoms
    // in them would be lost.
    if (v2000 && lines.Line().starts_with("M  V30"))
      lines.Fail("A line of the V3000 layout stands in a record whose counts line does not say \"V3000\": the counts "
                 "line may be cut");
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

// A line of a V3000 connection table: its words after "M  V30 ", joined with those of the lines that continue it (a
// line that ends in "-" goes on in the next). A value in parentheses ("ATOMS=(3 1 2 3)") or in double quotes is one
// word.
std::vector<std::string> ReadV3000Words(TextFileReader& lines, std::string_view what) {
  std::string text;
  while (true) {
    const std::string_view line = lines.Require(what);
    if (!line.starts_with("M  V30 ")) lines.Fail("A line of the V3000 connection table does not begin with \"M  V30\"");
    std::string_view content = line.substr(7);
    while (!content.empty() && (content.back() == ' ' || content.back() == '\t' || content.back() == '\r'))
      content.remove_suffix(1);
    if (!content.ends_with('-')) {
      text.append(content);
      break;
    }
    text.append(content.substr(0, content.size() - 1));
  }
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if ((c == ' ' || c == '\t') && !quoted && depth <= 0) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
      continue;
    }
    word += c;
  }
  if (quoted || depth != 0) lines.Fail("A quoted or parenthesised value of the V3000 line is not closed");
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool IsV3000Line(const std::vector<std::string>& words, std::string_view first, std::string_view second) {
  return words.size() >= 2 && words[0] == first && words[1] == second;
}

// "CHG=-1" of an atom's or a bond's further words; none where the key is not given.
std::optional<std::string_view> V3000Value(const std::vector<std::string>& words, std::size_t first,
                                           std::string_view key) {
  for (std::size_t i = first; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word.size() > key.size() && word.starts_with(key) && word[key.size()] == '=')
      return word.substr(key.size() + 1);
  }
  return std::nullopt;
}

// The connection table of the V3000 layout, after the counts line that names it, to its "M  V30 END CTAB": the
// counts, the atoms (index, type, x, y, z, atom-map number, then keywords such as CHG=) and the bonds (index, type,
// the two atoms' indices, then keywords). Blocks of other things (SGROUP, COLLECTION, OBJ3D, ...) are passed over.
// Returns the atoms' charges.
std::vector<double> ReadV3000Table(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  if (!IsV3000Line(ReadV3000Words(lines, "the connection table"), "BEGIN", "CTAB"))
    lines.Fail("The V3000 counts line is not followed by \"M  V30 BEGIN CTAB\"");
  std::vector<std::string> words = ReadV3000Words(lines, "the COUNTS line");
  if (words.size() < 3 || words[0] != "COUNTS") lines.Fail("The connection table does not begin with its COUNTS line");
  const int atomCount = RequireInt(lines, words[1], "The count of atoms");
  const int bondCount = RequireInt(lines, words[2], "The count of bonds");
  if (atomCount < 0 || bondCount < 0) lines.Fail("The COUNTS line gives a negative count");

  std::vector<double> charges;
  std::map<int, int> siteOfIndex;  // the atoms' own numbers, which the bonds name
  bool atomsRead = false, bondsRead = false;
  while (true) {
    words = ReadV3000Words(lines, "the end of the connection table (\"M  V30 END CTAB\")");
    if (IsV3000Line(words, "END", "CTAB")) break;
    if (words.size() < 2 || words[0] != "BEGIN")
      lines.Fail("A line of the connection table stands outside its blocks of atoms, bonds or other things");
    const std::string block = words[1];
    if (block == "ATOM") {
      if (std::exchange(atomsRead, true)) lines.Fail("The connection table gives its atoms twice");
      std::vector<AtomSite> sites;
      while (true) {
        words = ReadV3000Words(lines, "the end of the atoms (\"M  V30 END ATOM\")");
        if (IsV3000Line(words, "END", "ATOM")) break;
        if (std::ssize(sites) == atomCount)
          lines.Fail(Sprintf("The atom lines run past the %d that the COUNTS line gives", atomCount));
        // The type is an element, or a list of them ("[C,N]", "NOT [C,N]"), or a query atom.
        const std::size_t typeWords = words.size() > 1 && words[1] == "NOT" ? 2 : 1;
        if (words.size() < 5 + typeWords)
          lines.Fail("The atom line is not an index, a type, three coordinates and an atom-map number");
        const int index = RequireInt(lines, words[0], "The atom's index");
        if (!siteOfIndex.emplace(index, std::ssize(sites)).second)
          lines.Fail(Sprintf("Atom %d is given twice", index));
        const std::string_view type = words[typeWords];
        const std::size_t at = 1 + typeWords;
        const Vector3 position{RequireDouble(lines, words[at], "A coordinate"),
                               RequireDouble(lines, words[at + 1], "A coordinate"),
                               RequireDouble(lines, words[at + 2], "A coordinate")};
        RequireInt(lines, words[at + 3], "The atom-map number");
        const std::optional<std::string_view> charge = V3000Value(words, at + 4, "CHG");
        charges.push_back(charge ? RequireInt(lines, *charge, "The charge") : 0);
        sites.push_back({ElementOfSymbol(context, type), position});
      }
      if (std::ssize(sites) != atomCount)
        lines.Fail(Sprintf("The atoms end after %d, and the COUNTS line gives %d", sites.size(), atomCount));
      context.AddStep(sites);
    } else if (block == "BOND") {
      if (!atomsRead) lines.Fail("The bonds come before the atoms");
      if (std::exchange(bondsRead, true)) lines.Fail("The connection table gives its bonds twice");
      std::set<std::pair<int, int>> joined;
      int read = 0;
      while (true) {
        words = ReadV3000Words(lines, "the end of the bonds (\"M  V30 END BOND\")");
        if (IsV3000Line(words, "END", "BOND")) break;
        if (read++ == bondCount)
          lines.Fail(Sprintf("The bond lines run past the %d that the COUNTS line gives", bondCount));
        if (words.size() < 4) lines.Fail("The bond line is not an index, a type and two atoms");
        RequireInt(lines, words[0], "The bond's index");
        const int type = RequireInt(lines, words[1], "The bond's type");
        const int first = RequireInt(lines, words[2], "The bond's atom"), second = RequireInt(lines, words[3], "The bond's atom");
        if (first == second) lines.Fail(Sprintf("A bond joins atom %d to itself", first));
        for (const int atom : {first, second})
          if (!siteOfIndex.contains(atom)) lines.Fail(Sprintf("There is no atom %d", atom));
        if (!joined.insert(std::minmax(first, second)).second)
          lines.Fail(Sprintf("The bond between atoms %d and %d is given twice", first, second));
        context.record.CurrentStep().bonds.push_back({context.AtomOfSite(siteOfIndex[first]).id,
                                                      context.AtomOfSite(siteOfIndex[second]).id,
                                                      BondTypeOfCode(type)});
      }
      if (read != bondCount)
        lines.Fail(Sprintf("The bonds end after %d, and the COUNTS line gives %d", read, bondCount));
      context.record.bondsFromFile = bondCount > 0;
    } else {
      // Groups, collections, 3D objects: what they say of the atoms is not shown.
      while (true) {
        words = ReadV3000Words(lines, Sprintf("the end of the block %s", block));
        if (IsV3000Line(words, "END", block)) break;
        if (IsV3000Line(words, "END", "CTAB"))
          lines.Fail(Sprintf("The block %s of the connection table has no end (\"M  V30 END %s\")", block, block));
      }
    }
  }
  if (!atomsRead) lines.Fail("The connection table has no block of atoms");
  if (bondCount > 0 && !bondsRead) lines.Fail(Sprintf("The connection table has no block of its %d bonds", bondCount));
  return charges;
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
  const bool v3000 = Contains(counts, "V3000");
  std::vector<double> charges;
  if (v3000) {
    // Its counts stand in the connection table.
    charges = ReadV3000Table(context);
  } else {
    const std::optional<int> atomCount = ParseInt(Field(counts, 0, 3)), bondCount = ParseInt(Field(counts, 3, 3));
    if (!atomCount || !bondCount || *atomCount < 0 || *bondCount < 0)
      lines.Fail("Expected the numbers of atoms and bonds");
    // Eleven fields three wide, then the version in six: a number cut out moves it, and the counts with it.
    if (const std::size_t version = counts.find("V2000"); version != std::string_view::npos && version != 34)
      lines.Fail(
          Sprintf("The counts line's \"V2000\" stands at column %d, not 35: its fields have moved", version + 1));
    charges = ReadAtomBlock(context, *atomCount);
    ReadBondBlock(context, *bondCount);
  }
  const RecordEnd end = ReadProperties(lines, charges, !v3000);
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
