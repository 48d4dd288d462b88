// What decides the look of a view, apart from its document and the preferences. Menus and dialogs edit it.
#pragma once

#include <optional>
#include <vector>

#include "base/colour.h"
#include "preferences/preference_set.h"

namespace osprey {

// The first colour is that of the left image.
enum class StereoMode { RedGreen = 1, RedBlue, RedCyan, GreenRed, BlueRed, CyanRed };

// Which vibration arrows are drawn.
struct ArrowFilter {
  enum class Atoms { All, Selected, OfElements };

  Atoms atoms = Atoms::All;
  std::vector<int> elements;
  double threshold = 0;  // the shortest arrow, as drawn
};

enum class OrbitalDisplay { None, Simple, Surface };

struct SceneOptions {
  Colour background{0.4, 0.4, 0.4};
  bool stereo = false;
  StereoMode stereoMode = StereoMode::RedGreen;
  bool showSelection = true;

  ArrowFilter arrowFilter;
  Axis momentAxis = Axis::Z;  // a moment's colour tells its sign along this axis
  double faceOpacity = 1;     // of an orbital surface
  OrbitalDisplay orbitals = OrbitalDisplay::None;
};

}  // namespace osprey
