// Polyhedra, planes, isosurfaces and slices.
#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "picture/builders.h"

namespace osprey {
namespace {

constexpr int kFaceCuts = 10;           // a face becomes 10 x 10 pieces
constexpr double kSliceLightAngle = 120;  // slices are unlit
constexpr double kContourWidth = 2;
constexpr double kContourLift = 1e-3;  // in front of the slice they lie on
constexpr int kVisibleAlpha = 102;     // the view's alpha test keeps what is above 0.4

// Front and back of a face shade alike.
double FoldedFaceLight(const Vector3& normal) {
  const double angle = AngleDegrees(kFaceLight, normal);
  return angle > 90 ? 180 - angle : angle;
}

void AddOutline(const BuildStep& step, const std::vector<Segment>& outline, const Colour& colour,
                PrimitiveGroup& group) {
  for (const Segment& edge : outline) {
    group.items.push_back(MakeLine(
        {step.projector.Project(edge.from), step.projector.Project(edge.to), kContourWidth, colour},
        PrimitiveKind::WideDoubleLine));
  }
}

// Three-corner pieces into `triangles`, four-corner ones into `quads`.
void AddFace(const BuildStep& step, const Face& face, PrimitiveGroup& triangles, PrimitiveGroup& quads) {
  if (face.corners.size() < 3) return;
  if (!face.filled) {
    AddOutline(step, face.outline, face.outlineColour, triangles);
    return;
  }
  const int number = step.picture.FaceColourNumber("C", face.colour);
  const Vector3 normal = step.projector.Turn(face.normal);
  std::vector<Vector3> corners;
  for (const Vector3& corner : face.corners) corners.push_back(step.projector.Project(corner));
  if (corners.size() == 4) {
    const QuadShape model{{}, {normal.x, normal.y, -std::abs(normal.z)}, FoldedFaceLight(normal), 0, face.colour};
    AddQuadPieces({corners[0], corners[1], corners[2], corners[3]}, model, PrimitiveKind::FaceQuad, number,
                  quads.items);
    return;
  }
  const TriangleShape model{{}, normal, FoldedFaceLight(normal), 0, face.colour};
  for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
    AddTrianglePieces({corners[0], corners[k], corners[k + 1]}, model, PrimitiveKind::FaceTriangle, number,
                      triangles.items);
  }
}

bool Clipped(const std::vector<ClipPlane>& planes, const std::array<Vector3, 3>& corners) {
  return std::ranges::any_of(planes, [&](const ClipPlane& plane) {
    return std::ranges::all_of(corners,
                               [&](const Vector3& corner) { return plane.normal.Dot(corner) + plane.distance < 0; });
  });
}

// Cut from both ends of the polygon into quadrilaterals; the last of an odd count is a triangle with C = D.
std::vector<std::array<int, 4>> SliceQuadrilaterals(int count) {
  std::vector<std::array<int, 4>> quads;
  for (int m = 1; count >= 2 * m + 1; ++m) {
    quads.push_back({(count + 1 - m) % count, m, count - m, m + 1});  // A, B, C, D
  }
  return quads;
}

struct SlicePoint {
  Vector3 at;    // turned with the view, not yet in perspective
  double s = 0;  // in pixels
  double t = 0;
};

SlicePoint Mix(const SlicePoint& a, const SlicePoint& b, double f) {
  return {a.at.Lerp(b.at, f), a.s + (b.s - a.s) * f, a.t + (b.t - a.t) * f};
}

// The pixels that the longer of two opposite edges crosses. Adding the two steps instead would count none along an
// edge that runs across the image's diagonal, and the slice would be left out.
int Cells(const SlicePoint& a, const SlicePoint& b, const SlicePoint& c, const SlicePoint& d) {
  const auto span = [](const SlicePoint& p, const SlicePoint& q) {
    return static_cast<int>(std::ceil(std::max(std::abs(q.s - p.s), std::abs(q.t - p.t))));
  };
  return std::max(span(a, b), span(c, d));
}

// Cells of about a pixel on a bilinear grid from the edge AB to the edge CD, so that neighbours share their corners.
// The grid is laid in the turned slice and each corner then put in perspective: a slice that runs in depth would
// otherwise bend away from the atoms it passes through.
void AddSliceCells(const BuildStep& step, const SliceImage& slice, const std::array<SlicePoint, 4>& q,
                   PrimitiveGroup& group) {
  const auto& [a, b, c, d] = q;
  const int rows = Cells(a, b, c, d);
  const int columns = Cells(a, c, b, d);
  const int last = slice.sampleCount - 1;
  const auto at = [&](int i, int j) {
    return Mix(Mix(a, b, static_cast<double>(i) / rows), Mix(c, d, static_cast<double>(i) / rows),
               static_cast<double>(j) / columns);
  };
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const SlicePoint from = at(i, j);
      // A texture coordinate of 1 names the pixel one past the image.
      const int column = std::clamp(static_cast<int>(from.s), 0, last);
      const int row = std::clamp(static_cast<int>(from.t), 0, last);
      const Rgba& pixel = slice.pixels[static_cast<std::size_t>(row) * slice.sampleCount + column];
      if (pixel[3] <= kVisibleAlpha || pixel[0] + pixel[1] + pixel[2] == 0) continue;
      const std::array turned{from.at, at(i + 1, j).at, at(i + 1, j + 1).at, at(i, j + 1).at};
      QuadShape shape;
      for (int n = 0; n < 4; ++n) shape.corners[n] = step.projector.Scale(turned[n]);
      step.picture.perspectiveFactor =
          step.projector.Factor((turned[0].z + turned[1].z + turned[2].z + turned[3].z) / 4);
      shape.lightAngle = kSliceLightAngle;
      shape.colour = Colour::FromBytes(pixel[0], pixel[1], pixel[2]);
      group.items.push_back(MakeQuad(std::move(shape), PrimitiveKind::SliceCell, 1));
    }
  }
}

}  // namespace

void AddTrianglePieces(const std::array<Vector3, 3>& corners, const TriangleShape& model, PrimitiveKind kind,
                       int colourIndex, std::vector<Primitive>& into) {
  const auto lattice = [&](int j, int k) {
    const Vector3 a = corners[0].Lerp(corners[2], static_cast<double>(j) / kFaceCuts);
    const Vector3 b = corners[1].Lerp(corners[2], static_cast<double>(j) / kFaceCuts);
    return j == kFaceCuts ? corners[2] : a.Lerp(b, static_cast<double>(k) / (kFaceCuts - j));
  };
  const auto add = [&](const Vector3& p, const Vector3& q, const Vector3& r) {
    TriangleShape piece = model;
    piece.corners = {p, q, r};
    into.push_back(MakeTriangle(std::move(piece), kind, colourIndex));
  };
  for (int j = 0; j < kFaceCuts; ++j) {
    for (int k = 0; k < kFaceCuts - j; ++k) {
      add(lattice(j, k), lattice(j + 1, k), lattice(j, k + 1));
      if (k >= 1) add(lattice(j, k), lattice(j + 1, k), lattice(j + 1, k - 1));
    }
  }
}

void AddQuadPieces(const std::array<Vector3, 4>& corners, const QuadShape& model, PrimitiveKind kind, int colourIndex,
                   std::vector<Primitive>& into) {
  const auto grid = [&](int r, int m) {
    const Vector3 e = corners[0].Lerp(corners[1], static_cast<double>(r) / kFaceCuts);
    const Vector3 f = corners[3].Lerp(corners[2], static_cast<double>(r) / kFaceCuts);
    return e.Lerp(f, static_cast<double>(m) / kFaceCuts);
  };
  for (int r = 0; r < kFaceCuts; ++r) {
    for (int m = 0; m < kFaceCuts; ++m) {
      QuadShape piece = model;
      piece.corners = {grid(r, m), grid(r + 1, m), grid(r + 1, m + 1), grid(r, m + 1)};
      into.push_back(MakeQuad(std::move(piece), kind, colourIndex));
    }
  }
}

// Three-corner faces are gathered, and met by the atoms, before four-corner ones.
void AddFaces(const BuildStep& step) {
  PrimitiveGroup triangles{.kind = PrimitiveGroup::Kind::Faces};
  PrimitiveGroup quads{.kind = PrimitiveGroup::Kind::Faces};
  for (const Face& face : step.record.faces) AddFace(step, face, triangles, quads);
  for (const Face& plane : step.record.planes) AddFace(step, plane, triangles, quads);
  if (!step.record.faces.empty() || !step.record.planes.empty()) step.picture.perspectiveFactor = 1;
  step.picture.groups.push_back(std::move(triangles));
  step.picture.groups.push_back(std::move(quads));
}

void AddSurfaces(const BuildStep& step) {
  VectorPicture& picture = step.picture;
  for (const Surface& surface : step.record.surfaces) {
    if (!surface.mesh) continue;
    const int number = ++picture.surfaceCount;
    picture.perspectiveFactor = 1;
    picture.colourDefinitions.push_back(ColourDefinition("F", number, "c1", surface.positiveColour));
    picture.colourDefinitions.push_back(ColourDefinition("F", number, "c2", surface.negativeColour));
    PrimitiveGroup group{.kind = PrimitiveGroup::Kind::Surface};
    const auto& vertices = surface.mesh->vertices;
    for (const SurfaceImage& image : surface.images) {
      if (!image.triangles) continue;
      const auto add = [&](const std::vector<MeshTriangle>& triangles, PrimitiveKind kind) {
        for (const MeshTriangle& triangle : triangles) {
          for (const auto corner : triangle) {
            if (corner >= vertices.size()) throw Error{"An isosurface names a corner that it lacks."};
          }
          const std::array<Vector3, 3> model{vertices[triangle[0]] + image.translation,
                                             vertices[triangle[1]] + image.translation,
                                             vertices[triangle[2]] + image.translation};
          if (Clipped(step.record.clipPlanes, model)) continue;
          TriangleShape shape{{step.projector.Project(model[0]), step.projector.Project(model[1]),
                               step.projector.Project(model[2])}};
          const auto& c = shape.corners;
          const Vector3 normal = (c[0] - c[1]).Cross(c[0] - c[2]);
          shape.normal = normal.SquaredLength() > 0 ? normal.Normalized() : normal;
          shape.lightAngle = AngleDegrees(kSphereLight, shape.normal);
          group.items.push_back(MakeTriangle(std::move(shape), kind, number));
        }
      };
      add(image.triangles->positive, PrimitiveKind::IsoTriangle);
      add(image.triangles->negative, PrimitiveKind::NegativeIsoTriangle);
    }
    picture.groups.push_back(std::move(group));
  }
}

void AddSlices(const BuildStep& step) {
  for (const auto& slice : step.record.slices) {
    if (!slice) continue;
    PrimitiveGroup group{.kind = PrimitiveGroup::Kind::Surface};
    const int count = static_cast<int>(slice->polygon.size());
    const bool hasImage = slice->sampleCount > 0 &&
                          slice->pixels.size() >= static_cast<std::size_t>(slice->sampleCount) * slice->sampleCount;
    for (const auto& corners : hasImage ? SliceQuadrilaterals(count) : std::vector<std::array<int, 4>>{}) {
      std::array<SlicePoint, 4> q;
      for (int n = 0; n < 4; ++n) {
        const SliceCorner& corner = slice->polygon[corners[n]];
        q[n] = {step.projector.Rotate(corner.position), corner.s * slice->sampleCount, corner.t * slice->sampleCount};
      }
      AddSliceCells(step, *slice, q, group);
    }
    for (const ContourLine& line : slice->contours) {
      LineShape shape{step.projector.Project(line.segment.from), step.projector.Project(line.segment.to),
                      kContourWidth, Colour::FromBytes(line.colour[0], line.colour[1], line.colour[2])};
      shape.from.z += kContourLift, shape.to.z += kContourLift;
      group.items.push_back(MakeLine(std::move(shape), PrimitiveKind::WideDoubleLine));
    }
    step.picture.groups.push_back(std::move(group));
  }
}

void AddSliceColourBar(VectorPicture& picture, const ColourTable& table, const std::string& lowText,
                       const std::string& highText) {
  PrimitiveGroup group;
  const double width = 0.05 / picture.radiusDivisor * picture.perspectiveFactor * 110;
  for (int i = 0; i < 256; ++i) {
    const Rgba& entry = table[(255 * i) >> 8];
    const double y = 2 + i / 100.0;
    group.items.push_back(MakeLine({{10.0, y, -0.01}, {10.2, y, -0.01}, width,
                                    Colour{entry[0] / 256.0, entry[1] / 256.0, entry[2] / 256.0}},
                                   PrimitiveKind::BorderedLine));
  }
  group.items.push_back(MakeLabel({10.25, 2.0, 1.8, lowText, Colour{1, 1, 1}}, 900));
  group.items.push_back(MakeLabel({10.25, 4.56, 1.8, highText, Colour{1, 1, 1}}, 900));
  picture.groups.push_back(std::move(group));
}

}  // namespace osprey
