// From a document to what a view of it shows, and to what lies under the pointer there.
#pragma once

#include <optional>

#include "document/osprey_molecule.h"
#include "scene/picking.h"
#include "scene/scene.h"

namespace osprey {

// All records are seen as the current one's view state says.
Camera CameraOf(const OspreyMolecule& document, const ViewSize& size);

Scene BuildScene(const OspreyMolecule& document, const PreferenceSet& preferences, const SceneOptions& options,
                 const ViewSize& size);
// For a view without a document.
Scene BuildEmptyScene(const PreferenceSet& preferences, const SceneOptions& options, const ViewSize& size);

std::optional<Hit> PickAt(const OspreyMolecule& document, const PreferenceSet& preferences, const ViewSize& size,
                          const Pixel& pixel);

// The elements that the atom key can list, in its order.
std::vector<int> KeyElements(const OspreyMolecule& document);

}  // namespace osprey
