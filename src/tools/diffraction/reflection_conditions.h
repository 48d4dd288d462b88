// The reflection conditions of International Tables, Vol. A, as the space-group database keeps them ("h0l l=2n").
//
// The powder pattern needs none of them: its absences come from the structure factors of the filled cell. They
// decide only whether (0 0 0) is to be computed; the cubic zone test and the special-position test stand beside them
// for the tools that ask.
#pragma once

#include <optional>
#include <string>

#include "base/vector3.h"
#include "spacegroup/record.h"

namespace osprey::diffract {

// True for every reflection but (0 0 0), and for that when the group (null: none) has no general conditions. For
// (0 0 0) the first general condition that names a known zone is checked; a condition that this system does not know
// comes back as the message to show ("Unknown hkl: k+l=2n").
bool ReflectionAllowed(int absH, int absK, int absL, const SpaceGroupRecord* group, int h, int k, int l,
                       std::optional<std::string>* unknown = nullptr);

// For the cubic groups: whether the projections 0kl, h0l and hk0 satisfy the group's first 0kl condition (the one
// written for 0kl stands for all three). False for other groups and reflections that lie in none of them.
bool CubicZoneConditionHolds(int h, int k, int l, const SpaceGroupRecord& group,
                             std::optional<std::string>* unknown = nullptr);

// Whether an atom at the fractional position can contribute to the reflection (h k l) by the special conditions of
// the group. An entry ("(0.0,0.0,z) hkl h=2n+1") applies when an image of the atom under the group lies on its
// position (free letters match any value) and the reflection lies in its class; the atom is left out when an entry
// that applies fails, except where the next entries of the same position give alternatives and one of them holds.
// The general conditions are not looked at. An entry that this system cannot read is passed over, and the first
// comes back as the message to show ("Unknown hkl: h=5m").
bool SpecialPositionAllows(const Vector3& position, int h, int k, int l, const SpaceGroupRecord& group,
                           std::optional<std::string>* unknown = nullptr);

}  // namespace osprey::diffract
