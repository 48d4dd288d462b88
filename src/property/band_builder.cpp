#include "property/band_builder.h"

#include <algorithm>

#include "base/text.h"
#include "property/curve_builder.h"

namespace osprey {
namespace {

constexpr double kMarkWeight = 0.4;

struct SegmentEnds {
  std::string start;
  std::string end;
};

// Files name Gamma "G", "GM" or "Gamma"; a further mark ("G'") stays. Every other name is shown whole ("X1", "Σ1").
std::string ShownPointName(std::string_view name) {
  constexpr std::string_view kGamma = "\u0393";
  if (StartsWithIgnoringCase(name, "gamma")) return std::string{kGamma} + std::string{name.substr(5)};
  if (name == "GM") return std::string{kGamma};
  if (name.starts_with('G') && (name.size() == 1 || !IsLetter(name[1])))
    return std::string{kGamma} + std::string{name.substr(1)};
  return std::string{name};
}

// "BAND 1" names a path of which the file gives no special points.
SegmentEnds EndsOf(const PropertyData& segment) {
  const std::vector<std::string_view> words = SplitWords(segment.name);
  if (words.size() != 2 || words[0] == "BAND") return {};
  return {ShownPointName(words[0]), ShownPointName(words[1])};
}

int PointCount(const PropertyData& segment) {
  return segment.series.empty() ? 0 : static_cast<int>(segment.series[0].y.size());
}

// Where one selected segment lies on the x axis.
struct PlacedSegment {
  const PropertyData* data;
  int firstKPoint;  // counted through all segments of the record
  int skipped;      // 1 when its first point repeats the one before
  bool jumps;       // the path jumps from the named end of the segment before to its named start: no line joins them
  double start;     // the x of its first point
  double step;
};

std::vector<PlacedSegment> PlaceSegments(const PropertyRecord& record, const Selection& selection,
                                         std::vector<PlotLabel>& labels) {
  std::vector<int> firstKPoints{0};
  for (const PropertyData& segment : record.dataSets) firstKPoints.push_back(firstKPoints.back() + PointCount(segment));

  std::vector<PlacedSegment> placed;
  double end = 0;
  for (const int index : UsedLines(selection, static_cast<int>(record.dataSets.size()))) {
    const PropertyData& segment = record.dataSets[index];
    if (PointCount(segment) == 0) continue;
    const SegmentEnds ends = EndsOf(segment);
    const bool joint = !ends.start.empty() && !placed.empty() && placed.back().data + 1 == &segment &&
                       EndsOf(*placed.back().data).end == ends.start;
    const double step = segment.series[0].factor;
    // A jump in the path takes one step.
    const double previousEnd = end;
    const bool jumps = !placed.empty() && !joint;
    const double origin = jumps ? end + std::min(step, placed.back().step) : end;
    const double start = origin + (segment.omitsStartPoint ? step : 0);
    end = start + (PointCount(segment) - 1) * step;
    const bool named = jumps && !ends.start.empty() && !EndsOf(*placed.back().data).end.empty();
    placed.push_back({&segment, firstKPoints[index], joint && !segment.omitsStartPoint ? 1 : 0, named, start, step});
    if (ends.start.empty()) continue;
    // At a jump the name of the point left and that of the point reached stand as one, "U|K", over the step between
    // them; the ends of a segment, however short, keep a name each.
    if (jumps && !labels.empty() && labels.back().position == previousEnd) {
      labels.back().position = (previousEnd + origin) / 2;
      if (labels.back().text != ends.start) labels.back().text += "|" + ends.start;
    } else if (!joint) {
      labels.push_back({origin, ends.start});
    }
    labels.push_back({end, ends.end});
  }
  return placed;
}

CurveStyle WeightedStyle(const SlotSettings& slot) { return slot.dashed ? CurveStyle::Line : CurveStyle::FatBand; }

}  // namespace

bool TestAtomOrbitalWeight(const BandWeights& weights, int kIndex, int band, int spin, int atom, int orbital) {
  // In even shares of the ions: for the total, s or a whole shell (p, d, f), the p orbitals, and the d and f orbitals.
  constexpr int kFirstShell = 10, kFirstFOrbital = 13;
  const bool isShell = orbital == 1 || (orbital >= kFirstShell && orbital < kFirstFOrbital);
  const double shares = orbital == 0 ? 1.2 : isShell ? 1.0 : orbital <= 4 ? 0.6 : 0.4;
  return weights.rowCount > 0 &&
         weights.Get(spin, band, kIndex, atom - 1, orbital) > static_cast<float>(shares / weights.rowCount);
}

std::vector<PlotCurve> BuildBands(const PropertyRecord& record, const PageSettings& settings, const SlotSettings& slot,
                                  std::vector<PlotLabel>& specialPoints) {
  specialPoints.clear();
  const std::vector<PlacedSegment> segments = PlaceSegments(record, slot.classes, specialPoints);
  const std::vector<int> spins = UsedLines(slot.spins, record.ColumnCount());
  const int bandCount = record.RowCount();
  std::vector<PlotCurve> curves;
  for (int band = 0; band < bandCount; ++band) {
    for (const int spin : spins) {
      PlotCurve& curve = curves.emplace_back();
      if (settings.markAtom) curve.style = WeightedStyle(slot);
      for (const PlacedSegment& segment : segments) {
        const PropertySeries* series = segment.data->GetSeries(band, spin);
        if (segment.jumps && !curve.x.empty()) curve.breaks.push_back(curve.x.size());
        for (int i = segment.skipped; series && i < std::ssize(series->y); ++i) {
          const bool marked =
              settings.markAtom && TestAtomOrbitalWeight(record.bandWeights, segment.firstKPoint + i, band, spin,
                                                         settings.pickedAtom, settings.orbital);
          curve.AddPoint(segment.start + i * segment.step, series->y[i], marked ? kMarkWeight : 0);
        }
      }
    }
  }
  return curves;
}

std::vector<PlotCurve> BuildFatBands(const PropertyRecord& record, const SlotSettings& slot) {
  std::vector<PlotCurve> curves(record.RowCount(), {.style = WeightedStyle(slot)});
  for (const int projection : UsedLines(slot.classes, static_cast<int>(record.dataSets.size()))) {
    for (int band = 0; band < std::ssize(curves); ++band) {
      const PropertySeries* series = record.dataSets[projection].GetSeries(band, 0);
      PlotCurve& curve = curves[band];
      for (std::size_t k = 0; series && k < std::min(series->y.size(), series->weights.size()); ++k) {
        curve.AddPoint(static_cast<double>(curve.x.size()), series->y[k], series->weights[k]);
      }
    }
  }
  return curves;
}

std::vector<PlotCurve> BuildKspaceCohpBands(const PropertyRecord& record, const SlotSettings& slot) {
  if (record.dataSets.empty()) return {};
  const PropertyData& bands = record.dataSets[0];
  const BandWeights& weights = record.bandWeights;
  const std::vector<int> orbitalsA = UsedLines(slot.classes, weights.rowCount);
  const std::vector<int> orbitalsB = UsedLines(slot.rows, weights.columnCount);
  std::vector<PlotCurve> curves;
  for (const int band : UsedLines(slot.bands, bands.rowCount)) {
    for (const int spin : UsedLines(slot.spins, bands.columnCount)) {
      PlotCurve& curve = curves.emplace_back(PlotCurve{.style = CurveStyle::WeightColours});
      const std::vector<double>& energies = bands.GetSeries(band, spin)->y;
      for (int k = 0; k < std::ssize(energies); ++k) {
        double sum = 0;
        for (const int a : orbitalsA) {
          for (const int b : orbitalsB) sum += weights.Get(spin, band, k, std::max(a, b), std::min(a, b));
        }
        curve.AddPoint(k + 1, energies[k], sum);
      }
    }
  }
  return curves;
}

}  // namespace osprey
