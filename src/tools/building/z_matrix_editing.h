// Editing one Z-matrix of a record line by line, as both builders do. A page is the index of a Z-matrix in
// `record.zMatrices`; a line finds its atom by its id, and the labels typed on a page (such as C3, the carbon of the
// page's third line) resolve through the page's own lines.
//
// Placing keeps the convention of geometry/z_matrix.h, except that the atom-by-atom builder puts its second atom on +x
// and its third into the plane of the first two and the global y axis; either Z-matrix rebuilds the molecule turned,
// not changed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

inline constexpr char kDependencyText[] =
    "Some lines depends on the line you\nwish to delete, so I can't do it!\nPlease resolve this first by changing\nthe "
    "corresponding dependencies!";

enum class LinePlacement {
  ZMatrix,       // every line as geometry/z_matrix.h places it
  FirstAtomsOnX  // lines 2 and 3 in the frame of the first two atoms: origin at the first, x towards the second
};

// The record has at least one Z-matrix, and `currentZMatrix` names one of them.
void EnsureZMatrix(molData& record);
// The number of lines of the Z-matrices before the page: the structure number of its first atom, less one.
int BaseNumber(const molData& record, int page);
// The shown positions of the page's first `count` lines; the origin for a line whose atom has gone.
std::vector<Vector3> LinePositions(const molData& record, const ZMatrix& lines, int count);
// The line of the page that describes the atom, from 0.
std::optional<int> LineOfAtom(const ZMatrix& lines, AtomId atom);

// Where line `index` of the page puts its atom, given the positions of the lines before it.
Vector3 PlaceLine(const ZMatrix& lines, int index, std::span<const Vector3> earlier, LinePlacement placement);

struct BondRequest {
  bool single = false;  // single bonds, instead of a type by length
  BondForce force = BondForce::SmallOnly;
};

// Adds the line and its atom, which goes after the atom of the page's last line; all atoms are then numbered in list
// order. The new atom's bonds follow `bonds` (none above 50 atoms unless forced).
AtomId AppendLine(molData& record, int page, ZMatrixLine line, const BondRequest& bonds,
                  LinePlacement placement = LinePlacement::ZMatrix);
// Gives line `index` new values, then re-places that line and every later line of the page in order, and rebuilds
// the bonds of the record once.
void ChangeLine(molData& record, int page, int index, const ZMatrixLine& values,
                LinePlacement placement = LinePlacement::ZMatrix);
// Throws Error with kDependencyText, before anything changes, when another line refers to the line. Otherwise removes
// the line and its atom (with that atom's bonds only), and lowers the references to later lines by one.
void DeleteLine(molData& record, int page, int index);

// After an atom was dragged: every value of every line of the page that involves it, its own line included, is
// measured anew at the shown positions, so that the page rebuilds what is shown. Gives the lines that changed.
std::vector<int> RemeasureAfterDrag(molData& record, int page, AtomId moved);

// A dihedral as it is stored: in [0, 360).
double StoredDihedral(double degrees);

// The texts of the Z-matrix builder's fields for one line, and their "Static" boxes.
struct LineFields {
  std::string atom;  // the new atom's label: its element, optionally with a number
  std::string distanceAtom, distance;
  std::string angleAtom, angle;
  std::string dihedralAtom, dihedral;
  bool distanceStatic = false, angleStatic = false, dihedralStatic = false;
  bool operator==(const LineFields&) const = default;
};

// The fields, by the ids of their controls.
enum class LineField {
  Atom = 6628,
  DistanceAtom = 6629,
  Distance = 6630,
  AngleAtom = 6631,
  Angle = 6632,
  DihedralAtom = 6633,
  Dihedral = 6634
};

enum class CheckMode {
  Preview,   // silent, on every change of a field
  Messages,  // the first failing test gives its message
  Defaults   // as Messages, after an empty distance and an absurd angle took the elements' values
};

struct LineCheck {
  bool acceptable = false;
  // In Preview mode: acceptable, or every field typed and only a reference that names no earlier atom, or an atom
  // named twice, in the way. "Accept" then stays enabled, so that its check says which.
  bool answersAccept = false;
  std::string problem;             // in Messages and Defaults mode, the message of the first failing test
  std::optional<LineField> field;  // the field that the message is about, to be selected
  int stage = 0;                   // how many of the angle and dihedral rows are open (lines 3 and later)
  LineFields fields;               // as checked, with the defaults filled in
};

// Checks the fields for line `index` of the page (a new line when `index` is its line count) in the input stage
// `stage`. A reference must name one of the earlier lines.
LineCheck CheckLine(const molData& record, int page, int index, const LineFields& fields, CheckMode mode, int stage);
// The line that fields which passed the check describe; `previous` is the line that they change, if any.
ZMatrixLine MakeLine(const molData& record, int page, int index, const LineFields& fields,
                     const ZMatrixLine* previous = nullptr);
// The label of line `number` (from 1) of the page: its element symbol and that number.
std::string LineLabel(const ZMatrix& lines, int number);
// The fields that show line `index` for changing it.
LineFields FieldsOfLine(const ZMatrix& lines, int index);
// The first line of the page with that element and line number (from 1).
const ZMatrixLine* FindZMatrixLine(const ZMatrix& lines, int element, int number);

}  // namespace osprey
