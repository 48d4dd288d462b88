// Which cell constants a space-group setting leaves free, and the settings that a user types.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/cell.h"

namespace osprey {

// In the order in which they are entered; an index into this is "a constant" below.
inline constexpr std::array kCellConstants{&CellConstants::a,     &CellConstants::b,    &CellConstants::c,
                                           &CellConstants::alpha, &CellConstants::beta, &CellConstants::gamma};

// The angle between the other two axes, as a constant.
constexpr int AngleConstant(int axis) { return 3 + axis; }

bool IsFreeConstant(const SpaceGroupSetting& setting, int constant);
// Writes the constants that follow from the free ones.
CellConstants ImposeCrystalSystem(CellConstants constants, const SpaceGroupSetting& setting);
// The first that is no length, or no angle between 0 and 180 degrees.
std::optional<int> FirstMissingConstant(const CellConstants& constants);

// The cell with other constants. It keeps its orientation and its hand.
CellRecord WithConstants(CellRecord cell, const CellConstants& constants);

// The monoclinic symbol that names the unique axis and the cell choice of the setting, as "P12_1/n1" or "P112_1/a";
// nothing for the other crystal systems.
std::optional<std::string> FullMonoclinicSymbol(const SpaceGroupSetting& setting);
// "14 P2_1/n (P12_1/n1)", "62 Pbnm"
std::string SpaceGroupText(const SpaceGroupSetting& setting);
// A number, a symbol, or both as above. Throws unless it is one of the 230 groups.
SpaceGroupSetting RequireSpaceGroup(std::string_view text);

}  // namespace osprey
