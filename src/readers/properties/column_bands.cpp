// Band structures in plain columns: DFTB+, exciting/Elk, SIESTA, and the text that the Quantum ESPRESSO readers make.
#include <algorithm>
#include <cmath>

#include "base/line_numbers.h"
#include "base/text.h"
#include "readers/properties/band_path.h"
#include "readers/properties/property_parsing.h"

namespace osprey {
namespace {

// After the bands come a count and as many lines of a position and a quoted name.
void AddSiestaSegments(TextFileReader& lines, PropertyRecord& record, std::span<const BandPoint> points,
                       int spinCount) {
  constexpr double kSamePosition = 1e-5;
  const int labelCount = lines.ReadFilledLine() ? LineNumbers{lines}.Int("The count of special points") : 0;
  std::size_t first = 0;
  std::string start = "s";
  const auto addUpTo = [&](std::size_t last, const std::string& end) {
    if (last > first) AddSegment(record, start + " " + end, points.subspan(first, last + 1 - first), spinCount);
    first = last;
    start = end;
  };
  for (int i = 0; i < labelCount; ++i) {
    lines.Require("the last special point");
    LineNumbers label{lines, "'\\"};
    const double position = label.Double("The position of a special point");
    std::size_t last = std::min(i == 0 ? first : first + 1, points.size() - 1);
    while (last + 1 < points.size() && points[last].k.x < position - kSamePosition) ++last;
    addUpTo(last, label.AtEnd() ? "?" : ToUtf8(label.Word()));
  }
  if (record.dataSets.empty()) {
    AddSegment(record, kWholePathName, points, spinCount);
  } else {
    addUpTo(points.size() - 1, "e");
  }
}

}  // namespace

// A line for each k-point: its position, then the bands.
PropertyItems ReadBandstructDat(PropertyContext& context) {
  // The table starts at once; a first line that is blank belongs to some other file.
  if (IsBlank(context.lines.Require("the first k-point"))) context.lines.Fail("The first line is empty");
  context.lines.Unread();
  std::vector<BandPoint> points;
  while (context.lines.ReadFilledLine()) {
    LineNumbers values{context.lines, StripComment(context.lines.Line(), "#"), {}};
    if (values.AtEnd()) continue;
    const double position = values.Double("The position of the k-point");
    BandPoint point{{position, 0, 0}, values.Rest("An energy")};
    // The first line gives the number of bands; a longer one keeps as many of its energies.
    if (!points.empty() && point.energies.size() < points[0].energies.size()) {
      context.lines.Fail(
          Sprintf("This k-point has %d energies, the first %d", point.energies.size(), points[0].energies.size()));
    }
    if (!points.empty()) point.energies.resize(points[0].energies.size());
    points.push_back(std::move(point));
  }
  PropertyItem item{.type = PropertyType::BandstructDat};
  AddSegment(item.record, kWholePathName, points);
  return OnlyItem(std::move(item));
}

// Lines of a position and an energy in hartree from the Fermi level, with a blank line after each band. Every band
// has the k-points of the first, at the same positions, so a band that lost a row or a file cut inside one shows.
PropertyItems ReadBandOutFile(PropertyContext& context) {
  constexpr double kSamePosition = 1e-6;
  TextFileReader& lines = context.lines;
  std::vector<BandPoint> points;
  std::size_t index = 0;  // in the band being read
  int band = 1;
  const auto checkWhole = [&] {
    if (band == 1 || index == points.size()) return;
    if (lines.AtEnd())
      lines.Fail(Sprintf("The file ends inside band %d, after %d of its %d k-points", band, index, points.size()));
    lines.Fail(Sprintf("Band %d has %d k-points, the first %d", band, index, points.size()));
  };
  while (lines.ReadNextLine()) {
    LineNumbers values{lines, StripComment(lines.Line(), "#"), {}};
    if (values.AtEnd()) {
      if (lines.AtEnd()) break;  // the empty line after the last line break
      if (index > 0) checkWhole(), ++band;
      index = 0;
      continue;
    }
    const double position = values.Double("The position of the k-point");
    if (band == 1) {
      points.push_back({.k = {position, 0, 0}});
    } else if (index == points.size()) {
      lines.Fail(Sprintf("Band %d has more k-points than the first, %d", band, points.size()));
    } else if (std::abs(points[index].k.x - position) > kSamePosition) {
      lines.Fail(Sprintf("This k-point of band %d stands at %g, the same of the first band at %g", band, position,
                         points[index].k.x));
    }
    points[index++].energies.push_back(values.Double("The energy"));
    values.End();
  }
  if (index > 0) checkWhole();
  if (band == 1 && index > 0)
    context.Note(
        "The file ends inside its first band, before the blank line that closes it: the band may be cut short.");
  PropertyItem item{.type = PropertyType::ElkBands, .record = {.fermiEnergy = 0}};
  AddSegment(item.record, kWholePathName, points);
  return OnlyItem(std::move(item));
}

// SIESTA's .bands: the Fermi energy; the range of the path; that of the energies; the counts of bands, spins and
// k-points; and for each k-point its position and its energies, over several lines.
PropertyItems ReadBandColumnsFile(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  PropertyItem item{.type = PropertyType::SiestaBands};
  lines.Require("the Fermi energy");
  item.record.fermiEnergy = LineNumbers{lines}.Double("The Fermi energy");
  lines.Skip(2, "the counts");
  lines.Require("the counts");
  LineNumbers counts{lines};
  const int bandCount = counts.Int("The count of bands");
  const int spinCount = counts.Int("The count of spins");
  const int kPointCount = counts.Int("The count of k-points");
  CheckRoomFor(lines, {bandCount, spinCount, kPointCount}, "energies");
  std::vector<BandPoint> points(kPointCount);
  for (BandPoint& point : points) {
    ReadNumbers(lines, 1 + static_cast<std::size_t>(bandCount) * spinCount, point.energies, "the last k-point");
    point.k.x = point.energies.front();
    point.energies.erase(point.energies.begin());
  }
  AddSiestaSegments(lines, item.record, points, spinCount);
  item.record.SetBandFactors();
  return OnlyItem(std::move(item));
}

// A title, the most points that a segment has, and a line for each k-point with its energies.
PropertyItems ReadBandBlocksFile(PropertyContext& context) {
  TextFileReader& lines = context.lines;
  lines.Skip(1, "the block length");
  lines.Require("the block length");
  const int blockLength = RequireCount(lines, LineNumbers{lines}.Int("The block length"), "points in a block");
  std::vector<BandPoint> points;
  while (lines.ReadFilledLine()) {
    LineNumbers values{lines};
    const Vector3 k = values.Vector("A coordinate of the k-point");
    points.push_back({k, values.Rest("An energy")});
    if (points.size() > 1 && points.back().energies.size() != points[0].energies.size()) {
      lines.Fail(Sprintf("This k-point has %d energies, the first %d", points.back().energies.size(),
                         points[0].energies.size()));
    }
  }
  PropertyItem item{.type = PropertyType::BandBlocks};
  AddLetteredSegments(item.record, points, 1, {}, blockLength);
  return OnlyItem(std::move(item));
}

}  // namespace osprey
