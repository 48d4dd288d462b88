// The .BAND, .DOS and .COOP files of the extended-Hueckel engine.
#include <algorithm>
#include <cmath>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/properties/band_path.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

constexpr std::string_view kKPointMarker = "; K point";
constexpr double kGapInSteps = 100;

// The count at the start of the next line, if the word after it holds `caption`. A captioned count that is no whole
// number, or that was cut out and left its caption first, is refused: taken for a missing one, it would put the
// k-points into other segments.
std::optional<int> ReadCaptionedCount(TextFileReader& lines, std::string_view caption) {
  Tokens words{lines.Require("the counts")};
  const std::string_view count = words.Next();
  if (Contains(count, caption) && !ParseInt(count))
    lines.Fail(Sprintf("The count in \"%s\" is missing", Trim(lines.Line())));
  if (!Contains(words.Next(), caption)) return std::nullopt;
  return RequireInt(lines, count, "The count");
}

// A block holds an energy a line, one for each orbital.
std::vector<BandPoint> ReadKPointBlocks(TextFileReader& lines, std::size_t bandCount) {
  if (!lines.SkipTo(kKPointMarker)) lines.Fail("There is no k-point");
  std::vector<BandPoint> points;
  do {
    if (Contains(lines.Line(), kKPointMarker)) {
      points.push_back(
          {.k = LineNumbers{lines, After(lines.Line(), ":"), "(),"}.Vector("A coordinate of the k-point")});
    } else if (Contains(lines.Line(), "#")) {
      break;
    } else {
      if (points.back().energies.size() == bandCount)
        lines.Fail(Sprintf("K-point %d has more energies than the %d orbitals", points.size(), bandCount));
      points.back().energies.push_back(LineNumbers{lines}.Exactly(1, "The energy")[0]);
    }
  } while (lines.ReadFilledLine());
  return points;
}

// Half a unit in the last place of a number as printed: "2.0100" 0.00005, "3" 0.5, "1.5E-03" 0.00005.
double HalfUnit(std::string_view number) {
  const std::size_t point = number.find('.');
  int decimals = 0;
  for (std::size_t i = point + 1; point != number.npos && i < number.size() && IsDigit(number[i]); ++i) ++decimals;
  const std::size_t letter = number.find_first_of("eEdD");
  const int exponent = letter == number.npos ? 0 : ParseInt(number.substr(letter + 1)).value_or(0);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

// The energies that the header gives: the engine writes a row at the lowest and at every step above it, up to the
// first at or above the highest.
struct EnergyGrid {
  double lowest = 0, highest = 0, step = 0;
  double rounding = 0;  // of the lowest and the highest as printed, less than a quarter step
};

double HeaderNumber(TextFileReader& lines, double& rounding) {
  LineNumbers words{lines};
  words.Skip();
  rounding += HalfUnit(words.Words().Peek());
  return words.Double("The energy");
}

// The marker, the lowest and the highest energy, the step and a line that is not needed.
EnergyGrid ReadCurveHeader(TextFileReader& lines, std::string_view marker) {
  const auto fail = [&](int place, std::string_view problem) {
    throw Error{Sprintf("%s%d\n%s", kCorruptFile, place, Placed(lines, problem))};
  };
  if (!lines.ReadNextLine() || lines.Line().empty()) fail(1, "The first line is empty");
  if (!Contains(lines.Line(), marker)) fail(2, Sprintf("\"%s\" is expected", marker));
  EnergyGrid grid;
  if (!lines.ReadNextLine() || lines.AtEnd()) fail(3, "The file ends before the lowest energy");
  grid.lowest = HeaderNumber(lines, grid.rounding);
  if (!lines.ReadNextLine() || lines.AtEnd()) fail(4, "The file ends before the highest energy");
  grid.highest = HeaderNumber(lines, grid.rounding);
  lines.Skip(1, "the energy step");
  double unused = 0;
  grid.step = HeaderNumber(lines, unused);
  if (!(grid.step > 0)) lines.Fail(Sprintf("The energy step %g is not above 0", grid.step));
  grid.rounding = std::min(grid.rounding, grid.step / 4);
  // Not read, but a row of numbers there is the first row of values, taken for the header when a line of it is lost.
  lines.Skip(1, "the values");
  Tokens fifth{lines.Line()};
  if (!fifth.DoublesUntilWord().empty() && fifth.AtEnd())
    lines.Fail("The header lacks a line: its fifth line is a row of values");
  return grid;
}

// Each row lies a step above the one before, the first at the lowest energy. A rise of many steps is a gap left out of
// the file; any other is a row lost or repeated.
void RequireOnGrid(const TextFileReader& lines, const EnergyGrid& grid, std::span<const double> energies) {
  const double energy = energies.back();
  if (energies.size() == 1) {
    if (std::abs(energy - grid.lowest) > grid.step / 4)
      lines.Fail(Sprintf("The first row lies at the energy %g, not at the %g of the header", energy, grid.lowest));
    return;
  }
  RequireRising(lines, energies);
  const double steps = (energy - energies[energies.size() - 2]) / grid.step;
  if (std::abs(steps - std::round(steps)) > 0.25 || (std::round(steps) != 1 && steps < kGapInSteps))
    lines.Fail(
        Sprintf("The energy %g lies %g above the row before, where the header's step is %g: a row is lost or "
                "out of place",
                energy, energy - energies[energies.size() - 2], grid.step));
  if (energy - grid.highest >= grid.step + grid.rounding)
    lines.Fail(Sprintf("The energy %g lies beyond the %g of the header", energy, grid.highest));
}

// A table that stops below the highest energy of its header is kept, and the rest named as left out.
void NoteCutShort(const PropertyContext& context, const std::vector<double>& energies, const EnergyGrid& grid) {
  if (energies.empty() || energies.back() >= grid.highest - grid.rounding) return;
  context.Note(
      Sprintf("The file ends at the energy %g, below the %g of its header: the energies above it are left out.",
              energies.back(), grid.highest));
}

// The last such line from the current one on.
std::optional<double> FindFermiEnergy(TextFileReader& lines) {
  std::optional<double> energy;
  do {
    if (ContainsIgnoringCase(lines.Line(), "FERMI_ENERGY"))
      energy = LineNumbers{lines, After(lines.Line(), ":"), {}}.Double("The Fermi energy");
  } while (lines.ReadNextLine());
  return energy;
}

// The engine always writes the line; a file that lost it is drawn without a Fermi level.
void NoteWithoutFermiEnergy(const PropertyContext& context, const PropertyRecord& record) {
  if (record.fermiEnergy || record.dataSets.empty() || record.dataSets[0].series[0].y.empty()) return;
  context.Note(
      "The file gives no Fermi energy (its \"#FERMI_ENERGY:\" line is missing): the energies are drawn from 0 "
      "eV, without a Fermi level.");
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
  // A label and its coordinates: a line that lacks them is another line of the file, in the place of one lost.
  for (int i = 0; i < specialCount; ++i) {
    Tokens point{lines.Require("the special points")};
    labels.push_back(ToUtf8(point.Next()));
    if (!point.TryVector()) lines.Fail(Sprintf("The special point \"%s\" lacks its coordinates", Trim(lines.Line())));
  }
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
  const EnergyGrid grid = ReadCurveHeader(lines, "#DOS DATA");
  PropertyItem item{.type = PropertyType::EhtDos};
  PropertySeries& series = item.record.AddCurve("1 2 ", {}, {});
  const auto add = [&](double density, double energy) {
    series.x.push_back(density);
    series.y.push_back(energy);
  };
  std::vector<double> energies;  // of the rows, without the zeros at the gaps
  double meanStep = 0;
  while (lines.ReadFilledLine() && !Contains(lines.Line(), "#")) {
    LineNumbers values{lines};
    const double density = values.Double("The density");
    const double energy = values.Double("The energy");
    values.End();
    energies.push_back(energy);
    RequireOnGrid(lines, grid, energies);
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
    if (energy >= grid.highest - grid.rounding) break;
  }
  NoteCutShort(context, energies, grid);
  item.record.fermiEnergy = FindFermiEnergy(lines);
  NoteWithoutFermiEnergy(context, item.record);
  return OnlyItem(std::move(item));
}

// Lines of one value for each curve, and the energy.
PropertyItems ReadEhtCoopFile(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  const EnergyGrid grid = ReadCurveHeader(lines, "#COOP DATA");
  PropertyItem item{.type = PropertyType::EhtCoop};
  std::vector<PropertyData>& curves = item.record.dataSets;
  std::vector<double> energies;
  while (lines.ReadFilledLine() && !Contains(lines.Line(), "#")) {
    const std::vector<double> values = LineNumbers{lines}.Rest({});
    if (curves.empty()) {
      for (std::size_t curve = 0; curve + 1 < values.size(); ++curve)
        item.record.AddDataSet(Sprintf("%d %d", curve, curve + 1));
    }
    if (values.size() != curves.size() + 1) lines.Fail("A value for every curve and an energy are expected");
    energies.push_back(values.back());
    RequireOnGrid(lines, grid, energies);
    for (std::size_t curve = 0; curve < curves.size(); ++curve) {
      curves[curve].series[0].x.push_back(values[curve]);
      curves[curve].series[0].y.push_back(values.back());
    }
  }
  if (!curves.empty()) NoteCutShort(context, energies, grid);
  item.record.fermiEnergy = FindFermiEnergy(lines);
  NoteWithoutFermiEnergy(context, item.record);
  return OnlyItem(std::move(item));
}

}  // namespace osprey
