// One page of the property window, and the changes to its settings that involve more than one value.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "model/property_item.h"
#include "preferences/preference_set.h"
#include "property/page_settings.h"
#include "property/property_kind.h"

namespace osprey {

struct PropertyPage {
  // With the settings that the item's kind starts with. No curve is shown yet.
  PropertyPage(PropertyItem data, const PreferenceSet& preferences);

  const PropertyKind& Kind() const { return KindOf(item.type); }
  std::string TabText() const;

  // Ranges, threshold and Fermi energy in the unit that is shown. A range from 0 to 0 stands for none.
  std::optional<Interval> ShownRange(PlotAxisId axis) const;
  void SetShownRange(PlotAxisId axis, std::optional<Interval> range);
  std::optional<double> ShownThreshold() const;
  void SetShownThreshold(std::optional<double> threshold);
  std::optional<double> ShownFermiEnergy() const;
  void SetShownFermiEnergy(std::optional<double> energy);

  // The same energies stay in view.
  void SetRelativeToEF(bool relative);
  void SetUnitPerAtom(bool perAtom);
  // Throws when the page has nothing to show.
  void ShowSlot(int slot);
  // Each in a slot and a colour of its own.
  void ShowEachDataSet();
  // Adds the slots that the data have grown to need.
  void UpdateSlotCount();
  // Selects and shows the interactions between pairs of atom numbers, as in "No.1:Ga1->N2". False when there is none.
  bool SelectInteractions(int slot, std::span<const std::pair<int, int>> pairs);

  PropertyItem item;
  PageSettings settings;
  const void* owner = nullptr;  // only compared: the page goes when its structure is closed
};

// The unit in the axis label changes with it.
void SetUnit(PageSettings& settings, const PropertyKind& kind, int unitIndex);

// The stored energy that the plot shows as 0.
double EnergyOrigin(const PropertyItem& item, const PageSettings& settings);

// Four decimals, or more where they are needed to tell the value.
std::string FormatRangeValue(double value);

}  // namespace osprey
