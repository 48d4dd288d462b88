// TB-LMTO-ASA: the control file CTRL, and the structure file INIT. Both consist of "KEY=value" words.
#include <map>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/listed_symmetry.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"
#include "spacegroup/space_group_table.h"

namespace osprey {
namespace {

using Assignments = std::vector<Assignment>;

std::string_view RequireValue(const Assignments& assignments, std::string_view key) {
  const std::optional<std::string_view> value = FindValue(assignments, key);
  if (!value) throw Error{Sprintf("%s= is missing.", key)};
  return *value;
}

// A category begins with its name in the first column, and goes on over the indented lines: its text is theirs, one
// after another.
struct Category {
  std::string text;
  std::vector<std::pair<std::size_t, std::int64_t>> lines;  // where in the text each line begins, and its number

  // The line of the file that `part`, a view of the text, begins in; 0 for another view.
  std::int64_t LineOf(std::string_view part) const {
    if (text.empty() || part.data() < text.data() || part.data() > text.data() + text.size()) return 0;
    const std::size_t at = static_cast<std::size_t>(part.data() - text.data());
    const auto after = std::ranges::upper_bound(lines, at, {}, &std::pair<std::size_t, std::int64_t>::first);
    return after == lines.begin() ? 0 : std::prev(after)->second;
  }
};

// The numbers of `value`, a part of the category, read by `read`: a refusal names the line of the word refused, or of
// the end of the value where one is missing.
template <class Read>
auto ReadNumbers(const ReaderContext& context, const Category& category, std::string_view value, const Read& read) {
  LineNumbers row{Place{}, value};
  try {
    return read(row);
  } catch (const Error& problem) {
    const std::string_view rest = row.Words().Rest();
    const std::int64_t line = category.LineOf(!rest.empty() || value.empty() ? rest : value.substr(value.size() - 1));
    if (problem.HasPlace() || line == 0) throw;
    throw Error{context.PlaceOfLine(line), problem.what()};
  }
}

double ReadNumber(const ReaderContext& context, const Category& category, std::string_view value,
                  std::string_view what) {
  return ReadNumbers(context, category, value, [&](LineNumbers& row) { return row.Double(what); });
}

std::map<std::string, Category> ReadCategories(TextFileReader& lines) {
  std::map<std::string, Category> categories;
  std::string name;
  while (lines.ReadNextLine()) {
    const std::string_view line = StripComment(lines.Line(), "#");
    Tokens tokens{line};
    if (!line.empty() && !IsSpace(line[0])) name = tokens.Next();
    // A space group whose category lost its first line would pass to the category above, and count for nothing.
    for (const std::string_view word : SplitWords(tokens.Rest())) {
      if (word.starts_with("SPCGRP=") && name != "SYMGRP")
        lines.Fail(Sprintf("SPCGRP= stands in the category %s, not in SYMGRP", name));
    }
    Category& category = categories[name];
    category.lines.emplace_back(category.text.size(), lines.GetLineNumber());
    category.text.append(tokens.Rest()).push_back(' ');
  }
  return categories;
}

// Each entry begins with "ATOM=".
std::vector<Assignments> SplitAtomEntries(std::string_view category) {
  std::vector<Assignments> entries;
  for (const Assignment& assignment : SplitAssignments(category)) {
    if (assignment.key == "ATOM") entries.emplace_back();
    if (!entries.empty()) entries.back().push_back(assignment);
  }
  return entries;
}

// The element of each class. Empty spheres have Z=0 and become the ghost.
std::map<std::string_view, int> ReadClasses(const Category& category, ReaderContext& context) {
  std::map<std::string_view, int> elements;
  for (const Assignments& entry : SplitAtomEntries(category.text)) {
    const int element = ElementOfNumber(context, ReadNumber(context, category, RequireValue(entry, "Z"), "Z="));
    elements[entry[0].value] = element;
    if (const auto radius = FindValue(entry, "R"))
      context.record.secondRadii[element] = ReadNumber(context, category, *radius, "R=") * kAngstromPerBohr;
  }
  return elements;
}

CellConstants ParseConstants(const ReaderContext& context, const Category& lines, const Assignments& header) {
  const auto number = [&](std::string_view key, double otherwise) {
    const std::optional<std::string_view> value = FindValue(header, key);
    return value ? ReadNumber(context, lines, *value, Sprintf("%s=", key)) : otherwise;
  };
  const double unit = Tokens{FindValue(header, "ATUNITS").value_or("")}.Next() == "T" ? kAngstromPerBohr : 1;
  return {number("A", 0) * unit, number("B", 0) * unit, number("C", 0) * unit,
          number("ALPHA", 90),   number("BETA", 90),    number("GAMMA", 90)};
}

void SetKeywordCell(ReaderContext& context, const Category& lines) {
  const Assignments header = SplitAssignments(lines.text);
  const CellConstants constants = ParseConstants(context, lines, header);
  const std::optional<std::string_view> symbol = FindValue(header, "SPCGRP");
  if (!symbol) return context.SetCell(CellRecord{constants});
  std::optional<SpaceGroupSetting> setting = ParseSpaceGroupText(*symbol);
  if (!setting) throw Error{Sprintf("\"%s\" is no space group.", ToUtf8(*symbol))};
  if (IsRhombohedralGroup(setting->number) && constants.alpha != 90) setting->axisChoice = AxisChoice::Second;

  context.SetCell(CellRecord{CompleteConstants(constants, *setting)});
  ApplySpaceGroupText(context.record, *symbol);
  if (const auto origin = FindValue(header, "IORIGIN"); origin && GetSpaceGroupInfo(setting->number).choiceCount == 2)
    context.record.cell->setting.originChoice = Contains(*origin, "2") ? 2 : 1;
}

// "ATOM=label Z=number X=x y z (occupancy)"; without Z the label tells the element.
void AddKeywordAtom(ReaderContext& context, std::string_view line) {
  const Assignments entry = SplitAssignments(line);
  if (entry.size() < 2) context.lines.Fail("Expected the position of the atom");
  const int element = entry.size() > 2
                          ? ElementOfNumber(context, LineNumbers{context.lines, entry[1].value, {}}.Double("Z="))
                          : context.ElementOf(entry[0].value);
  const Assignment& position = entry[std::min<std::size_t>(2, entry.size() - 1)];
  LineNumbers row{context.lines, position.value, "()"};
  AtomRecord& atom = context.AddBaseAtom(element, NextFractions(row.Words(), Sprintf("%s=", position.key)));
  atom.occupancy = row.AtEnd() ? 1 : row.Double("The occupancy");
}

}  // namespace

void ReadLmtoCtrl(ReaderContext& context) {
  std::map<std::string, Category> categories = ReadCategories(context.lines);
  const Category& struc = categories["STRUC"];
  const Assignments structure = SplitAssignments(struc.text);
  const double alat = ReadNumber(context, struc, RequireValue(structure, "ALAT"), "ALAT=") * kAngstromPerBohr;
  const Matrix3 lattice = ReadNumbers(context, struc, RequireValue(structure, "PLAT"), [](LineNumbers& row) {
    return Matrix3{NextFractions(row.Words(), "PLAT="), NextFractions(row.Words(), "PLAT="),
                   NextFractions(row.Words(), "PLAT=")};
  });
  const CellRecord cell{lattice * alat};
  const std::optional<SpaceGroupSetting> group =
      ParseSpaceGroupText(FindValue(SplitAssignments(categories["SYMGRP"].text), "SPCGRP").value_or(""));

  const std::map<std::string_view, int> elements = ReadClasses(categories["CLASS"], context);
  std::vector<AtomSite> sites;
  const Category& site = categories["SITE"];
  for (const Assignments& entry : SplitAtomEntries(site.text)) {
    if (!elements.contains(entry[0].value))
      throw Error{context.PlaceOfLine(site.LineOf(entry[0].value)),
                  Sprintf("There is no class %s.", ToUtf8(entry[0].value))};
    // X= is fractional, and unambiguous only where the primitive cell is the conventional one.
    const bool isFractional = FindValue(entry, "X") && (!group || CentringTranslations(*group).empty());
    const std::string_view key = isFractional ? "X" : "POS";
    const Vector3 position = ReadNumbers(context, site, RequireValue(entry, key), [&](LineNumbers& row) {
      return NextFractions(row.Words(), Sprintf("%s=", key));
    });
    sites.push_back({elements.at(entry[0].value), isFractional ? cell.ToCartesian(position) : position * alat});
  }
  const Category& dim = categories["DIM"];
  const std::optional<std::string_view> nbas = FindValue(SplitAssignments(dim.text), "NBAS");
  const int stated = nbas ? ReadNumbers(context, dim, *nbas, [](LineNumbers& row) { return row.Int("NBAS="); }) : 0;
  if (std::ssize(sites) < stated)
    throw Error{context.PlaceOfLine(dim.LineOf(*nbas)),
                Sprintf("NBAS is %d, but only %d sites are listed.", stated, sites.size())};
  // The program reads NBAS sites; a site given twice, or one more, would be another atom here only.
  if (stated > 0 && std::ssize(sites) > stated) {
    const std::string note = Sprintf(
        "NBAS is %d: the %d sites listed after the first %d are left out, as the program "
        "leaves them.",
        stated, sites.size() - stated, stated);
    context.Note(note);
    sites.resize(stated);
  }
  SetCrystal(context, cell, sites);
  if (group) AdoptSpaceGroup(context, group->number);
}

void ReadKeywordCrystal(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  Category header;
  while (lines.ReadNextLine()) {
    if (Contains(lines.Line(), "ATOM=")) {
      NamingTheLine(lines, [&] { AddKeywordAtom(context, lines.Line()); });
    } else if (!context.HasData()) {
      header.lines.emplace_back(header.text.size(), lines.GetLineNumber());
      header.text.append(Before(lines.Line(), "crystal torino"))
          .append(After(lines.Line(), "crystal torino"))
          .push_back(' ');
    }
  }
  SetKeywordCell(context, header);
  FinishCrystal(context);
}

}  // namespace osprey
