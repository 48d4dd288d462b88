// Has the POV-Ray named in the preferences render a scene, and the image viewer named there show the picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "preferences/preference_set.h"

namespace osprey {

// Destroying it stops a rendering that still runs, and removes the picture.
class PovPreview {
 public:
  // Starts the renderer and returns at once. Throws when a setting is missing or wrong.
  PovPreview(const std::string& scene, const PreferenceSet& preferences);

  // Does not block. True once the renderer has ended and the viewer is started; throws when either failed.
  bool Poll();

  Path Picture() const;

 private:
  TemporaryFolder folder_;
  std::vector<std::string> viewer_;
  std::optional<ChildProcess> renderer_;
};

}  // namespace osprey
