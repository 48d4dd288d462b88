#include "model/property_item.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace osprey {
namespace {

constexpr bool IsIndex(int index, int count) { return index >= 0 && index < count; }

std::optional<std::size_t> IndexOf(const BandWeights& table, int spin, int band, int kPoint, int row, int column) {
  std::size_t index = 0;
  for (const auto& [position, count] : {std::pair{spin, table.spinCount},
                                        {band, table.bandCount},
                                        {kPoint, table.kPointCount},
                                        {row, table.rowCount},
                                        {column, table.columnCount}}) {
    if (!IsIndex(position, count)) return std::nullopt;
    index = index * count + position;
  }
  return index;
}

double MeanStep(const PropertyData& segment) {
  const PropertySeries* band = segment.GetSeries(0, 0);
  if (!band || band->x.size() < 2) return 0;
  return (band->x.back() - band->x.front()) / static_cast<double>(band->x.size() - 1);
}

}  // namespace

PropertyData::PropertyData(std::string setName, int rows, int columns)
    : name{std::move(setName)},
      rowCount{std::max(rows, 0)},
      columnCount{std::max(columns, 0)},
      series(static_cast<std::size_t>(rowCount) * columnCount) {}

const PropertySeries* PropertyData::GetSeries(int row, int column) const {
  if (!IsIndex(row, rowCount) || !IsIndex(column, columnCount)) return nullptr;
  return &series[static_cast<std::size_t>(row) * columnCount + column];
}

PropertySeries& PropertyData::At(int row, int column) {
  if (!GetSeries(row, column)) throw std::out_of_range{"The data set has no such series."};
  return series[static_cast<std::size_t>(row) * columnCount + column];
}

BandWeights::BandWeights(int spins, int bands, int kPoints, int rows, int columns)
    : spinCount{spins},
      bandCount{bands},
      kPointCount{kPoints},
      rowCount{rows},
      columnCount{columns},
      values(static_cast<std::size_t>(spins) * bands * kPoints * rows * columns) {}

double BandWeights::Get(int spin, int band, int kPoint, int row, int column) const {
  const auto index = IndexOf(*this, spin, band, kPoint, row, column);
  return index ? values[*index] : 0;
}

void BandWeights::Set(int spin, int band, int kPoint, int row, int column, double value) {
  if (const auto index = IndexOf(*this, spin, band, kPoint, row, column)) values[*index] = static_cast<float>(value);
}

PropertyData& PropertyRecord::AddDataSet(std::string name, int rows, int columns) {
  return dataSets.emplace_back(std::move(name), rows, columns);
}

PropertySeries& PropertyRecord::AddCurve(std::string name, std::vector<double> x, std::vector<double> y) {
  return AddDataSet(std::move(name)).At(0, 0) = {.x = std::move(x), .y = std::move(y)};
}

int PropertyRecord::RowCount() const {
  int count = 0;
  for (const PropertyData& set : dataSets) count = std::max(count, set.rowCount);
  return count;
}

int PropertyRecord::ColumnCount() const {
  int count = 0;
  for (const PropertyData& set : dataSets) count = std::max(count, set.columnCount);
  return count;
}

void PropertyRecord::SetWindowFromData() {
  std::optional<Interval> window;
  for (const PropertyData& set : dataSets) {
    for (const PropertySeries& series : set.series) {
      for (const double y : series.y) Widen(window, y);
    }
  }
  dataMin = window ? window->min : 0;
  dataMax = window ? window->max : 0;
}

void PropertyRecord::SetBandFactors() {
  constexpr double kNoStep = 1e-9;
  double smallest = std::numeric_limits<double>::infinity();
  for (const PropertyData& segment : dataSets) {
    if (const double step = MeanStep(segment); step > kNoStep) smallest = std::min(smallest, step);
  }
  for (PropertyData& segment : dataSets) {
    const double step = MeanStep(segment);
    for (PropertySeries& band : segment.series) band.factor = step > kNoStep ? step / smallest : 1;
  }
}

PropertyItem MakeXyItem(std::string title, std::string xLabel, std::string yLabel, PropertyType type) {
  return {.type = type, .name = title, .title = title, .xLabel = std::move(xLabel), .yLabel = std::move(yLabel)};
}

}  // namespace osprey
