// Everything that a view shows, as plain shapes. The renderer draws them and picking shoots rays at them, so what is
// picked is what is drawn.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/segment.h"
#include "scene/camera.h"
#include "scene/scene_options.h"
#include "volume/slice.h"

namespace osprey {

// The thing of a record that a shape stands for.
struct PickTarget {
  enum class Kind { None, Atom, Bond, Triangle, Quad, PlaneFace };

  Kind kind = Kind::None;
  int index = 0;  // in the record's list of that kind

  bool operator==(const PickTarget&) const = default;
};

struct Ball {
  Vector3 centre;
  double radius = 0;
  Colour colour;
  double alpha = 1;
  PickTarget target;
};

enum class BodyShape { Ellipsoid, BandedEllipsoid, OpenEllipsoid, WireCube };

// A unit sphere, or a cube of edge 2, whose x, y and z have become the rows of `axes`.
struct Body {
  Vector3 centre;
  Matrix3 axes;
  BodyShape shape = BodyShape::Ellipsoid;
  Colour colour;
  double alpha = 1;
  PickTarget target;
};

struct Rod {
  Segment axis;
  double radius = 0;
  Colour colour;
  bool capped = true;  // false where both ends are hidden anyway
  PickTarget target;
  // A bond's own thickness factor (0.15 for a line bond), which a picture with reduced radii keeps; 0 for marks, cell
  // edges and other lines.
  double bondThickness = 0;
};

// The head sits on the end of the shaft.
struct Arrow {
  static constexpr double kHeadLength = 0.3;  // of the shaft's length
  static constexpr double kHeadRadius = 5.2;  // times the shaft's radius

  Segment shaft;
  double radius = 0;
  Colour colour;
  double alpha = 1;
};

struct Face {
  std::vector<Vector3> corners;
  Vector3 normal;
  Colour colour;
  double alpha = 1;
  bool filled = true;
  std::vector<Segment> outline;
  Colour outlineColour;
  PickTarget target;
};

// Text that starts at a place in the structure and keeps its size on the screen.
struct Label {
  Vector3 position;
  std::string text;
  bool onTop = false;    // no atom or bond covers it
  double atomRadius = 0;  // of the ball it names, which sizes it in a picture; 0 for a label of no atom
  bool degrees = false;   // an angle's value: the view marks its unit with a prime, a picture with an "o"
};

struct Surface {
  std::shared_ptr<const IsoSurfaceMesh> mesh;
  std::vector<SurfaceImage> images;
  Colour positiveColour;
  Colour negativeColour;
  double alpha = 1;
};

// Three arrows from a common origin, with a letter at each tip.
struct Axes {
  Matrix3 arms;  // as rows
  double radius = 0;
  std::string letters;
  Colour colour;
  bool asLines = false;
};

// In the record's own coordinates, which `placement` takes to the document's.
struct RecordScene {
  Placement placement;
  bool wireframe = false;
  bool fine = true;

  std::vector<Ball> balls;
  std::vector<Body> bodies;
  std::vector<Rod> rods;
  std::vector<Arrow> arrows;
  std::vector<Ball> dots;  // two pixels wide, whatever their radius
  std::vector<Label> labels;
  std::vector<Face> planes;  // of lattice and symmetry: unlit
  std::optional<Axes> originAxes;

  // The clip planes cut only what follows them here.
  std::vector<ClipPlane> clipPlanes;
  std::vector<Face> faces;
  std::vector<Body> lobes;
  std::vector<bool> positiveLobes;  // the phase of each lobe, which a picture in grey shows by its fill
  int shapelessOrbitals = 0;  // of shapes that have no lobes to show
  std::vector<Surface> surfaces;
  std::vector<std::shared_ptr<const SliceImage>> slices;
};

struct ScreenText {
  double x = 0;  // of the start of the baseline, as fractions of the view from its top left corner
  double y = 0;
  std::string text;
  Colour colour;
  bool centred = false;
  bool wrapped = false;  // broken into lines at blanks where it would leave the view
};

struct AtomKey {
  struct Entry {
    std::string symbol;
    Colour colour;
    double size = 1;  // relative to the largest entry
  };

  std::vector<Entry> entries;
  KeyPosition position = KeyPosition::Right;
  double alpha = 1;
};

struct ColourBar {
  const ColourTable* table = nullptr;
  std::string lowText;
  std::string highText;

  bool operator==(const ColourBar&) const = default;
};

struct Scene {
  Camera camera;
  Colour background;
  Colour fontColour;
  std::optional<StereoMode> stereo;
  std::vector<RecordScene> records;

  std::optional<Axes> cornerAxes;  // in eye units, already turned with the view
  AtomKey key;
  std::vector<ColourBar> colourBars;
  std::vector<ScreenText> texts;
};

}  // namespace osprey
