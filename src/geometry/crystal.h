// From sites and a space group to the crystal that is shown, and back.
//
// A reader of a crystal sets record.cell (with its setting), puts the sites into CurrentStep().baseAtoms, in
// fractional coordinates as frame 0, and calls RebuildCrystal.
#pragma once

#include <vector>

#include "geometry/translations.h"  // TooLargeToShow
#include "model/mol_data.h"
#include "spacegroup/sym_op.h"

namespace osprey::inline GeometryTools {

// How far beyond the display range an atom is still shown, in fractional coordinates.
inline constexpr double kRangeTolerance = 0.001;

// Gives an R group the axes that the cell's constants show: rhombohedral or hexagonal.
void DetectRhombohedralAxes(CellRecord& cell);
// Stores the setting, with the axes detected. Throws, and changes nothing, for a setting that does not exist.
void ApplySpaceGroupSetting(CellRecord& cell, const SpaceGroupSetting& setting);
// All operations of the cell's setting, with the axes detected; the identity comes first.
std::vector<SymOp> CellOperations(const CellRecord& cell);
// Steps to the next origin or cell choice, and returns it. With the atoms, the crystal stays the same: the sites move
// with the origin, and a monoclinic cell choice takes the cell and the sites onto its own axes.
int CycleOriginChoice(molData& record, bool transformAtoms);

// The image of a fractional position, folded into [-0.002, 1.002]: an atom on an upper face stays there.
Vector3 ApplySymmetryOperation(const SymOp& operation, const Vector3& fractional);
// The same, with a coordinate within 0.0001 of a face moved onto it.
Vector3 ApplySymmetryOperationSnapped(const SymOp& operation, const Vector3& fractional);
// What the operation does to Cartesian vectors: turned = matrix * vector.
Matrix3 CartesianRotation(const CellRecord& cell, const SymOp& operation);

// Appends to the sites (fractional, frame 0) the images of `site` under the cell's centring translations, except where
// one lies already. A partly occupied site may share its place.
void AddCentringImages(std::vector<AtomRecord>& sites, AtomRecord site, const CellRecord& cell,
                       bool sameElement = false);

struct FillOptions {
  int frame = 0;  // in which the new atoms get their positions
  double rangeTolerance = kRangeTolerance;
  bool withRange = true;     // false: each atom of the cell once, whatever the display range
  bool sameElement = false;  // only an atom of the same element takes a place
};

// The atoms of the crystal, Cartesian and numbered: one for each site first, then their images, then the lattice
// images in the display range. Images within half an angstrom merge, except that partly occupied sites are all kept.
// An atom outside the range stays in the list, hidden. More atoms than are shown are TooLargeToShow, which is thrown
// before any is made.
std::vector<AtomRecord> FillCellBySymmetry(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                                           const FillOptions& options = {});

// How many images the sites have, without making them, up to the first count past `mostImages`: each site has as many
// as the operations, divided by the number of operations that leave it in its place, unless one of its images falls
// onto a site before it, whose images it then repeats. Images fall onto one another as FillCellBySymmetry merges
// them; only a near miss between the images of two sites that stand apart from each other's images is not counted.
double ImagesWithoutMaking(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                           const std::vector<SymOp>& operations, bool sameElement, double mostImages);

// Replaces the record's atoms by the crystal of the step shown, and brings bonds and extent up to date. As a
// molecular crystal the sites are shown as they are, without symmetry. A failure leaves the record as it was.
void RebuildCrystal(molData& record, bool asMolecularCrystal = false);
// Appends the lattice images of the atoms (Cartesian, in `frame`) that lie in the display range, and hides the atoms
// outside it.
void ReplicateIntoRange(std::vector<AtomRecord>& atoms, const CellRecord& cell, int frame,
                        double tolerance = kRangeTolerance);
// The same with another cell, which becomes the record's.
void ApplyCellToStructure(molData& record, const CellRecord& cell, double rangeTolerance = kRangeTolerance);
// The same for the range 0 to 1.
void ResetDisplayRange(molData& record);

}  // namespace osprey::inline GeometryTools
