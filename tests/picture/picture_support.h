// Scenes with every kind of shape, and the outside programs that judge the pictures.
#pragma once

#include <optional>
#include <string>

#include "base/files.h"
#include "document/osprey_molecule.h"
#include "picture/picture.h"
#include "preferences/preference_set.h"
#include "scene/scene.h"

namespace osprey {

// The chain of tests/support with labels that hold "(", ")", "\" and "%", then faces, planes, a two-signed surface,
// a slice with contours, lobes, an arrow, an annotation, axes, the key and a colour bar.
Scene RichScene(OspreyMolecule& document, const PreferenceSet& preferences);

struct ToolRun {
  int status = 0;
  std::string output;
  std::string errors;
};

// Nothing when the program is not installed.
std::optional<ToolRun> RunTool(const std::vector<std::string>& arguments, const std::string& input = {});

std::string PrintText(const Scene& scene, const molData& record, PrintOptions options);

}  // namespace osprey
