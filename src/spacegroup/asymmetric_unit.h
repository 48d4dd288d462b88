// Tests fractional positions against the inequalities that bound an asymmetric unit.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "spacegroup/record.h"
#include "spacegroup/setting.h"

namespace osprey {

// A linear term such as "1/2-x", or "min(...)" or "max(...)" of several. Any other text gives 0.
double EvalAsymUnitTerm(const Vector3& position, std::string_view term);

// "A <= B", exactly, or "A <= B <= C", within the tolerance. Any other text fails.
bool TestAsymUnitCondition(const Vector3& position, std::string_view condition, double tolerance);

// False for a record without entries or with the template of bound lines without bounds.
bool HasAsymmetricUnitBounds(const SpaceGroupRecord& record);

// How many of the positions lie inside; nothing when no bounds are stored for the setting.
std::optional<int> TestAtomsInAsymmetricUnit(std::span<const Vector3> positions, const SpaceGroupSetting& setting);

}  // namespace osprey
