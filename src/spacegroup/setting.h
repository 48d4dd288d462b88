// A space group in one of its settings: its operations, and the ways from a symbol or from operations to it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spacegroup/space_group_table.h"
#include "spacegroup/sym_op.h"

namespace osprey {

enum class AxisChoice {
  Standard = 0,  // unique axis b, hexagonal axes
  Second = 1,    // unique axis c, rhombohedral axes
};

struct SpaceGroupSetting {
  int number = 1;
  int originChoice = 1;  // origin choice, or monoclinic cell choice, from 1
  AxisChoice axisChoice = AxisChoice::Standard;
  // "cab", "bca", "bao", "oba" or "aob", where "o" stands for -c. Any other text means the standard axes.
  std::string axisSetting{};

  // number + 1000 * (originChoice - 1) + 10000 * axisChoice
  int Key() const;
  static SpaceGroupSetting FromKey(int key);

  bool operator==(const SpaceGroupSetting&) const = default;
};

bool SettingExists(const SpaceGroupSetting& setting);

bool HasTwoOrigins(const SpaceGroupSetting& setting);
// The next origin or monoclinic cell choice of the group, after the last the first.
SpaceGroupSetting NextOriginChoice(SpaceGroupSetting setting);
bool HasRhombohedralAxes(const SpaceGroupSetting& setting);

// The 306 settings of the 230 groups, without permuted axes, ordered by number.
std::vector<SpaceGroupSetting> AllSettings();

// The following functions throw for a setting that does not exist.

// Every operation, the identity first. Each listed operation is followed by its centred forms and then, in a
// centrosymmetric record, by its negative and the centred forms of that.
std::vector<SymOp> AllOperations(const SpaceGroupSetting& setting);

// Without centring and, where IsCentrosymmetric, without the negatives.
std::vector<SymOp> ListedOperations(const SpaceGroupSetting& setting);
bool IsCentrosymmetric(const SpaceGroupSetting& setting);

// Without the zero vector, so empty for a primitive cell.
std::vector<Vector3> CentringTranslations(const SpaceGroupSetting& setting);

// Added to coordinates that go from origin 1 to origin 2, on the setting's axes. Zero for a group with one origin.
Vector3 OriginShift(const SpaceGroupSetting& setting);

// The axis (0 to 2) whose angle is free in a monoclinic setting; nothing in other systems.
std::optional<int> UniqueAxis(const SpaceGroupSetting& setting);

// The symbol that tells the setting from the group's others ("P2_1/n", "P112_1/a", "Pbnm"), origin and
// rhombohedral axes aside.
std::string SettingSymbol(const SpaceGroupSetting& setting);

// A number from 1 to 233 (the first word counts), or a short or full Hermann-Mauguin symbol, whatever its case, blanks
// and underscores. A symbol with two origins means origin 2 and an R symbol hexagonal axes, unless ":1", ":2" ("S",
// "Z"), ":H" or ":R" follows.
std::optional<SpaceGroupSetting> ParseSpaceGroupText(std::string_view text);

// The setting that has exactly these operations, in any order.
std::optional<SpaceGroupSetting> FindSettingOfOperations(std::span<const SymOp> operations);

}  // namespace osprey
