#include "readers/vasp/k_path.h"

#include <algorithm>
#include <optional>

#include "base/error.h"

namespace osprey {

namespace {

std::string NameOfSegment(const std::string& first, const std::string& last) {
  return (first.empty() ? "s" : first) + ' ' + (last.empty() ? "e" : last);
}

bool MadeTheList(const KPointLines& lines, int count) {
  return lines.divisions > 1 && lines.vertexCount > 1 && count == 1LL * lines.divisions * (lines.vertexCount - 1);
}

}  // namespace

std::vector<KPathSegment> SegmentKPath(const std::vector<Vector3>& kPoints, const ZoneNames& names,
                                       const KPointLines& lines) {
  const int count = static_cast<int>(kPoints.size());
  std::vector<std::string> namesOfPoints;
  for (const Vector3& k : kPoints) namesOfPoints.push_back(names.Name(k));
  const auto name = [&](int i) -> const std::string& { return namesOfPoints[i]; };
  std::vector<KPathSegment> segments;
  if (MadeTheList(lines, count)) {
    for (int first = 0; first < count; first += lines.divisions) {
      const int last = first + lines.divisions - 1;
      segments.push_back({NameOfSegment(name(first), name(last)), first, last});
    }
    return segments;
  }
  for (int first = 0; first < count - 1;) {
    int last = first + 1;
    while (last < count - 1 && name(last).empty()) ++last;
    segments.push_back({NameOfSegment(name(first), name(last)), first, last});
    // A line-mode run repeats the joint, or jumps to another special point; other lists share it.
    first = last + 1 < count && !name(last + 1).empty() ? last + 1 : last;
  }
  return segments;
}

PropertyItem ReadVasprunBands(const std::vector<Vector3>& kPoints,
                              const std::vector<std::vector<std::vector<double>>>& energies,
                              const KPathSource& source) {
  // Each spin gives every k-point the same number of bands; a list of k-points that the eigenvalues do not cover, as
  // the weightless points of a path may be, gives no plot.
  const auto fits = [&](const std::vector<std::vector<double>>& ofSpin) {
    const auto isWhole = [&](const std::vector<double>& bands) { return bands.size() == energies[0][0].size(); };
    return ofSpin.size() == kPoints.size() && std::ranges::all_of(ofSpin, isWhole);
  };
  if (kPoints.empty() || energies.empty() || energies[0].empty() || !std::ranges::all_of(energies, fits))
    throw Error{"The eigenvalues do not match the k-points."};
  const std::size_t bandCount = energies[0][0].size();

  PropertyItem item{.type = PropertyType::VaspBands,
                    .title = "BAND",
                    .xLabel = "",
                    .canvasWidth = kVasprunPlotWidth,
                    .canvasHeight = kVasprunPlotHeight};
  for (const KPathSegment& segment : SegmentKPath(kPoints, source.names, source.lines)) {
    std::vector<double> lengths{0};
    for (int k = segment.first; k < segment.last; ++k) {
      const Vector3 step = (kPoints[k + 1] - kPoints[k]) * source.reciprocalCell;
      lengths.push_back(lengths.back() + step.Length());
    }
    PropertyData& data =
        item.record.AddDataSet(segment.name, static_cast<int>(bandCount), static_cast<int>(energies.size()));
    for (int band = 0; band < data.rowCount; ++band) {
      for (int spin = 0; spin < data.columnCount; ++spin) {
        PropertySeries& series = data.At(band, spin);
        series.x = lengths;
        for (int k = segment.first; k <= segment.last; ++k) series.y.push_back(energies[spin][k][band]);
      }
    }
  }
  item.record.SetWindowFromData();
  item.record.SetBandFactors();
  return item;
}

}  // namespace osprey
