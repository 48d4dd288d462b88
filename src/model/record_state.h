// How a record is displayed and from where it is seen. Menus, dialogs and scripts edit these; the scene reads them.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/colour.h"
#include "base/quaternion.h"
#include "base/segment.h"
#include "model/atom.h"
#include "model/face.h"

namespace osprey {

enum class CellBoxMode { UnitCell = 0, EachCell = 1, WholeCells = 2, ExactRange = 3 };

struct DisplayState {
  DrawStyle displayStyle = DrawStyle::BallStick;
  bool solidFaces = true;
  bool fineSpheres = true;

  bool noBonds = false;
  bool colourBonds = false;
  double bondThickness = 1;
  Colour bondColour{0.5, 0.5, 0.5};
  Colour ghostBondColour{0.5, 0.5, 0.5};  // also of the cell's edges

  bool showCell = false;
  CellBoxMode cellBoxMode = CellBoxMode::UnitCell;
  bool showVolume = false;  // the Surface Module's "Toggle Volume": switched on, the shown atoms are built anew
  bool showCoordSystem = true;
  bool coordSysInZero = false;
  double coordSystemSize = 10;
  bool showKey = false;
  bool showXAtom = false;
  bool showXCube = false;

  bool showSymbols = true;
  bool showCSymbols = true;
  bool showNumbers = true;
  bool ignoreH = false;
  bool hydrogenSym = false;
  bool hydrogenNumber = false;
  bool firstAtomOrder = false;
  bool labelLines = false;
  bool dontHideLabel = false;
  bool relocateLabel = false;
  bool staticSize = false;
  bool labelUnits = false;

  bool showCharge1 = false;
  bool showCharge2 = false;
  bool showMagmom1 = false;
  bool showMagmom2 = false;
  bool showEnergy1 = false;
  bool showEnergy2 = false;
  bool showTemperature = false;
  bool showDistance = false;
  bool showAngle = false;
  bool showDihedral = false;
  bool showDipole = false;
  bool showQuadrupol = false;

  bool showArrows = false;
  bool showVibrationArrows = false;
  bool showForces = false;
  bool forceAxisX = true;
  bool forceAxisY = true;
  bool forceAxisZ = true;
  bool forceMajor = true;
  bool showMagmoms = false;
  bool showMomentValues = false;
  double arrowScale = 100;  // this and the next two in percent
  double forceScale = 100;
  double magmomScale = 100;

  bool trackAtoms = false;  // a track ends at the vibration frame shown, or else at the step shown
  bool dontFlip = false;    // atoms that leave through a face of the cell are not brought back opposite
  bool ellipsoidPointsOnly = true;
  double orbitalOpacity = 0.3;

  bool operator==(const DisplayState&) const = default;
};

// The box around what is drawn.
struct Extent {
  Vector3 min;
  Vector3 max;

  Vector3 Size() const { return max - min; }
  double ViewRadius() const { return 1.1 * std::max({Size().x, Size().y, Size().z}); }
  bool operator==(const Extent&) const = default;
};

struct ViewState {
  Extent extent;
  Quaternion rotation;
  Quaternion rotationIncrement;             // the last step of the trackball, which spinning repeats
  std::optional<Quaternion> savedRotation;  // the start orientation that a file or a script gave
  double zoom = 1;
  double panX = 0;
  double panY = 0;
  double viewDistance = 25;  // the perspective's angle, in degrees
  bool perspective = true;
  Vector3 positionShift;    // moves this record against the others of its document
  Vector3 crystalRotation;  // degrees about x, y and z; only the first that is not 0 counts

  bool operator==(const ViewState&) const = default;
};

// The normal mode being played. The atoms hold its frames as their animation positions.
struct VibrationState {
  bool shown = false;  // atoms are drawn, measured and exported at `frame` of the cycle
  int set = 0;         // from 0
  int mode = 1;        // from 1
  int frame = 0;

  bool operator==(const VibrationState&) const = default;
};

// The molecular orbital being shown. The atoms hold its simple shapes (tools/animation/orbital_shapes.h).
struct OrbitalView {
  enum class Form { Simple, Surface };
  bool shown = false;
  int set = 0;    // from 0
  int index = 0;  // in the set, from 0
  Form form = Form::Simple;
  int scale = 10;  // tenths: 10 draws the coefficients as they are
  int level = 30;  // of the surface: level / 2000 + 0.05

  bool operator==(const OrbitalView&) const = default;
};

// Free text in the view.
struct TextLabelRecord {
  std::string text;
  double x = 0, y = 0;  // fractions of the view, from its top left corner
  int size = 0;

  bool operator==(const TextLabelRecord&) const = default;
};

// The symmetry element that is drawn into the structure, in Cartesian coordinates.
struct SymmetryDisplay {
  std::vector<Segment> axes;
  std::vector<Vector3> centres;
  std::vector<TriangleRecord> planes;

  bool operator==(const SymmetryDisplay&) const = default;
};

}  // namespace osprey
