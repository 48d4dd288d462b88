// A POV-Ray scene of the structure as the view has turned it, centred on the origin and seen by a fixed camera.
#pragma once

#include "export/export_source.h"
#include "scene/scene_options.h"

namespace osprey {

struct PovOptions {
  // By default each element is declared as a whole sphere, and an atom only places it.
  bool complexFormat = false;   // each element is declared as a texture, and each atom is a sphere
  bool inlineTextures = false;  // no element is declared; takes precedence
  bool usePrefFiles = false;    // the user's head and tail lines, where there are any, replace the built-in ones
};

std::string WritePovScene(const ExportSource& source, const SceneOptions& view, const PovOptions& options);

}  // namespace osprey
