// The Print command's picture: the scene that the view shows, replayed as flat primitives and written as EPS or FIG.
#pragma once

#include "base/error.h"
#include "document/osprey_molecule.h"
#include "model/mol_data.h"
#include "picture/picture_writer.h"
#include "picture/primitives.h"
#include "preferences/element_table.h"
#include "scene/scene.h"

namespace osprey {

// The scene of the document's current view as a picture shows it: every slice interpolated, as "HighQual" draws it,
// whatever the view shows. The document is left as it was.
Scene BuildPrintScene(OspreyMolecule& document, const PreferenceSet& preferences, const SceneOptions& options,
                      const ViewSize& size);

// From the scene of the current view, so that radii, colours, hidden atoms, lobes and clipping are the view's. Throws
// Cancelled when `progress` asks for it; it is told up to 0.5 while the shapes are built, then up to 1 while faces are
// cut and gathered.
VectorPicture BuildPicture(const Scene& scene, const molData& record, const PrintOptions& options,
                           const Progress& progress);

// Every element's colour of the display set, for the colour table of a FIG file.
void SetElementColours(VectorPicture& picture, const ElementTable& elements);

}  // namespace osprey
