// Z-matrices to Cartesian positions and back. This is the one place that defines the convention.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

// The position of the line that follows the lines at `earlier`. A line without the references that it needs lies at
// the origin, except that the second lies on z and the third in the xz plane.
Vector3 ZMatrixRowToCartesian(const ZMatrixLine& line, std::span<const Vector3> earlier);
std::vector<Vector3> ZMatrixToCartesian(const ZMatrix& lines);
// The point at `distance` from a that makes the angle `angleB` (degrees) with b at a and `angleC` with c at a. Of the
// two such points, `side` +1 takes that on the side of (b - a) x (c - a), -1 the other. Nothing when a, b and c are
// in line or no point makes both angles.
std::optional<Vector3> PlaceByTwoAngles(const Vector3& a, const Vector3& b, const Vector3& c, double distance,
                                        double angleB, double angleC, int side);
// For readers: adds an atom for each line, in the step shown, and makes the Z-matrix the record's current one.
void AddZMatrixAtoms(molData& record, ZMatrix lines);

// One line for each atom of the record (or each atom shown, for a writer that lists only those), with references
// chosen along the bonds and never in line. An atom without a position in the frame shown gets a line of zeros.
enum class ZMatrixAtoms { All, Shown };
ZMatrix CartesianToZMatrix(const molData& record, ZMatrixAtoms which = ZMatrixAtoms::All);
// Makes those lines the record's current Z-matrix, in place of the one that it may have.
void ConvertToZMatrix(molData& record);
// The lines with their values measured anew at the atoms' shown positions. The first two lines' directions stay.
ZMatrix MeasureZMatrix(const molData& record, ZMatrix lines);

struct AtomLabel {
  std::optional<int> element;
  std::optional<int> number;
};
// "C3" is carbon number 3, and so is "C3x": the number is read as far as it goes. A number above `largestNumber` counts
// as none.
AtomLabel ParseAtomLabel(std::string_view label, std::optional<int> largestNumber = {});
// The atom shown that lies `cells` whole cells from the labelled one; that one itself when there is none.
AtomLabel ParseAtomLabelWithShift(const molData& record, std::string_view label, const std::array<int, 3>& cells);

}  // namespace osprey::inline GeometryTools
