#include "tools/view_tools/view_control.h"

#include <cmath>

#include "base/error.h"
#include "base/text.h"
#include "document/osprey_molecule.h"

namespace osprey {

Quaternion LookAlong(const Vector3& direction) {
  const double length = direction.Length();
  if (!(length > 0)) return {};
  const Vector3 d = direction / length;
  const Vector3 z{0, 0, 1};
  // The view's quaternion takes the screen's axes to the structure's: it turns z onto the direction.
  Vector3 axis = z.Cross(d);
  const double sine = axis.Length();
  if (sine < 1e-12) return d.z > 0 ? Quaternion{} : Quaternion{1, 0, 0, 0};
  axis /= sine;
  const double angle = std::atan2(sine, d.z);
  const double s = std::sin(angle / 2);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

std::string ViewSettingsText(const molData& record) {
  const auto [x, y, z, w] = record.view.rotation;
  return Sprintf("set quat %f %f %f %f\n", x, y, z, w) +
         Sprintf("set zoom %f %f %f %d\n", record.view.zoom, record.view.viewDistance, record.display.coordSystemSize,
                 record.display.showCoordSystem ? 1 : 0);
}

long RoundFrameSize(long pixels) { return pixels / 4 * 4; }

std::string OriginButtonLabel(const OspreyMolecule& document) {
  return document.originInCellCentre ? "Shift Origin into Cellcorner" : "Shift Origin into Cellcenter";
}

void ToggleOriginShift(OspreyMolecule& document, const molData& record) {
  if (!record.cell) throw Error{"Sorry, but the requested operation\nis not possible for this kind of data!"};
  const Matrix3& vectors = record.cell->Vectors();
  document.originInCellCentre = !document.originInCellCentre;
  document.originShift = document.originInCellCentre ? (vectors[0] + vectors[1] + vectors[2]) * -0.5 : Vector3{};
}

}  // namespace osprey
