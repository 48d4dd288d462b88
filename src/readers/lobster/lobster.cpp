#include "readers/lobster/lobster.h"

#include <algorithm>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

using Counts = std::array<int, 3>;

// A point's line: x, y, z, the distance, the real and the imaginary part.
constexpr int kPointWords = 6;

std::array<double, kPointWords> ReadPoint(TextFileReader& lines) {
  lines.Require("the end of the grid");
  const std::vector<double> numbers = LineNumbers{lines}.Exactly(kPointWords, "A value of the point");
  std::array<double, kPointWords> values{};
  std::ranges::copy(numbers, values.begin());
  return values;
}

}  // namespace

void ReadLobsterCharges(const Path& path, molData& record) {
  TextFileReader lines{path};
  if (!lines.ReadNextLine() || !Contains(lines.Line(), "POPULATION ANALYSIS") || !lines.SkipTo("atom#")) {
    throw Error{Sprintf("File %s is no CHARGE.lobster file?", ToUtf8(path.string()))};
  }
  const bool mulliken = Contains(lines.Line(), "Mulliken"), loewdin = Contains(lines.Line(), "Loewdin");
  const bool onSites = record.atoms.empty();
  std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  const int count = onSites ? static_cast<int>(sites.size()) : static_cast<int>(record.atoms.size());
  const auto own = onSites ? count : std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage);
  // Every row is read before any charge is set: a file that is refused leaves no charges behind.
  struct Row {
    int number;
    double charges[2];
  };
  std::vector<Row> rows;
  // The table ends at a line of fewer than six characters; a line of blanks, or the row of an atom beyond the
  // structure's, is passed over. Every atom of the structure has its row once: a row lost, given twice or whose number
  // does not read would leave an atom without its charge, or give it another's.
  constexpr std::size_t kShortestRow = 6;
  std::vector<bool> given(count, false);
  // A file that ends after a row, without that line, is cut off.
  bool closed = false;
  while (!closed && lines.ReadNextLine()) {
    if (lines.Line().size() < kShortestRow) {
      closed = !lines.AtEnd();
      continue;
    }
    if (IsBlank(lines.Line())) continue;
    Tokens tokens{lines.Line()};
    const std::optional<int> number = tokens.TryInt();
    if (!number || *number < 1) lines.Fail("A row of the table does not begin with its atom's number");
    if (*number > count) continue;
    if (given[*number - 1]) lines.Fail(Sprintf("The row of atom %d is given twice", *number));
    given[*number - 1] = true;
    tokens.Skip();
    Row row{*number, {}};
    // The columns are those the heading names, Mulliken before Loewdin.
    for (const int column : {0, 1}) {
      if (!(column == 0 ? mulliken : loewdin)) continue;
      const std::string_view word = tokens.Next();
      if (word.empty()) lines.Fail("a row is cut short");
      row.charges[column] = RequireDouble(lines, word, "The charge");
    }
    rows.push_back(row);
  }
  if (!closed) lines.Fail("The file ends inside the table of charges");
  if (const auto lost = std::ranges::find(given.begin(), given.begin() + own, false); lost != given.begin() + own)
    lines.Fail(Sprintf("The table has no row of atom %d", lost - given.begin() + 1));
  if (mulliken) {
    record.values.hasCharge1 = true;
    record.values.charge1Name = "Mulliken";
  }
  if (loewdin) {
    record.values.hasCharge2 = true;
    record.values.charge2Name = "Loewdin";
  }
  for (const Row& row : rows) {
    AtomRecord& atom = onSites ? sites[row.number - 1] : record.atoms[row.number - 1];
    if (mulliken) atom.SetValue(AtomValue::Charge1, onSites ? 0 : record.Frame(), row.charges[0]);
    if (loewdin) atom.SetValue(AtomValue::Charge2, onSites ? 0 : record.Frame(), row.charges[1]);
  }
}

IsoDataSet ReadLobsterWaveFunction(TextFileReader& lines, const Progress& progress) {
  Tokens header{lines.Require("its heading")};
  if (!Contains(header.Next(), "#lobster")) {
    ShowMessage(Sprintf("Cannot identify format of file %s!\nToo old/new?", ToUtf8(lines.GetFileName().string())));
  }
  header.Skip(6);
  const std::optional<int> a = header.TryInt(), b = header.TryInt(), c = header.TryInt();
  if (!a || !b || !c) lines.Fail("The heading does not give the three counts of the grid's points");
  const Counts counts{*a, *b, *c};
  if (std::ranges::min(counts) < 2) lines.Fail("The grid needs two points along each axis");
  IsoDataSet set{.countA = counts[0], .countB = counts[1], .countC = counts[2]};
  CheckGridSize(lines, set, 2);
  set.values.resize(set.PointCount());

  GridBox box;
  for (int i = 0; i < set.countA; ++i) {
    ReportProgress(progress, 1.0 * i / set.countA);
    for (int j = 0; j < set.countB; ++j) {
      for (int k = 0; k < set.countC; ++k) {
        const std::array<double, kPointWords> values = ReadPoint(lines);
        const Vector3 point{values[0], values[1], values[2]};
        set.values[set.Index(i, j, k)] = values[4];
        if (i + j + k == 0) box.origin = point;
        if (j + k == 0) box.edges[0] = point - box.origin;
        if (i + k == 0) box.edges[1] = point - box.origin;
        if (i + j == 0) box.edges[2] = point - box.origin;
      }
    }
  }
  if (lines.ReadFilledLine() && Tokens{lines.Line()}.TryDouble()) {
    lines.Fail(
        Sprintf("The grid holds more points than the %d x %d x %d of its heading", counts[0], counts[1], counts[2]));
  }
  set.name = "Lobster 3D";
  set.layout = GridLayout::RepeatsFarPlane;
  set.box = box;
  set.isSigned = true;
  set.UpdateRange();
  return set;
}

std::vector<IsoDataSet> LoadLobsterGrid(const GridSource& source, const molData&, const Progress& progress) {
  TextFileReader lines;
  if (!lines.Open(source.file)) throw Error{Sprintf("Can not open the grid file %s.", ToUtf8(source.file.string()))};
  return {ReadLobsterWaveFunction(lines, progress)};
}

void AddLobsterGrids(ReaderContext& context, const std::vector<Path>& files) {
  for (const char* prefix : {"PAWWaveFunctionPlotOf", "LCAOWaveFunction"})
    for (const Path& file : files)
      if (file.filename().string().starts_with(prefix) && IsUsableFile(file))
        context.AddGrid({file, GridType::Lobster});
}

void AddLobsterCompanions(ReaderContext& context) {
  if (context.file.empty()) return;
  const Path folder = context.file.parent_path();
  const Path charges = folder / "CHARGE.lobster";
  if (IsUsableFile(charges)) {
    try {
      ReadLobsterCharges(charges, context.record);
    } catch (const Error& problem) {
      context.Note(Sprintf("%s is left out: %s", ToUtf8(charges.filename().string()), problem.what()));
    }
  }
  AddLobsterGrids(context, FolderEntries(folder));
}

}  // namespace osprey
