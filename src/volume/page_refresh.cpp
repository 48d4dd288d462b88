#include "volume/page_refresh.h"

#include <algorithm>
#include <new>

#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

void RefreshSurface(SurfacePage& page, const std::shared_ptr<const IsoDataSet>& dataSet, const GridBox& box) {
  const double level = IsoLevel(page);
  if (!dataSet || !page.settings.showIsosurface) {
    page.mesh.reset();
  } else if (!page.mesh || page.mesh->dataSet != dataSet || page.mesh->box != box || page.mesh->isoLevel != level) {
    page.mesh = std::make_shared<const IsoSurfaceMesh>(GenerateIsoSurface(dataSet, box, level));
  }
}

void RegenerateSlices(SurfacePage& page, const std::shared_ptr<const IsoDataSet>& dataSet, const GridFrame& frame) {
  for (int n = 0; n < kSlicesPerPage; ++n) {
    const SliceRequest request{
        dataSet,           frame.box, frame.cell, frame.range, page.settings.slices[n], page.settings.colourScale,
        DisplayRange(page)};
    if (!dataSet || !request.settings.active) {
      page.slices[n].reset();
    } else if (!page.slices[n] || page.slices[n]->request != request) {
      page.slices[n] = std::make_shared<const SliceImage>(BuildSlice(request));
    }
  }
}

}  // namespace

GridFrame FrameOf(const molData& record, const SurfacePage& page) {
  const CellRecord cell = record.cell.value_or(CellRecord{});
  const IsoDataSet* dataSet = page.ActiveSet();
  const GridBox box = dataSet && dataSet->box ? *dataSet->box : GridBox{cell.shift, cell.Vectors()};
  // A molecule has no copies: its grid's box stands in for the cell.
  return {box, record.cell ? GridBox{cell.shift, cell.Vectors()} : box, cell.range};
}

Interval DisplayRange(const SurfacePage& page) {
  const IsoDataSet* dataSet = page.ActiveSet();
  if (!dataSet) return {};
  const Interval whole{dataSet->minValue, dataSet->maxValue};
  return {whole.At(page.settings.lowFraction), whole.At(page.settings.highFraction)};
}

double IsoLevel(const SurfacePage& page) { return DisplayRange(page).At(page.settings.isoFraction); }

void RefreshPage(SurfacePage& page, const GridFrame& frame) {
  const auto dataSet = page.ActiveSet() ? page.dataSets[page.settings.activeSet] : nullptr;
  try {
    RefreshSurface(page, dataSet, frame.box);
    RegenerateSlices(page, dataSet, frame);
  } catch (const std::bad_alloc&) {
    throw Error{Sprintf("The surface and slices of %s (%d x %d x %d points) need more memory than the program may use.",
                        dataSet->name.empty() ? "the grid" : "\"" + dataSet->name + "\"", dataSet->countA,
                        dataSet->countB, dataSet->countC)};
  }
}

void RefreshPages(molData& record) {
  for (SurfacePage& page : record.surfacePages) RefreshPage(page, FrameOf(record, page));
}

std::optional<double> SignedStartFraction(const IsoDataSet& dataSet, const SurfaceSettings& settings) {
  const Interval whole{dataSet.minValue, dataSet.maxValue};
  if (!dataSet.isSigned || !(whole.min < 0 && whole.max > 0)) return std::nullopt;
  const Interval shown{whole.At(settings.lowFraction), whole.At(settings.highFraction)};
  if (shown.Length() <= 0) return std::nullopt;
  const double level = 0.5 * std::max(-whole.min, whole.max);
  return std::clamp((level - shown.min) / shown.Length(), 0.0, 1.0);
}

void SetDataSets(SurfacePage& page, std::vector<IsoDataSet> dataSets) {
  const bool firstLoad = page.dataSets.empty();
  page.dataSets.clear();
  for (IsoDataSet& dataSet : dataSets) page.dataSets.push_back(std::make_shared<const IsoDataSet>(std::move(dataSet)));
  if (!page.ActiveSet()) page.settings.activeSet = 0;
  // Signed data are drawn at plus and minus the level, and the middle of their range is zero, where no surface is.
  if (firstLoad && page.ActiveSet() && page.settings.isoFraction == SurfaceSettings{}.isoFraction) {
    if (const auto start = SignedStartFraction(*page.ActiveSet(), page.settings)) page.settings.isoFraction = *start;
  }
}

}  // namespace osprey
