// How one page of the property window shows its data. The window and scripts edit these values; curves and plots are
// built from them.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot.h"

namespace osprey {

// The selected lines of a list, counted from 0. None means all.
using Selection = std::set<int>;

// A selection of the page's data that is drawn as one curve, or as one family of bands.
struct SlotSettings {
  bool visible = false;
  Selection classes;
  Selection rows;
  Selection spins;
  Selection bands;
  bool fill = false;
  bool flip = false;
  bool integral = false;
  bool dashed = false;  // fat bands: drawn without their weights
  bool average = false;
  bool colour = false;

  bool operator==(const SlotSettings&) const = default;
};

struct SlotColour {
  std::string_view name;
  Colour colour;
};

// Later slots have no colour.
inline constexpr std::array<SlotColour, 8> kSlotColours{{{"Red", Colour::FromBytes(255, 0, 0)},
                                                         {"Green", Colour::FromBytes(0, 255, 0)},
                                                         {"Blue", Colour::FromBytes(0, 0, 255)},
                                                         {"Yellow", Colour::FromBytes(255, 160, 0)},
                                                         {"Dark-Red", Colour::FromBytes(180, 0, 0)},
                                                         {"Olive-Green", Colour::FromBytes(160, 160, 0)},
                                                         {"Violett", Colour::FromBytes(160, 0, 160)},
                                                         {"Light-Grey", Colour::FromBytes(160, 160, 160)}}};

struct AxisSettings {
  std::string label;
  // In the unit of the data, so that a change of unit leaves it alone; energies count from the Fermi level when the
  // plot's do. Without a range the axis follows the curves.
  std::optional<Interval> range;
  bool showLabel = false;
  bool showTics = false;
  bool showZero = false;
  // These three are for the primary axes.
  bool mirrorTics = false;
  bool showMinMax = false;
  bool reverse = false;

  bool operator==(const AxisSettings&) const = default;
};

struct PageSettings {
  std::string title;
  bool showTitle = true;
  PerAxis<AxisSettings> axes;
  int unitIndex = 0;                // into UnitsOf
  std::optional<double> threshold;  // where curves are read out, held like a range; by default the Fermi level
  bool relativeToEF = false;
  bool showEF = false;
  bool smooth = false;
  int smoothIndex = 0;  // into SmoothingWidthsOf
  bool unitPerAtom = false;
  bool showGrid = false;
  bool showGrid2 = false;
  int ticsDensity = 3;

  // Bands are marked where the picked atom has much weight in this orbital.
  bool markAtom = false;
  int pickedAtom = 0;  // counted from 1
  int orbital = 0;     // into kProjectionNames

  bool useFirstRange = false;
  bool useFirstSelection = false;
  bool drawIntoFirst = false;
  bool drawBesideFirst = false;

  std::vector<SlotSettings> slots;

  bool operator==(const PageSettings&) const = default;
};

}  // namespace osprey
