// The .BAND, .DOS and .COOP files of the extended-Hueckel engine.
#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "base/text.h"
#include "readers/properties/band_path.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

constexpr std::string_view kKPointMarker = "; K point";
constexpr double kGapInSteps = 100;
constexpr double kEnergyTolerance = 0.001;  // in the unit of the file: the table ends at the highest energy

// The count at the start of the next line, if the word after it holds `caption`. A captioned count that is no whole
// number is refused: taken for a missing one, it would put the k-points into other segments.
std::optional<int> ReadCaptionedCount(TextFileReader& lines, std::string_view caption) {
  Tokens words{lines.Require("the counts")};
  const std::string_view count = words.Next();
  if (!Contains(words.Next(), caption)) return std::nullopt;
  const std::optional<int> number = ParseInt(count);
  if (!number) lines.Fail(Sprintf("The count in \"%s\" is no whole number", Trim(lines.Line())));
  return number;
}

// A block holds an energy a line, one for each orbital.
std::vector<BandPoint> ReadKPointBlocks(TextFileReader& lines, std::size_t bandCount) {
  if (!lines.SkipTo(kKPointMarker)) lines.Fail("There is no k-point");
  std::vector<BandPoint> points;
  do {
    if (Contains(lines.Line(), kKPointMarker)) {
      points.push_back({.k = Tokens{After(lines.Line(), ":"), "(),"}.NextVector()});
    } else if (Contains(lines.Line(), "#")) {
      break;
    } else {
      if (points.back().energies.size() == bandCount)
        lines.Fail(Sprintf("K-point %d has more energies than the %d orbitals", points.size(), bandCount));
      Tokens energy{lines.Line()};
      points.back().energies.push_back(energy.NextDouble());
      RequireRowEnd(lines, energy, 1);
    }
  } while (lines.ReadFilledLine());
  return points;
}

// The marker, the lowest and the highest energy, and two lines that are not needed. Returns the highest energy.
double ReadCurveHeader(TextFileReader& lines, std::string_view marker) {
  const auto fail = [&](int place, std::string_view problem) {
    throw Error{Sprintf("%s%d\n%s", kCorruptFile, place, Placed(lines, problem))};
  };
  if (!lines.ReadNextLine() || lines.Line().empty()) fail(1, "The first line is empty");
  if (!Contains(lines.Line(), marker)) fail(2, Sprintf("\"%s\" is expected", marker));
  if (!lines.ReadNextLine() || lines.AtEnd()) fail(3, "The file ends before the lowest energy");
  if (!lines.ReadNextLine() || lines.AtEnd()) fail(4, "The file ends before the highest energy");
  const double highest = Tokens{lines.Line()}.Skip().NextDouble();
  lines.Skip(2, "the values");
  return highest;
}

// A table that stops below the highest energy of its header is kept, and the rest named as left out.
void NoteCutShort(const TextFileReader& lines, const std::vector<double>& energies, double highest) {
  if (energies.empty() || energies.back() > highest - kEnergyTolerance) return;
  ShowMessage(Sprintf("%s ends at the energy %g, below the %g of its header: the energies above it are left out.",
                      ToUtf8(lines.GetFileName().filename().string()), energies.back(), highest));
}

// The last such line from the current one on.
std::optional<double> FindFermiEnergy(TextFileReader& lines) {
  std::optional<double> energy;
  do {
    if (ContainsIgnoringCase(lines.Line(), "FERMI_ENERGY")) energy = Tokens{After(lines.Line(), ":")}.NextDouble();
  } while (lines.ReadNextLine());
  return energy;
}

}  // namespace

// The counts of special points, of k-points a line and of orbitals; the special points; a block for every k-point.
// A special point is written once, as the end of its segment.
PropertyItems ReadEhtBandFile(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  if (!Contains(lines.Require("its first line"), "#BAND_DATA")) lines.Fail("\"#BAND_DATA\" is expected");
  lines.Skip(1, "the counts");
  const int specialCount = ReadCaptionedCount(lines, "Special").value_or(2);
  const std::optional<int> pointsPerLine = ReadCaptionedCount(lines, "k");
  const int bandCount = RequireCount(lines, ReadCaptionedCount(lines, "orbitals").value_or(0), "orbitals");
  std::vector<std::string> labels;
  for (int i = 0; i < specialCount; ++i) labels.push_back(ToUtf8(Tokens{lines.Require("the special points")}.Next()));
  const std::vector<BandPoint> points = ReadKPointBlocks(lines, bandCount);

  PropertyItem item{.type = PropertyType::EhtBands};
  std::span<const BandPoint> rest = points;
  for (int segment = 0; segment + 1 < specialCount && !rest.empty(); ++segment) {
    std::size_t count = rest.size();
    if (pointsPerLine)
      count = static_cast<std::size_t>(RequireCount(lines, *pointsPerLine, "k-points")) + (segment == 0);
    if (count > rest.size() || (pointsPerLine && count == rest.size() && segment + 2 < specialCount)) {
      lines.Fail("The file ends before the last k-point");
    }
    AddSegment(item.record, labels[segment] + " " + labels[segment + 1], rest.first(count)).omitsStartPoint =
        segment > 0;
    rest = rest.subspan(count);
  }
  return OnlyItem(std::move(item));
}

// Lines of a density and an energy. The engine leaves out the gaps, which get a zero at each end.
PropertyItems ReadEhtDosFile(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  const double highest = ReadCurveHeader(lines, "#DOS DATA");
  PropertyItem item{.type = PropertyType::EhtDos};
  PropertySeries& series = item.record.AddCurve("1 2 ", {}, {});
  const auto add = [&](double density, double energy) {
    series.x.push_back(density);
    series.y.push_back(energy);
  };
  double meanStep = 0;
  while (lines.ReadFilledLine() && !Contains(lines.Line(), "#")) {
    Tokens values{lines.Line()};
    const double density = values.NextDouble();
    const double energy = values.NextDouble();
    RequireRowEnd(lines, values, 2);
    const double step = series.y.empty() ? 0 : energy - series.y.back();
    if (series.y.size() < 2) {
      meanStep = step;
    } else if (step > kGapInSteps * meanStep) {
      add(0, series.y.back() + meanStep);
      add(0, energy - meanStep);
    } else {
      meanStep = (step + meanStep) / 2;
    }
    add(std::max(density, 0.0), energy);
    if (std::abs(energy - highest) < kEnergyTolerance) break;
  }
  NoteCutShort(lines, series.y, highest);
  item.record.fermiEnergy = FindFermiEnergy(lines);
  return OnlyItem(std::move(item));
}

// Lines of one value for each curve, and the energy.
PropertyItems ReadEhtCoopFile(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  const double highest = ReadCurveHeader(lines, "#COOP DATA");
  PropertyItem item{.type = PropertyType::EhtCoop};
  std::vector<PropertyData>& curves = item.record.dataSets;
  while (lines.ReadFilledLine() && !Contains(lines.Line(), "#")) {
    Tokens row{lines.Line()};
    const std::vector<double> values = row.RemainingDoubles();
    if (!row.AtEnd()) lines.Fail(Sprintf("\"%s\" is no number", row.Next()));
    if (curves.empty()) {
      for (std::size_t curve = 0; curve + 1 < values.size(); ++curve)
        item.record.AddDataSet(Sprintf("%d %d", curve, curve + 1));
    }
    if (values.size() != curves.size() + 1) lines.Fail("A value for every curve and an energy are expected");
    for (std::size_t curve = 0; curve < curves.size(); ++curve) {
      curves[curve].series[0].x.push_back(values[curve]);
      curves[curve].series[0].y.push_back(values.back());
    }
  }
  if (!curves.empty()) NoteCutShort(lines, curves[0].series[0].y, highest);
  item.record.fermiEnergy = FindFermiEnergy(lines);
  return OnlyItem(std::move(item));
}

}  // namespace osprey
