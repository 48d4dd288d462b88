// The view as a bitmap file.
#pragma once

#include <wx/image.h>

#include "base/files.h"
#include "preferences/preference_set.h"
#include "scene/scene_options.h"
#include "workspace/picture_format.h"

namespace osprey {

class OspreyMolecule;

// Drawn off screen, in the size that picture_format.h gives for a view of that size.
wxImage DrawPicture(const OspreyMolecule& document, const PreferenceSet& preferences, const SceneOptions& options,
                    const ViewSize& viewSize);

// The format holds whatever the path's extension. Throws on failure.
void WritePictureFile(wxImage image, const Path& path, PictureFormat format);

}  // namespace osprey
