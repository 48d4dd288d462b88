// The pieces of DrawScene. Each finds lighting, culling and the depth test on, and leaves the state as it was.
#pragma once

#include "render/shapes.h"
#include "scene/scene.h"

namespace osprey {

// Transparent shapes follow the opaque ones of all records.
enum class Pass { Opaque, Transparent };

void PaintRecord(const RecordScene& record, const Camera& camera, Pass pass, double pixelScale);
void PaintLabels(const RecordScene& record, const Camera& camera, const Colour& colour, double pixelScale = 1);
// In the current coordinates.
void PaintSurface(const Surface& surface, double pixelsPerAngstrom);
// The arms only. `pixelsPerUnit` refers to the current coordinates.
void PaintAxes(const Axes& axes, const Vector3& origin, double pixelsPerUnit);

// The corner axes, the atom key, the colour bars and the texts, in front of everything else.
void PaintOverlays(const Scene& scene, double pixelScale);

}  // namespace osprey
