// LOBSTER's fat bands, k-space COHP bands and wave-function plots.
#include <algorithm>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

constexpr std::string_view kKspacePrefix = "KspaceCOHPBand";
constexpr std::string_view kMatrixMarker = "matrix for";

struct FatbandBlock {
  std::vector<std::vector<double>> rows;
  Place lastRow;
};

// The numbers of the lines up to the next one with "#"; none at the end of the file.
FatbandBlock ReadFatbandBlock(TextFileReader& lines, std::size_t columnCount) {
  FatbandBlock result;
  std::vector<std::vector<double>>& block = result.rows;
  bool isHeaded = false;
  while (lines.ReadFilledLine()) {
    if (Contains(lines.Line(), "#")) {
      if (!block.empty()) {
        lines.Unread();  // the next block's heading
        break;
      }
      isHeaded |= Contains(lines.Line(), "K-Point");
      continue;
    }
    LineNumbers values{lines};
    for (double& value : block.emplace_back(columnCount)) value = values.Double({});
    values.End();
    result.lastRow = lines.Here();
  }
  // A file cut there would pass for one of fewer k-points.
  if (block.empty() && isHeaded) lines.Fail("The file ends after the heading of a k-point");
  return result;
}

// One file a band, in the order of their numbers.
std::vector<Path> KspaceFiles(const Path& chosen) {
  std::vector<std::pair<int, Path>> numbered;
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator{std::filesystem::absolute(chosen).parent_path(), ignored}) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kKspacePrefix) && name.ends_with(".lobster") && FileExists(entry.path())) {
      const std::size_t digits = std::min(name.find_first_of("0123456789"), name.size());
      int number = 0;  // the leading digits, as in "12.lobster"
      ScanInt(name.data() + digits, name.data() + name.size(), number);
      numbered.emplace_back(number, entry.path());
    }
  }
  std::ranges::sort(numbered);
  std::vector<Path> files;
  for (const auto& [number, path] : numbered) files.push_back(path);
  return files.empty() ? std::vector{chosen} : files;
}

// Takes the counts and the orbitals from the first file.
void ReadKspaceHeader(PropertyRecord& record, const std::vector<Path>& files, TextFileReader& lines) {
  lines.Require("the counts");
  LineNumbers header{lines};
  const int spinCount = header.Skip(3).Int("The count of spins");
  const int kPointCount = header.Skip().Int("The count of k-points");
  if (!lines.SkipTo(kMatrixMarker)) lines.Fail("There is no matrix");
  for (Tokens names = Tokens{lines.Require("the orbitals")}.Skip(); !names.AtEnd();) {
    record.orbitalNames.push_back(ToUtf8(names.Next()));
  }
  const int orbitalCount = static_cast<int>(record.orbitalNames.size());
  const int bandCount = static_cast<int>(files.size());
  for (const Path& file : files)
    CheckRoomFor(TextFileReader{file}, {spinCount, kPointCount, orbitalCount, orbitalCount}, "values");
  record.bandWeights = {spinCount, bandCount, kPointCount, orbitalCount, orbitalCount};
  record.AddDataSet("", bandCount, spinCount);
}

// For every k-point and spin: a line whose seventh word is the energy, the orbitals, and a row for each of them.
void ReadKspaceMatrices(PropertyRecord& record, TextFileReader& lines, int band) {
  BandWeights& weights = record.bandWeights;
  for (int kPoint = 0; kPoint < weights.kPointCount; ++kPoint) {
    for (int spin = 0; spin < weights.spinCount; ++spin) {
      if (!lines.SkipTo(kMatrixMarker)) lines.Fail("The file ends before its last matrix");
      PropertySeries& series = record.dataSets[0].At(band, spin);
      series.x.push_back(kPoint);
      series.y.push_back(LineNumbers{lines, "(),:"}.Skip(6).Double("The energy"));
      lines.Skip(1, "the orbitals");
      for (int row = 0; row < weights.rowCount; ++row) {
        lines.Require("the end of a matrix");
        LineNumbers values{lines};
        values.Skip();
        // Only the lower triangle is needed.
        for (int column = 0; column <= row; ++column)
          weights.Set(spin, band, kPoint, row, column, values.Double("A weight"));
      }
    }
  }
}

// These files are not the one opened: a problem in one is placed in it.
void PrepareKspaceRecord(PropertyRecord& record, const std::vector<Path>& files) {
  TextFileReader lines{files[0]};
  try {
    ReadKspaceHeader(record, files, lines);
  } catch (const Error& problem) {
    lines.Fail(problem);
  }
}

void ReadKspaceBand(PropertyRecord& record, const Path& file, int band) {
  TextFileReader lines{file};
  try {
    ReadKspaceMatrices(record, lines, band);
  } catch (const Error& problem) {
    lines.Fail(problem);
  }
}

}  // namespace

// Blocks between lines with "#", one a k-point, with a line for each band: position, energy and the weights.
PropertyItems ReadLobsterFatband(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  std::vector<std::string> projections;
  // "# FATBAND for o 2p NBANDS 36": a k-point has a row for each band, or for each band and spin.
  std::optional<int> titleBands;
  if (Contains(lines.Require("the title"), "NBANDS"))
    titleBands = LineNumbers{lines, After(lines.Line(), "NBANDS"), {}}.Int("The count of bands");
  if (Contains(lines.Line(), "LOBSTER FATBAND")) {
    for (const std::string_view name : SplitWords(After(lines.Line(), ":"))) projections.push_back(ToUtf8(name));
    lines.Require("the bands");
  }
  if (projections.empty()) projections = {"FATBAND"};
  // Without a line that gives it, the energies count from the Fermi level.
  const bool givesFermi = Contains(lines.Line(), "FERMI");
  PropertyItem item{.type = PropertyType::Fatband};
  item.record.fermiEnergy =
      givesFermi ? LineNumbers{lines, After(lines.Line(), ":"), {}}.Double("The Fermi energy") : 0;
  if (!givesFermi) lines.Unread();

  std::vector<PropertyData>& sets = item.record.dataSets;
  for (FatbandBlock read = ReadFatbandBlock(lines, 2 + projections.size()); !read.rows.empty();
       read = ReadFatbandBlock(lines, 2 + projections.size())) {
    const std::vector<std::vector<double>>& block = read.rows;
    const int bandCount = static_cast<int>(block.size());
    while (sets.size() < projections.size()) item.record.AddDataSet(projections[sets.size()], bandCount);
    if (bandCount != sets[0].rowCount)
      throw Error{read.lastRow, "This k-point has another number of bands than the first"};
    if (titleBands && bandCount != *titleBands && bandCount != 2 * *titleBands)
      throw Error{read.lastRow,
                  Sprintf("This k-point has %d rows, where the title gives %d bands", bandCount, *titleBands)};
    for (std::size_t projection = 0; projection < sets.size(); ++projection) {
      for (int band = 0; band < bandCount; ++band) {
        PropertySeries& series = sets[projection].At(band, 0);
        series.x.push_back(block[band][0]);
        series.y.push_back(block[band][1]);
        series.weights.push_back(block[band][2 + projection]);
      }
    }
  }
  return OnlyItem(std::move(item));
}

PropertyItems ReadLobsterKspaceCohpBand(PropertyContext& context) {
  const std::vector<Path> files = KspaceFiles(context.lines.GetFileName());
  PropertyItem item{.type = PropertyType::KspaceCohp};
  PrepareKspaceRecord(item.record, files);
  for (int band = 0; band < std::ssize(files); ++band) {
    ReadKspaceBand(item.record, files[band], band);
    ReportProgress(context.progress, (band + 1.0) / static_cast<double>(files.size()));
  }
  return OnlyItem(std::move(item));
}

// The eighth word of the title is the point count; a point is x, y, z, the distance along the line, and the real and
// the imaginary part of the value.
PropertyItems ReadLobsterWavefunctionPlot(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  lines.Require("the title");
  const int pointCount = LineNumbers{lines}.Skip(7).Int("The count of points");
  CheckRoomFor(lines, {pointCount}, "points");
  PropertyItem item{.type = PropertyType::WavefunctionPlot};
  PropertySeries& series = item.record.AddCurve(ToUtf8(lines.GetFileName().filename().string()), {}, {});
  for (int point = 0; point < pointCount; ++point) {
    const std::string line = ReplaceAll(lines.Require("the last point"), ",", ".");
    LineNumbers values{lines, line, {}};
    for (int i = 0; i < 3; ++i) values.Double("A coordinate");
    series.x.push_back(values.Double("The distance"));
    series.y.push_back(values.Double("The real part"));
    values.Double("The imaginary part");
    values.End();
  }
  RequireNoFurtherRow(lines, pointCount);
  return OnlyItem(std::move(item));
}

}  // namespace osprey
