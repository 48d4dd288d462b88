// A vector picture of the 3D view: flat primitives in picture coordinates, each with a depth, and the colour
// definitions that they name.
//
// Picture coordinates are angstrom: x to the right and y up, as the view shows them; z is the depth, larger towards
// the viewer. Primitives are painted in ascending depth, so nearer ones cover farther ones.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/colour.h"
#include "base/matrix.h"
#include "base/segment.h"
#include "volume/colour_scale.h"

namespace osprey {

struct PreferenceSet;

// The numbers are those of the choices in the files that keep them.
enum class PictureQuality { HighEps = 45, BwEps = 46, LowEps = 47, Fig = 48 };

struct PrintOptions {
  bool perspective = false;
  bool shadedBalls = false;
  bool reducedRadii = false;
  bool fillIso = true;
  PictureQuality quality = PictureQuality::BwEps;
  int segmentCount = 3;  // a sphere has 12n x 8n pieces, a tube ring 6n, a cut face n x n
  int iterations = 4;    // how often a face may be cut

  bool Monochrome() const { return quality == PictureQuality::BwEps || quality == PictureQuality::Fig; }
  int Segments() const { return std::max(segmentCount, 1); }
};

// From the display set; the dialog starts from these and never writes back.
PrintOptions PrintOptionsOf(const PreferenceSet& set);
// "Quality" lists "B&W EPS", "Low EPS", "High EPS" and "FIG".
PictureQuality QualityOfChoice(int choice);

// What the writer draws for a primitive. The numbers are kept: the colour-definition names follow them.
enum class PrimitiveKind {
  NegativeIsoTriangle = -32,
  Replaced = 0,  // cut into pieces, or removed; never drawn
  GreyLine = 1,
  GreyLineStart,
  GreyLineMiddle,
  GreyLineEnd,
  BorderedLine = 5,
  BorderedLineStart,
  BorderedLineMiddle,
  BorderedLineEnd,
  ColouredLine = 9,
  ColouredLineStart,
  ColouredLineMiddle,
  ColouredLineEnd,
  ColouredLine2 = 13,
  ColouredLine2Start,
  ColouredLine2Middle,
  ColouredLine2End,
  NarrowDoubleLine = 17,
  NarrowDoubleLineStart,
  NarrowDoubleLineMiddle,
  NarrowDoubleLineEnd,
  WideDoubleLine = 21,
  WideDoubleLineStart,
  WideDoubleLineMiddle,
  WideDoubleLineEnd,
  Label = 27,
  CellLineStart = 28,
  CellLineEnd,
  CellLineWhole,
  IsoTriangle = 32,
  FaceTriangle = 33,
  RecordTriangle = 34,
  FaceQuad = 35,
  SpherePiece = 36,
  SliceCell = 37,
  TubeEndFirst = 38,
  TubeEndSecond = 39,
  TubeSideFirst = 40,
  TubeSideSecond = 41,
  SliceSquare = 44,
  LobeNegative = 49,
  LobePositive = 50,
  LobeNegativeRing = 51,
  LobePositiveRing = 52,
};


struct BallShape {
  Vector3 centre;
  double radius = 0;
  std::optional<Colour> colour;  // else the phase colour of the kind
};

struct QuadShape {
  std::array<Vector3, 4> corners;
  Vector3 normal;
  double lightAngle = 0;  // degrees, between the light and the normal
  int level = 0;          // how often it has been cut
  std::optional<Colour> colour;
};

struct TriangleShape {
  std::array<Vector3, 3> corners;
  Vector3 normal;
  double lightAngle = 0;
  int level = 0;
  std::optional<Colour> colour;
};

struct LineShape {
  Vector3 from;
  Vector3 to;
  double width = 1;
  std::optional<Colour> colour;  // else the display set's line colour
};

struct LabelShape {
  double x = 0;
  double y = 0;
  double size = 1;  // the writer's font unit: 24 of them are its height in hundredths of an angstrom
  std::string text;
  std::optional<Colour> colour;  // else the font colour
};

struct Box {
  Vector3 min;
  Vector3 max;
};

using PrimitiveShape = std::variant<BallShape, QuadShape, TriangleShape, LineShape, LabelShape>;

struct Primitive {
  PrimitiveKind kind = PrimitiveKind::Replaced;
  int colourIndex = 0;  // the number in the colour-definition name ("A12c", "B3c1", "C5c", "F1c2")
  double depth = 0;
  Box box;
  PrimitiveShape shape;
};

Primitive MakeQuad(QuadShape shape, PrimitiveKind kind, int colourIndex);          // depth: the farthest corner
Primitive MakeTriangle(TriangleShape shape, PrimitiveKind kind, int colourIndex);  // depth: the mean corner
Primitive MakeLabel(LabelShape shape, double depth);
Primitive MakeLine(LineShape shape, PrimitiveKind kind);  // depth: the mean of the ends
Box BoxOf(std::span<const Vector3> corners);

// The primitives of one thing of the view. Subdivision compares atoms with atoms, with the tubes of bonds, marks and
// cell edges that pass near them and with the faces of polyhedra, planes and orbital surfaces; lobes, arrows,
// isosurfaces and slices are never cut. The kinds are listed in the order in which their primitives are gathered.
struct PrimitiveGroup {
  enum class Kind { Other, Atom, Lobes, Tube, Arrow, Surface, Faces };

  Kind kind = Kind::Other;
  Vector3 centre;  // of an atom
  double radius = 0;
  Segment axis;  // of a tube
  double width = 0;
  std::vector<Primitive> items;
};

// The slice legend: a column of the table's colours with the two end values.
struct PictureLegend {
  ColourTable table{};
  std::string lowText;
  std::string highText;
};

struct PictureKeyEntry {
  std::string symbol;
  Colour colour;
  double radius = 1;  // angstrom
};

// An element's colour in the display set, for the colour table at the top of a FIG file.
struct PictureElementColour {
  std::string symbol;
  Colour colour;
};

struct VectorPicture {
  PrintOptions options;
  std::vector<PrimitiveGroup> groups;  // until CollectPrimitives
  std::vector<Primitive> primitives;
  std::vector<std::string> colourDefinitions;  // PostScript lines, in the order they were made

  // Of the drawn atoms; the frame is 50 wider on every side, and places the page and the annotations.
  double extentMinX = 0, extentMaxX = 0, extentMinY = 0, extentMaxY = 0;
  bool hasExtent = false;
  double perspectiveFactor = 1;
  double radiusDivisor = 1;  // the axes' and legends' sizes follow the last atom's

  Colour fontColour;
  Colour lineColour;
  Colour surfaceColour;
  Colour negativeSurfaceColour;
  std::optional<Matrix3> axes;  // rows: where the three axes point on the picture
  std::string axisLetters = "xyz";
  std::vector<PictureKeyEntry> key;
  std::vector<PictureLegend> legends;
  std::vector<PictureElementColour> elementColours;  // by element number; FIG numbers them from 32

  double FrameMinX() const { return extentMinX - 50; }
  double FrameMaxX() const { return extentMaxX + 50; }
  double FrameMinY() const { return extentMinY - 50; }
  double FrameMaxY() const { return extentMaxY + 50; }
  void WidenExtent(double x, double y, double r);

  // One definition per distinct colour of a family ("C", "I"): the number that names it.
  int FaceColourNumber(const std::string& family, const Colour& colour);
  std::map<std::pair<std::string, std::array<int, 3>>, int> faceColourNumbers;
  int bondColourCount = 1;
  int surfaceCount = 0;  // numbers the "F" colour pairs
};

// Defines "/<prefix>N<suffix> {r g b} def".
std::string ColourDefinition(const std::string& prefix, int number, const std::string& suffix, const Colour& colour);

// Between the light and a normal, in degrees.
double AngleDegrees(const Vector3& a, const Vector3& b);
inline constexpr Vector3 kSphereLight{-0.5, -0.5, -0.8};
inline constexpr Vector3 kFaceLight{-0.5, 0.5, 0.5};
inline constexpr Vector3 kViewing{0, 0, -1};

}  // namespace osprey
