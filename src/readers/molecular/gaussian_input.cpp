// Gaussian input: "%" lines, the route, the title, charge and multiplicity with the atoms, and a Z-matrix's variables.
// Each section ends at a blank line.
#include "readers/molecular/molecular.h"

#include <cmath>

#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/input_geometry.h"

namespace osprey {
namespace {

// The lines up to the next blank one, where each of them stands, and whether a blank line closed them.
struct Section {
  std::vector<std::string> rows;
  std::vector<std::int64_t> lineNumbers;
  bool closed = false;
};

Section ReadSection(TextFileReader& lines) {
  Section section;
  while (lines.ReadNextLine()) {
    if (IsBlank(lines.Line())) {
      // Not by the empty line after the file's last line break.
      section.closed = !lines.AtEnd();
      break;
    }
    if (const std::string_view text = Trim(StripComment(lines.Line(), "!")); !text.empty()) {
      section.rows.emplace_back(text);
      section.lineNumbers.push_back(lines.GetLineNumber());
    }
  }
  return section;
}

bool StatesBohr(const std::string& route) {
  Tokens units{After(route, "UNITS"), "=(,)"};
  const std::string_view first = units.Next(), second = units.Next();
  return first == "AU" || first == "BOHR" || ((first == "DEG" || first == "RAD") && second == "AU");
}

// ONIOM's layer follows the coordinates, then perhaps a link atom: "C 0 0.0 0.0 0.0 H", "H-H_ 0 x y z L C 4".
bool IsLayer(std::string_view word) {
  return EqualsIgnoringCase(word, "H") || EqualsIgnoringCase(word, "M") || EqualsIgnoringCase(word, "L");
}

// The atom's label, with the options in parentheses that may follow its symbol: "C(Fragment=1)", "C(Iso=13,Spin=3)"
// or, as ASE writes them, "H(spin=1, iso=2.014)" with a blank after each comma.
std::string_view LabelOfRow(std::string_view row) {
  const std::string_view first = Tokens{row, ","}.Next();
  const std::size_t open = first.find('(');
  if (open == first.npos) return first;
  const std::size_t close = row.find(')', static_cast<std::size_t>(first.data() - row.data()) + open);
  return close == row.npos ? Tokens{row}.Next() : row.substr(0, close + 1);
}

void ReadCartesianRows(ReaderContext& context, const Section& section, double unit) {
  std::vector<AtomSite> sites;
  std::vector<Vector3> translations;
  for (std::size_t i = 0; i < section.rows.size(); ++i) {
    const std::string& row = section.rows[i];
    const Place place = context.PlaceOfLine(section.lineNumbers[i]);
    const std::string_view label = LabelOfRow(row);
    // Each a whole number: "1.2.3" is no 1.2 and 0.3, which would pass for a freeze code and three coordinates; and
    // a coordinate that does not read, as "****", is no end of the numbers before a layer.
    std::vector<double> numbers;
    bool isWhole = true;
    for (const std::string_view word : SplitWords(After(row, label), ",")) {
      const std::optional<double> number = ParseDouble(word);
      if (!number) {
        isWhole = IsLayer(word);
        break;
      }
      numbers.push_back(*number);
    }
    // Only a layer may follow the freeze code and three coordinates: a fifth number is no part of an atom, as the
    // "0,1 0,1" of a charge line given twice.
    const bool hasFreezeCode = numbers.size() == 4 && numbers[0] == std::round(numbers[0]);
    if (!isWhole || numbers.size() < 3 || (numbers.size() > 3 && !hasFreezeCode))
      throw Error{place, Sprintf("\"%s\" is no atom with three coordinates.", ToUtf8(row))};
    const std::size_t x = hasFreezeCode ? 1 : 0;
    const Vector3 position = Vector3{numbers[x], numbers[x + 1], numbers[x + 2]} * unit;
    if (EqualsIgnoringCase(label, "Tv")) {
      translations.push_back(position);
    } else {
      sites.push_back({ElementOfLabel(context, label), position});
    }
  }
  if (sites.empty()) return;
  if (!translations.empty()) context.SetCell(CellRecord{CompleteLattice(translations, sites)});
  context.AddStep(sites);
}

// "geom=allcheck", "Geom(Check)", "geom=(checkpoint,modify)": the atoms, and with AllCheck the title, charge and
// multiplicity too, come from the checkpoint file of an earlier job. The word as written, or "".
std::string_view CheckpointGeometry(const std::vector<std::string>& route) {
  for (const std::string& line : route) {
    for (const std::string_view word : SplitWords(line)) {
      if (!StartsWithIgnoringCase(word, "GEOM")) continue;
      Tokens options{word.substr(4), "=(,)"};
      for (std::string_view option = options.Next(); !option.empty(); option = options.Next()) {
        if (StartsWithIgnoringCase(option, "CHECK") || StartsWithIgnoringCase(option, "ALLCHECK")) return word;
      }
    }
  }
  return {};
}

}  // namespace

void ReadGaussianInput(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  while (!Trim(lines.Require("the route line")).starts_with('#')) {
  }
  lines.Unread();
  const Section routeSection = ReadSection(lines);
  const std::string route = ToUpper(Join(routeSection.rows, " "));
  const double unit = StatesBohr(route) ? kAngstromPerBohr : 1;
  const std::vector<std::string> title = ReadSection(lines).rows;
  // An empty title is a second blank line.
  if (title.empty() && lines.ReadNextLine() && !IsBlank(lines.Line())) lines.Unread();
  context.record.source.commentLine = ToUtf8(Join(title, " "));

  Section molecule = ReadSection(lines);
  std::vector<std::string>& rows = molecule.rows;
  const std::vector<std::string_view> spins = rows.empty() ? std::vector<std::string_view>{} : SplitWords(rows[0], ",");
  if (rows.size() < 2 || spins.empty() ||
      !std::ranges::all_of(spins, [](auto word) { return ParseInt(word).has_value(); })) {
    if (const std::string_view option = CheckpointGeometry(routeSection.rows); !option.empty()) {
      const auto line =
          std::ranges::find_if(routeSection.rows, [&](const std::string& text) { return Contains(text, option); });
      throw Error{context.PlaceOfLine(routeSection.lineNumbers[line - routeSection.rows.begin()]),
                  Sprintf("The route takes the geometry from the checkpoint file (%s), which wxOsprey does not read; "
                          "open the output of the run instead.",
                          ToUtf8(option))};
    }
    lines.Fail("Charge, multiplicity and atoms do not follow the title");
  }
  rows.erase(rows.begin());
  molecule.lineNumbers.erase(molecule.lineNumbers.begin());
  const auto heading = std::ranges::find_if(rows, [](const std::string& row) { return row.ends_with(':'); });
  // Gaussian needs the blank line that closes the atoms; a file that ends in them may have lost some. Variables
  // after a heading such as "Variables:" may run to the end.
  const bool cutInAtoms = !molecule.closed && heading == rows.end();
  const std::int64_t lastLine = molecule.lineNumbers.back();
  if (SplitWords(rows[0], ",").size() > 1) {
    ReadCartesianRows(context, molecule, unit);
  } else {
    std::vector<std::string> definitions{heading, rows.end()};
    rows.erase(heading, rows.end());
    while (lines.ReadNextLine() && !StartsWithIgnoringCase(Trim(lines.Line()), "--Link1--"))
      definitions.emplace_back(lines.Line());
    ReadZMatrixRows(context, rows, definitions, unit, molecule.lineNumbers);
  }
  if (cutInAtoms)
    context.Note("The file ends in the atoms, without the blank line that closes them; any atoms after the last are lost",
                 lastLine);
  MakeCrystalOfStep(context);
}

}  // namespace osprey
