#include "readers/molecular/log.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"

namespace osprey {
namespace {

struct FunctionLabel {
  int atomNumber = 0;
  char kind = ' ';
};

// After the function's own number: the atom's number and symbol in either order, then the type. They may run together.
FunctionLabel ParseFunctionLabel(const TextFileReader& lines, std::string_view head) {
  Tokens tokens{head};
  const std::string_view rest = tokens.Skip().Rest();
  const auto number = std::ranges::find_if(rest, IsDigit);
  auto type = std::find_if(number, rest.end(), IsLetter);
  if (number == rest.begin()) type = std::find_if(std::find_if(type, rest.end(), IsSpace), rest.end(), IsLetter);
  int atomNumber = 0;
  const char* const end = number == rest.end() ? nullptr : ScanInt(&*number, rest.data() + rest.size(), atomNumber);
  // "1.2.3" is no atom's number.
  if (!end || end == &*number || (end != rest.data() + rest.size() && *end == '.'))
    lines.Fail("A row of the orbitals names no atom");
  return {atomNumber, type == rest.end() ? ' ' : ToLower({type, type + 1})[0]};
}

// An atom's number and its symbol, in either order or run together: "1 C", "C 1", "1c"; the number, or nothing. A
// number cut or garbled before the charge stays in it, as "1 C ****".
std::optional<int> NumberOfAtomLabel(std::string_view head) {
  int numbers = 0, labels = 0, number = 0;
  for (const std::string_view word : SplitWords(head)) {
    const std::string_view digits{word.begin(), std::ranges::find_if_not(word, IsDigit)};
    if (!digits.empty()) {
      ++numbers;
      ScanInt(digits.data(), digits.data() + digits.size(), number);
    }
    if (digits.size() == word.size()) continue;
    if (!IsLetter(word[digits.size()])) return std::nullopt;
    ++labels;
  }
  if (numbers != 1 || labels != 1) return std::nullopt;
  return number;
}

}  // namespace

void WalkLog(ReaderContext& context, const std::function<void(std::string_view)>& handle) {
  TextFileReader& lines = context.lines;
  try {
    while (lines.ReadNextLine() && lines.LineIsComplete()) {
      const std::string_view line = Trim(lines.Line());
      const bool isNumbers = !line.empty() && IsDigit(line.back()) && (IsDigit(line[0]) || line[0] == '-');
      if (!line.empty() && !isNumbers) handle(line);
    }
  } catch (const Error&) {
    if (!lines.AtEnd() || !context.HasData()) throw;
    context.NoteCutOff("a table");
  }
}

std::string_view LastLineWithoutBreak(const TextFileReader& lines) {
  return lines.LineIsComplete() ? std::string_view{} : Trim(lines.Line());
}

void NoteCutBeforeClosingLine(ReaderContext& context) {
  if (context.HasData() && !context.IsCutOffNoted())
    context.NoteCutOff("the rest of the output");
}

void ReadOptionalTable(ReaderContext& context, std::string_view what, const std::function<void()>& read) {
  if (context.record.atoms.empty()) return;
  try {
    read();
  } catch (const Error& problem) {
    if (context.lines.AtEnd()) throw;
    // A long run repeats its tables, and so its faults.
    const std::string note = Sprintf("A table of %s is left out", what);
    if (Contains(context.record.source.infoText, note)) return;
    context.AddInfo(note);
    ShowMessage(note + ": " + problem.what());
  }
}

std::string_view NextRow(TextFileReader& lines) {
  const std::string_view row = lines.Require("the end of a table");
  if (!lines.LineIsComplete()) lines.Fail("The file ends inside a table");
  return Trim(row);
}

std::string_view NextTextRow(TextFileReader& lines) {
  std::string_view row;
  while (row.empty()) row = NextRow(lines);
  return row;
}

bool BoxedHeadings::Lost(std::string_view line, std::int64_t number) {
  if (line.size() < 5 || line.find_first_not_of(rule_) != std::string_view::npos) return false;
  const bool underAnEqualRule = lastLine_ == number - 1 && last_ == line;
  last_ = line, lastLine_ = number;
  return underAnEqualRule;
}

std::string_view SeekRow(TextFileReader& lines, int most, const std::function<bool(std::string_view)>& fits) {
  for (int i = 0; i < most; ++i) {
    if (const std::string_view row = NextRow(lines); fits(row)) return row;
  }
  lines.Fail("A table does not follow its heading");
}

bool BeginsWithDigit(std::string_view row) { return !row.empty() && IsDigit(row[0]); }

RowEnd SplitRowEnd(std::string_view row) {
  RowEnd end{Trim(row), {}};
  while (true) {
    std::size_t start = end.head.size();
    while (start > 0 && (IsDigit(end.head[start - 1]) || end.head[start - 1] == '.')) --start;
    if (start > 0 && end.head[start - 1] == '-') --start;
    const std::string_view word = end.head.substr(start);
    const std::optional<double> number = Contains(word, ".") ? ParseDouble(word) : std::nullopt;
    if (!number) break;
    end.numbers.push_back(*number);
    end.head = Trim(end.head.substr(0, start));
  }
  std::ranges::reverse(end.numbers);
  return end;
}

RowEnd RequireRowEnd(const TextFileReader& lines, std::string_view row, std::size_t count) {
  RowEnd end = SplitRowEnd(row);
  if (end.numbers.size() < count) lines.Fail("A row of a table lacks a number");
  // One more would shift every column by one.
  if (end.numbers.size() > count)
    lines.Fail(Sprintf("A row of a table holds %d numbers, not %d", end.numbers.size(), count));
  return end;
}

double ChargeOfRow(const TextFileReader& lines, std::string_view row, int atomNumber) {
  const RowEnd end = SplitRowEnd(row);
  const std::optional<int> number = NumberOfAtomLabel(end.head);
  if (end.numbers.empty() || !number) lines.Fail("A charge is missing");
  // The rows are numbered: one lost or given twice would give the charges after it to other atoms.
  RequireRowNumber(lines, number, atomNumber, "charge of atom");
  return end.numbers[0];
}

bool IsChargeRow(std::string_view row) {
  const RowEnd end = SplitRowEnd(row);
  return !end.numbers.empty() && NumberOfAtomLabel(end.head);
}

void StoreEnergy(molData& record, double energy, const char* name) {
  if (record.steps.empty()) return;
  record.CurrentStep().energy1 = energy;
  record.values.hasEnergy1 = true;
  record.values.energy1Name = name;
}

void StoreSecondEnergy(molData& record, double energy, const char* name) {
  if (record.steps.empty()) return;
  record.CurrentStep().energy2 = energy;
  record.values.hasEnergy2 = true;
  record.values.energy2Name = name;
}

void StoreCharges(ReaderContext& context, const std::vector<double>& charges, AtomValue kind, const char* name) {
  for (int i = 0; i < std::ssize(charges); ++i)
    context.AtomOfSite(i).SetValue(kind, context.record.Frame(), charges[i]);
  ValueInfo& values = context.record.values;
  (kind == AtomValue::Charge1 ? values.hasCharge1 : values.hasCharge2) = true;
  (kind == AtomValue::Charge1 ? values.charge1Name : values.charge2Name) = name;
}

int SiteCount(const molData& record) {
  return static_cast<int>(
      std::ranges::count_if(record.atoms, [&](const AtomRecord& atom) { return atom.HasPosition(record.Frame()); }));
}

void AddStepIfMoved(ReaderContext& context, std::span<const AtomSite> sites) {
  bool moved = std::ssize(sites) != SiteCount(context.record);
  for (int i = 0; !moved && i < std::ssize(sites); ++i) {
    moved = context.AtomOfSite(i).GetPosition(context.record.Frame()).DistanceTo(sites[i].position) > 1e-7;
  }
  if (moved && !sites.empty()) context.AddStep(sites);
}

void ReadComponentRows(TextFileReader& lines, std::span<VibrationMode> modes, int atomCount) {
  constexpr int kMostHeadingRows = 20;
  SeekRow(lines, kMostHeadingRows,
          [](std::string_view row) { return row.starts_with("1 ") && ToLower(SplitRowEnd(row).head).ends_with('x'); });
  lines.Unread();
  for (VibrationMode& mode : modes) mode.displacements.resize(atomCount);
  // "1 c x ...", "y ...", "z ...": a row lost or given twice would move the components of the atoms after it.
  for (int atom = 0; atom < atomCount; ++atom) {
    for (int axis = 0; axis < 3; ++axis) {
      const RowEnd row = RequireRowEnd(lines, NextTextRow(lines), modes.size());
      int number = 0;
      const bool numbered = ScanInt(row.head.data(), row.head.data() + row.head.size(), number) != row.head.data();
      if (!ToLower(row.head).ends_with("xyz"[axis]) || numbered != (axis == 0) || (numbered && number != atom + 1))
        lines.Fail(Sprintf("The row of %c of atom %d is out of its place", "xyz"[axis], atom + 1));
      for (std::size_t i = 0; i < modes.size(); ++i) modes[i].displacements[atom][axis] = row.numbers[i];
    }
  }
}

std::span<VibrationMode> AddModes(VibrationSet& set, const std::vector<double>& frequencies) {
  for (const double frequency : frequencies)
    set.modes.push_back({.number = static_cast<int>(set.modes.size()), .frequency = frequency});
  return std::span{set.modes}.last(frequencies.size());
}

void ReadOrbitalRows(TextFileReader& lines, std::span<MolecularOrbital> orbitals, int functionCount) {
  constexpr int kAtomNumbersWrap = 100;  // the column has two digits
  int atom = 0, shell = 0;
  for (int function = 0; function < functionCount; ++function) {
    const RowEnd row = RequireRowEnd(lines, NextTextRow(lines), orbitals.size());
    // The rows are numbered: one lost or given twice would shift the coefficients of every function after it.
    int number = 0;
    const char* const digitsEnd = ScanInt(row.head.data(), row.head.data() + row.head.size(), number);
    RequireRowNumber(lines, digitsEnd == row.head.data() ? std::nullopt : std::optional{number}, function + 1,
                     "row of basis function");
    const FunctionLabel label = ParseFunctionLabel(lines, row.head);
    int index = std::clamp(label.atomNumber, 0, functionCount) - 1;
    while (index < atom) index += kAtomNumbersWrap;
    if (std::exchange(atom, index) != index) shell = 0;
    if (label.kind == 's') ++shell;
    const std::size_t kind = std::string_view{"sxyz"}.find(label.kind);
    const int code = 10 * shell + (kind == std::string_view::npos ? 5 : static_cast<int>(kind));
    for (std::size_t i = 0; i < orbitals.size(); ++i) orbitals[i].terms.push_back({atom, code, row.numbers[i]});
  }
}

void RequireFirstAtoms(const TextFileReader& lines, const std::vector<AtomSite>& sites, std::vector<int>& first) {
  std::vector<int> elements(sites.size());
  std::ranges::transform(sites, elements.begin(), &AtomSite::element);
  if (first.empty()) first = elements;
  if (elements != first)
    lines.Fail(Sprintf("The geometry holds %d atoms, and differs from the first one of %d atoms", elements.size(),
                       first.size()));
}

void AddStepCountLines(ReaderContext& context) {
  const molData& record = context.record;
  if (record.atoms.empty()) throw Error{"No Coordinates Found!"};
  context.AddCountLines(SiteCount(record));
}

void SayStepsWithoutEnergy(ReaderContext& context) {
  const molData& record = context.record;
  if (!record.values.hasEnergy1 || record.steps.size() < 2) return;
  std::vector<std::string> without;
  for (std::size_t i = 0; i < record.steps.size(); ++i)
    if (!record.steps[i].energy1) without.push_back(std::to_string(i + 1));
  if (without.empty() || without.size() == record.steps.size()) return;
  constexpr std::size_t kMostNamed = 10;
  const std::size_t named = without.size();
  if (named > kMostNamed) without.resize(kMostNamed);
  const std::string note =
      Sprintf("%s %s of %d %s no energy, and %s no point on the energy curve.", named == 1 ? "Step" : "Steps",
              Join(without, ", ") + (named > kMostNamed ? ", ..." : ""), record.steps.size(),
              named == 1 ? "gives" : "give", named == 1 ? "has" : "have");
  context.Note(note);
}

void AddVibrationLine(ReaderContext& context) {
  if (context.record.HasVibrations())
    context.AddInfo(Sprintf("%d Vibrations found", context.record.vibrations.back().modes.size()));
}

void AddValueLines(ReaderContext& context) {
  const ValueInfo& values = context.record.values;
  for (const std::string& name : {values.charge1Name, values.charge2Name, values.energy1Name, values.energy2Name}) {
    if (!name.empty()) context.AddInfo(name);
  }
  if (context.record.dipole) context.AddInfo("Dipole");
}

}  // namespace osprey
