// The view-control window's rules: looking along a direction, the saved settings, the frame size, the origin shift.
#pragma once

#include <array>
#include <string>

#include "base/quaternion.h"
#include "base/vector3.h"
#include "model/mol_data.h"

namespace osprey {

struct OspreyMolecule;

// The items of "View along: ", in their order: Cartesian directions.
inline constexpr std::array<Vector3, 7> kViewDirections{
    Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{1, 1, 0},
    Vector3{1, 0, 1}, Vector3{0, 1, 1}, Vector3{1, 1, 1}};

// The view rotation that turns `direction` towards the viewer (the screen's z), by the shortest turn.
// The zero vector gives no rotation.
Quaternion LookAlong(const Vector3& direction);

// "set quat ..." and "set zoom ...": the lines that the script interpreter reads back.
std::string ViewSettingsText(const molData& record);

// "Set Size" keeps a frame's width and height multiples of 4, truncating towards zero.
long RoundFrameSize(long pixels);

// The widest and tallest window that X and GTK can make, in pixels: a larger one ends the program.
inline constexpr long kMostFramePixels = 32767;

// The label of the origin button for the document's present state.
std::string OriginButtonLabel(const OspreyMolecule& document);
// "into Cellcenter" makes the cell's centre the origin (the shift is added to coordinates, as the measure window does);
// "into Cellcorner" puts it back. Throws without a cell.
void ToggleOriginShift(OspreyMolecule& document, const molData& record);

}  // namespace osprey
