// Single searches for an atom. Each walks the list once; for many places use a NeighbourGrid.
#pragma once

#include <optional>
#include <span>

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

// The warning when a lattice image of an atom falls on an atom of another element.
inline constexpr const char* kTwoAtomsOnOneSpot =
    "Found two different Atoms\non the same crystallographic spot!\nThats bad! Please check.";

// These give the first atom of the list that fits, or null. A tolerance holds for each coordinate.
const AtomRecord* FindAtomByNumber(const molData& record, int number, std::optional<int> element = {});
// Among the atoms shown in the frame.
const AtomRecord* FindAtomAtPosition(const molData& record, const Vector3& point, int frame, double tolerance);
// In the step shown, hidden atoms included; 0 and 1 are different places.
const AtomRecord* FindAtomAtFractional(const molData& record, const Vector3& fractional, double tolerance = 1e-4);
// Among the atoms with the indices from `first` up to but not including `end`.
const AtomRecord* FindBondedAtomInRange(const molData& record, int first, int end, AtomId atom,
                                        AtomId excluded = AtomId::None);

// The element of the first shown atom there that is no dummy.
std::optional<int> FindElementAtPosition(const molData& record, const Vector3& point, int frame, double tolerance);

// The same on a list of sites, by their frame 0.
const AtomRecord* FindAtomNear(std::span<const AtomRecord> sites, const Vector3& point, double tolerance,
                               std::optional<int> element = {});
std::optional<int> FindAtomIndexWithin(std::span<const AtomRecord> sites, const Vector3& point, double squaredLimit);
// Of the sites with no coordinate near 0.
int CountAtomsOffAxes(std::span<const AtomRecord> sites);

// These two warn when the atom that they find is of another element.
bool IsPositionOccupied(std::span<const AtomRecord> sites, int element, const Vector3& point, double tolerance);
// `fractional` counts in widths of the cell's display range.
bool IsCellSiteOccupied(const molData& record, int element, const Vector3& fractional, double tolerance);

}  // namespace osprey::inline GeometryTools
