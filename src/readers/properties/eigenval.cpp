// VASP's EIGENVAL, with the names of its special points from KPOINTS, or else from the lattice of the structure, and
// the weights of its bands from PROCAR. Both files are optional, and carry the extension of the EIGENVAL file if it
// has one.
#include <algorithm>

#include "base/line_numbers.h"
#include "base/text.h"
#include "property/property_kind.h"
#include "readers/properties/band_path.h"
#include "readers/properties/property_parsing.h"
#include "readers/zone_names.h"

namespace osprey {
namespace {

constexpr int kProjectionCount = std::size(kProjectionNames);

bool OpenBeside(TextFileReader& companion, const Path& eigenval, const std::string& name) {
  const Path path = eigenval.parent_path() / (name + eigenval.extension().string());
  return !eigenval.empty() && FileExists(path) && companion.Open(path);
}

// Lines such as "0.5 0 0 ! X". After the comment, the count, the mode and the kind of coordinates, a named point whose
// coordinates do not read would lose its name unsaid: the file is not used, and `unused` says why.
std::vector<NamedKPoint> ReadNamedPoints(const Path& eigenval, std::string& unused) {
  constexpr int kHeadingLines = 4;
  std::vector<NamedKPoint> named;
  TextFileReader lines;
  if (!OpenBeside(lines, eigenval, "KPOINTS")) return named;
  while (lines.ReadNextLine()) {
    const std::optional<Vector3> k = Tokens{Before(lines.Line(), "!")}.TryVector();
    const std::string_view label = Tokens{After(lines.Line(), "!"), "\\"}.Next();
    if (lines.GetLineNumber() > kHeadingLines && !k && !label.empty() && !IsBlank(Before(lines.Line(), "!"))) {
      unused = Sprintf("The KPOINTS file is not used. %s",
                       Placed(lines, Sprintf("The coordinates of the point %s do not read", ToUtf8(label))));
      return {};
    }
    if (lines.GetLineNumber() > 2 && k && !label.empty()) named.push_back({ToUtf8(label), *k});
  }
  return named;
}

// The special points of the structure's lattice, where it has a cell and atoms.
std::vector<NamedKPoint> NamedByLattice(const molData& structure, std::span<const BandPoint> points) {
  std::vector<NamedKPoint> named;
  if (!structure.cell || structure.atoms.empty()) return named;
  const ZoneNames names = ZoneNames::Of(CellContentOf(structure));
  for (const BandPoint& point : points) {
    if (std::string name = names.Name(point.k); !name.empty()) named.push_back({std::move(name), point.k});
  }
  return named;
}

// The projection that each column after "ion" holds. The last column is the total.
std::vector<int> ProjectionColumns(const TextFileReader& lines, std::string_view heading) {
  std::vector<int> columns;
  for (std::string_view name : SplitWords(After(heading, "ion"))) {
    if (Contains(name, "x2") && !name.starts_with("f")) name = "dx2";
    const auto found = std::ranges::find(kProjectionNames, name);
    if (found == std::end(kProjectionNames) && name != "tot") lines.Fail(Sprintf("\"%s\" is no orbital", name));
    columns.push_back(static_cast<int>(found - std::begin(kProjectionNames)));
  }
  if (columns.empty()) lines.Fail("The table of a band names no orbital");
  const int total = static_cast<int>(std::size(kProjectionNames));
  if (std::ranges::find(columns.begin(), columns.end() - 1, total) != columns.end() - 1)
    lines.Fail("The total of a band's table is not its last column");
  columns.back() = 0;
  return columns;
}

// Every band has a table of ions. Further tables (phases, magnetisations) are passed over.
void ReadBandTable(TextFileReader& lines, BandWeights& weights, int spin, int kPoint, int band) {
  do {
    lines.Require("the last band");
  } while (!Trim(lines.Line()).starts_with("band"));
  const std::vector<int> columns = ProjectionColumns(lines, lines.RequireFilledLine("the table of a band"));
  for (int ion = 0; ion < weights.rowCount; ++ion) {
    lines.Require("the last ion");
    LineNumbers values{lines};
    if (values.Int("The ion's number") != ion + 1) lines.Fail(Sprintf("Ion %d is expected", ion + 1));
    for (const int column : columns) weights.Set(spin, band, kPoint, ion, column, values.Double("A weight"));
    values.End();
  }
}

// The words of the current line, which is the first band's: with or without the occupations.
std::size_t BandRowLength(const TextFileReader& lines, int spinCount) {
  const std::size_t words = SplitWords(lines.Line()).size();
  const std::size_t energies = 1 + spinCount, occupations = 1 + 2 * spinCount;
  if (words != energies && words != occupations) {
    lines.Fail(Sprintf("A band's line must hold its number and %d or %d values", energies - 1, occupations - 1));
  }
  return words;
}

BandWeights ReadProcar(TextFileReader& lines, int spinCount, int kPointCount, int bandCount) {
  lines.Skip(1, "the counts");
  const std::vector<std::string_view> fields = Split(lines.Require("the counts"), ':');
  if (fields.size() < 4) lines.Fail("The counts of k-points, bands and ions are missing");
  if (LineNumbers{lines, fields[1], {}}.Int("The count of k-points") != kPointCount ||
      LineNumbers{lines, fields[2], {}}.Int("The count of bands") != bandCount) {
    lines.Fail("Its k-points and bands are not those of the EIGENVAL file");
  }
  const int ionCount = LineNumbers{lines, fields[3], {}}.Int("The count of ions");
  CheckRoomFor(lines, {spinCount, kPointCount, bandCount, ionCount}, "weights");
  BandWeights weights{spinCount, bandCount, kPointCount, ionCount, kProjectionCount};
  for (int spin = 0; spin < spinCount; ++spin) {
    for (int kPoint = 0; kPoint < kPointCount; ++kPoint) {
      for (int band = 0; band < bandCount; ++band) ReadBandTable(lines, weights, spin, kPoint, band);
    }
  }
  return weights;
}

}  // namespace

PropertyItems ReadVaspEigenvalProcar(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  lines.Require("the spin count");
  const int spinCount = LineNumbers{lines}.Skip(3).Int("The spin count");
  lines.Skip(4, "the counts");
  lines.Require("the counts");
  LineNumbers counts{lines};
  const int kPointCount = counts.Skip().Int("The count of k-points");
  const int bandCount = counts.Int("The count of bands");
  CheckRoomFor(lines, {spinCount, kPointCount, bandCount}, "energies");

  // A k-point's line holds its three coordinates and its weight. A band's line holds its number, its energy for each
  // spin and, since VASP 5.4, the occupation for each spin.
  std::vector<BandPoint> points(kPointCount);
  std::size_t rowLength = 0;
  for (BandPoint& point : points) {
    lines.RequireFilledLine("the last k-point");
    LineNumbers k{lines};
    point.k = k.Vector("A coordinate of the k-point");
    k.Double("The weight of the k-point");
    k.End();
    point.energies.resize(static_cast<std::size_t>(spinCount) * bandCount);
    for (int band = 0; band < bandCount; ++band) {
      lines.Require("the last band");
      LineNumbers values{lines};
      if (rowLength == 0) rowLength = BandRowLength(lines, spinCount);
      if (values.Int("The band's number") != band + 1) lines.Fail(Sprintf("Band %d is expected", band + 1));
      for (int spin = 0; spin < spinCount; ++spin)
        point.energies[spin * bandCount + band] = values.Double("The band's energy");
      for (std::size_t i = 1 + spinCount; i < rowLength; ++i) values.Double("The band's occupation");
      values.End();
    }
  }
  RequireNoFurtherRow(lines, kPointCount);

  PropertyItem item{.type = PropertyType::VaspBands, .record = {.yRange = Interval{-10, 10}}};
  std::vector<NamedKPoint> named = ReadNamedPoints(lines.GetFileName(), item.warning);
  if (named.empty()) named = NamedByLattice(context.structure, points);
  const std::optional<Matrix3> inverse =
      context.structure.cell ? Invert3x3(context.structure.cell->Vectors()) : std::nullopt;
  AddLetteredSegments(item.record, points, spinCount, named, std::numeric_limits<std::size_t>::max(),
                      inverse ? inverse->Transposed() : Matrix3::Identity());
  // With the cell known, each segment is as wide as it is long in k-space; else all points are one step apart.
  if (inverse) item.record.SetBandFactors();
  if (TextFileReader procar; OpenBeside(procar, lines.GetFileName(), "PROCAR")) {
    try {
      item.record.bandWeights = ReadProcar(procar, spinCount, kPointCount, bandCount);
    } catch (const Error& error) {
      if (!item.warning.empty()) item.warning += " ";
      item.warning += Sprintf("The PROCAR file is not used. %s", Placed(procar, error));
    }
  }
  return OnlyItem(std::move(item));
}

}  // namespace osprey
