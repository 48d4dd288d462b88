#include "property/merge.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"

namespace osprey {
namespace {

constexpr double kRangeTolerance = 0.05;
constexpr const char* kNoCandidate = "Couldn't found a suitable Property. Sorry.";

void ShiftEnergies(PropertyRecord& record, double shift) {
  for (PropertyData& set : record.dataSets) {
    for (PropertySeries& series : set.series) {
      for (double& energy : series.y) energy += shift;
    }
  }
  record.dataMin += shift;
  record.dataMax += shift;
  if (record.yRange) record.yRange = *record.yRange + shift;
  if (record.fermiEnergy) *record.fermiEnergy += shift;
}

void ShiftToFermiEnergy(PropertyPage& page) {
  const bool relative = page.settings.relativeToEF;
  page.SetRelativeToEF(true);  // takes the range and the threshold along
  ShiftEnergies(page.item.record, -page.item.record.fermiEnergy.value_or(0));
  page.settings.relativeToEF = relative;
}

// Gives every data set `rowCount` rows, of which its own begin at `firstRow`.
void MoveRows(PropertyRecord& record, int firstRow, int rowCount) {
  for (PropertyData& set : record.dataSets) {
    PropertyData moved{set.name, rowCount, set.columnCount};
    std::ranges::move(set.series, moved.series.begin() + firstRow * set.columnCount);
    set = std::move(moved);
  }
}

// Orbitals that are not the target's get rows of their own.
void Append(PropertyItem& target, PropertyItem source) {
  PropertyRecord& record = target.record;
  std::vector<std::string> rows = ListsOf(target).rows;
  const std::vector<std::string> sourceRows = ListsOf(source).rows;
  if (rows != sourceRows) {
    const int firstRow = static_cast<int>(rows.size());
    rows.insert(rows.end(), sourceRows.begin(), sourceRows.end());
    MoveRows(record, 0, static_cast<int>(rows.size()));
    MoveRows(source.record, firstRow, static_cast<int>(rows.size()));
    record.orbitalNames = std::move(rows);
  }
  std::ranges::move(source.record.dataSets, std::back_inserter(record.dataSets));
  record.dataMin = std::min(record.dataMin, source.record.dataMin);
  record.dataMax = std::max(record.dataMax, source.record.dataMax);
}

void AppendToPage(PropertyPage& target, PropertyItem source) {
  Append(target.item, std::move(source));
  target.UpdateSlotCount();
}

// The new page looks like `model`, but starts without selections.
void AddMergedPage(PropertyBook& book, PropertyItem item, int model, const PreferenceSet& preferences) {
  item.name = "Merged";
  PageSettings& settings = book.AddProperty(std::move(item), preferences, book.pages[model].owner).settings;
  const PageSettings& before = book.pages[model].settings;
  settings.title = before.title;
  settings.axes = before.axes;
  settings.unitIndex = before.unitIndex;
  settings.relativeToEF = before.relativeToEF;
}

void MergeAllButFirst(PropertyBook& book, const PreferenceSet& preferences) {
  std::optional<PropertyItem> merged;
  int model = 0;
  for (int index = 1; index < book.PageCount(); ++index) {
    if (book.pages[index].item.type != PropertyType::Doscar) continue;
    PropertyItem item = book.pages[index].item;
    if (merged) {
      ShiftEnergies(item.record, merged->record.fermiEnergy.value_or(0) - item.record.fermiEnergy.value_or(0));
      Append(*merged, std::move(item));
    } else {
      merged = std::move(item);
      model = index;
    }
  }
  if (!merged) throw Error{kNoCandidate};
  AddMergedPage(book, std::move(*merged), model, preferences);
}

// A page whose range follows its curves shows the window of its data.
Interval YRangeOf(const PropertyPage& page) {
  const PropertyRecord& record = page.item.record;
  return page.settings.axes[PlotAxisId::Y].range.value_or(Interval{record.dataMin, record.dataMax});
}

bool HaveSameRange(const PropertyPage& a, const PropertyPage& b) {
  const Interval one = YRangeOf(a);
  const Interval other = YRangeOf(b);
  return std::abs(one.min - other.min) < kRangeTolerance && std::abs(one.max - other.max) < kRangeTolerance;
}

}  // namespace

std::vector<int> MergeCandidates(const PropertyBook& book) {
  const PropertyPage& current = book.pages.at(book.selected);
  std::vector<int> candidates;
  for (int index = 0; index < book.PageCount(); ++index) {
    const PropertyPage& page = book.pages[index];
    if (index != book.selected && page.item.type == current.item.type && HaveSameRange(page, current))
      candidates.push_back(index);
  }
  if (candidates.empty()) throw Error{kNoCandidate};
  return candidates;
}

MergeOptions DefaultMergeOptions(const PropertyBook& book) {
  using enum PropertyType;
  const PropertyType type = book.pages.at(book.selected).item.type;
  return {.target = MergeCandidates(book).front(),
          .relativeToFermi = type == Doscar || type == DensityOfEnergy || type == Cohpcar};
}

void MergeSelectedPage(PropertyBook& book, const MergeOptions& options, const PreferenceSet& preferences) {
  PropertyPage& current = book.pages.at(book.selected);
  if (current.item.type == PropertyType::Doscar) return MergeAllButFirst(book, preferences);
  PropertyPage& target = book.pages.at(options.target);
  if (options.relativeToFermi) {
    ShiftToFermiEnergy(current);
    ShiftToFermiEnergy(target);
  }
  if (options.makeNewTab) {
    PropertyItem merged = current.item;
    Append(merged, target.item);
    AddMergedPage(book, std::move(merged), book.selected, preferences);
  } else {
    AppendToPage(target, current.item);
    book.selected = options.target;
  }
}

void MergeProperties(PropertyBook& book, int sourceIndex, int targetIndex) {
  if (!book.HasPage(sourceIndex) || !book.HasPage(targetIndex)) throw Error{kNoCandidate};
  PropertyItem source = book.pages[sourceIndex].item;
  PropertyPage& target = book.pages[targetIndex];
  const PropertyKind& kind = KindOf(source.type);
  if (kind.builder != target.Kind().builder || kind.evPerUnit != target.Kind().evPerUnit) throw Error{kNoCandidate};
  ShiftEnergies(source.record, -source.record.fermiEnergy.value_or(0));
  ShiftToFermiEnergy(target);
  AppendToPage(target, std::move(source));
}

}  // namespace osprey
