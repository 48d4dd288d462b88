#include "readers/lobster/lobster.h"

#include <algorithm>

#include "base/text.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

using Counts = std::array<int, 3>;

}  // namespace

void ReadLobsterCharges(const Path& path, molData& record) {
  TextFileReader lines{path};
  if (!lines.ReadNextLine() || !Contains(lines.Line(), "POPULATION ANALYSIS") || !lines.SkipTo("atom#")) {
    throw Error{Sprintf("File %s is no CHARGE.lobster file?", ToUtf8(path.string()))};
  }
  if (Contains(lines.Line(), "Mulliken")) {
    record.values.hasCharge1 = true;
    record.values.charge1Name = "Mulliken";
  }
  if (Contains(lines.Line(), "Loewdin")) {
    record.values.hasCharge2 = true;
    record.values.charge2Name = "Loewdin";
  }
  const bool onSites = record.atoms.empty();
  std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  const int count = onSites ? static_cast<int>(sites.size()) : static_cast<int>(record.atoms.size());
  while (lines.ReadNextLine() && !IsBlank(lines.Line())) {
    Tokens tokens{lines.Line()};
    const int number = tokens.TryInt().value_or(0);
    if (number < 1 || number > count) continue;
    tokens.Skip();
    AtomRecord& atom = onSites ? sites[number - 1] : record.atoms[number - 1];
    for (const AtomValue kind : {AtomValue::Charge1, AtomValue::Charge2}) {
      atom.SetValue(kind, onSites ? 0 : record.Frame(), tokens.TryDouble().value_or(0));
    }
  }
}


IsoDataSet ReadLobsterWaveFunction(TextFileReader& lines, const Progress& progress) {
  Tokens header{lines.Require("its heading")};
  if (!Contains(header.Next(), "#lobster")) {
    ShowMessage(Sprintf("Cannot identify format of file %s!\nToo old/new?", ToUtf8(lines.GetFileName().string())));
  }
  header.Skip(6);
  const Counts counts{header.NextInt(), header.NextInt(), header.NextInt()};
  if (std::ranges::min(counts) < 2) lines.Fail("The grid needs two points along each axis");
  IsoDataSet set{.countA = counts[0], .countB = counts[1], .countC = counts[2]};
  CheckGridSize(lines, set, 2);
  set.values.resize(set.PointCount());

  GridBox box;
  for (int i = 0; i < set.countA; ++i) {
    ReportProgress(progress, 1.0 * i / set.countA);
    for (int j = 0; j < set.countB; ++j) {
      for (int k = 0; k < set.countC; ++k) {
        Tokens tokens{lines.Require("the end of the grid")};
        const Vector3 point = tokens.NextVector();
        set.values[set.Index(i, j, k)] = tokens.Skip().NextDouble();
        if (i + j + k == 0) box.origin = point;
        if (j + k == 0) box.edges[0] = point - box.origin;
        if (i + k == 0) box.edges[1] = point - box.origin;
        if (i + j == 0) box.edges[2] = point - box.origin;
      }
    }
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
      if (file.filename().string().starts_with(prefix) && IsUsableFile(file)) context.AddGrid({file, GridType::Lobster});
}

void AddLobsterCompanions(ReaderContext& context) {
  if (context.file.empty()) return;
  const Path folder = context.file.parent_path();
  const Path charges = folder / "CHARGE.lobster";
  if (IsUsableFile(charges)) {
    try {
      ReadLobsterCharges(charges, context.record);
    } catch (const Error& problem) {
      ShowMessage(Sprintf("%s is left out: %s", ToUtf8(charges.filename().string()), problem.what()));
    }
  }
  AddLobsterGrids(context, FolderEntries(folder));
}

}  // namespace osprey
