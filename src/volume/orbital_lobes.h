// The lobes of a molecular orbital: the closed surfaces on which |psi| equals a level, traced cube by cube from points
// found next to the atoms, so that psi is evaluated only near the surface. Triangles take the colour of their sign.
#pragma once

#include <vector>

#include "base/colour.h"
#include "model/face.h"
#include "volume/orbital_model.h"

namespace osprey {

struct LobeOptions {
  double level = 0.075;    // of |psi|
  double cubeSize = 0.2;   // angstrom
  double margin = 20;      // angstrom beyond the atoms' box that the walk may go
  double seedOffset = 0.1; // angstrom: the seeds are the corners of a cube of twice this about each atom
  Colour positive{1, 0, 0};
  Colour negative{0, 0, 1};
};

// The same model and options always give the same triangles. Throws Error for a block the model does not have.
std::vector<TriangleRecord> BuildOrbitalLobes(const OrbitalModel& model, int mo, const LobeOptions& options = {});

// The level that the orbital window's slider gives: level / 2000 + 0.05.
constexpr double SurfaceLevelOfSlider(int slider) { return slider / 2000.0 + 0.05; }

}  // namespace osprey
