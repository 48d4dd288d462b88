#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "render/gl.h"
#include "render/painters.h"
#include "render/text_batch.h"

namespace osprey {
namespace {

// Without "HighRes", shapes have no more facets than one of this radius in pixels.
constexpr double kCoarseBall = 9;
constexpr double kCoarseRod = 3;
constexpr double kWireframeDetail = 14;

void Vertex(const Vector3& v) { glVertex3d(v.x, v.y, v.z); }
void SetColour(const Colour& colour, double alpha = 1) { glColor4d(colour.red, colour.green, colour.blue, alpha); }

Matrix4 ModelViewOf(const RecordScene& record, const Camera& camera) {
  return camera.ModelView() * Matrix4::Affine(record.placement.rotation, record.placement.Apply({}));
}

Vector3 CentreOf(const Ball& ball) { return ball.centre; }
Vector3 CentreOf(const Body& body) { return body.centre; }
Vector3 CentreOf(const Arrow& arrow) { return arrow.shaft.to; }
Vector3 CentreOf(const Face& face) { return (face.corners[0] + face.corners[1] + face.corners[2]) / 3; }

class RecordPainter {
 public:
  RecordPainter(const RecordScene& record, const Camera& camera, Pass pass, double pixelScale)
      : record_{record}, camera_{camera}, pass_{pass}, pixelScale_{pixelScale} {}

  void Paint() const {
    const SavedGlState saved;
    LoadMatrices(camera_.Projection(), ModelViewOf(record_, camera_));
    SetEnabled(GL_BLEND, pass_ == Pass::Transparent);
    glDepthMask(pass_ == Pass::Opaque);

    glPolygonMode(GL_FRONT_AND_BACK, record_.wireframe ? GL_LINE : GL_FILL);
    PaintBalls();
    PaintBodies(record_.bodies);
    PaintRodsAndArrows();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (pass_ == Pass::Opaque) PaintDotsAndAxes();
    PaintFaces(record_.planes, false);

    SetSurfaceClipPlanes();
    if (pass_ == Pass::Opaque) {
      PaintSlices();
      PaintContours();
    }
    PaintFaces(record_.faces, true);
    PaintBodies(record_.lobes);
    for (const Surface& surface : record_.surfaces) {
      if (IsInPass(surface.alpha)) PaintSurface(surface, PixelsPerAngstrom(surface.mesh->box.origin));
    }
  }

 private:
  bool IsInPass(double alpha) const { return (alpha >= 1) == (pass_ == Pass::Opaque); }
  Vector3 ToEye(const Vector3& position) const { return camera_.ToEye(record_.placement.Apply(position)); }

  Vector3 TowardsViewer(const Vector3& position) const {
    return (camera_.perspective ? -ToEye(position) : Vector3{0, 0, 1}) * camera_.rotation * record_.placement.rotation;
  }

  double PixelsPerAngstrom(const Vector3& position) const {
    return camera_.scale * camera_.PixelsPerUnit(ToEye(position).z) * pixelScale_;
  }

  double DetailOf(const Vector3& position, double radius, double coarse) const {
    double pixels = radius * PixelsPerAngstrom(position);
    if (record_.wireframe) pixels = std::min(pixels, kWireframeDetail);
    return record_.fine ? pixels : std::min(pixels, coarse);
  }

  // Those of this pass; transparent ones from back to front.
  template <class Item>
  std::vector<const Item*> InOrder(const std::vector<Item>& items) const {
    std::vector<const Item*> chosen;
    for (const Item& item : items) {
      if (IsInPass(item.alpha)) chosen.push_back(&item);
    }
    if (pass_ == Pass::Transparent) {
      std::ranges::stable_sort(chosen, {}, [this](const Item* item) { return ToEye(CentreOf(*item)).z; });
    }
    return chosen;
  }

  void PaintBalls() const {
    ShapeBatch batch;
    // Facets that can be seen must turn with the structure.
    const bool asDomes = record_.fine && !record_.wireframe;
    for (const Ball* ball : InOrder(record_.balls)) {
      const Shape& shape =
          ShapeFor(asDomes ? ShapeKind::Dome : ShapeKind::Sphere, DetailOf(ball->centre, ball->radius, kCoarseBall));
      const Matrix3 axes = asDomes ? AxesAlong(TowardsViewer(ball->centre)) : Matrix3::Identity();
      batch.Add(shape, ball->centre, axes * ball->radius, ball->colour, ball->alpha);
    }
  }

  void AddBody(const Body& body, ShapeBatch& batch) const {
    const Matrix3& axes = body.axes;
    const double longest = std::max({axes[0].Length(), axes[1].Length(), axes[2].Length()});
    const double detail = DetailOf(body.centre, longest, kCoarseBall);
    const Matrix3 aboutX{axes[1], axes[2], axes[0]};
    const Matrix3 aboutY{axes[2], axes[0], axes[1]};
    if (body.shape == BodyShape::OpenEllipsoid) {
      batch.Add(ShapeFor(ShapeKind::Bowl, detail), body.centre, aboutY, body.colour, body.alpha);
      return;
    }
    batch.Add(ShapeFor(ShapeKind::Sphere, detail), body.centre, axes, body.colour, body.alpha);
    if (body.shape != BodyShape::BandedEllipsoid) return;
    for (const Matrix3& turned : {axes, aboutX, aboutY})
      batch.Add(ShapeFor(ShapeKind::Band, detail), body.centre, turned, {});
  }

  static void PaintWireCube(const Body& cube) {
    SetColour(cube.colour);
    glBegin(GL_LINES);
    for (int axis = 0; axis < 3; ++axis) {
      for (const auto& [u, v] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) {
        const Vector3 middle = cube.centre + cube.axes[(axis + 1) % 3] * u + cube.axes[(axis + 2) % 3] * v;
        Vertex(middle - cube.axes[axis]);
        Vertex(middle + cube.axes[axis]);
      }
    }
    glEnd();
  }

  void PaintBodies(const std::vector<Body>& bodies) const {
    const SavedGlState saved;
    const std::vector<const Body*> chosen = InOrder(bodies);
    SetEnabled(GL_CULL_FACE, pass_ == Pass::Transparent);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    {
      ShapeBatch batch;
      for (const Body* body : chosen) {
        if (body->shape != BodyShape::WireCube) AddBody(*body, batch);
      }
    }
    glDisable(GL_LIGHTING);
    for (const Body* body : chosen) {
      if (body->shape == BodyShape::WireCube) PaintWireCube(*body);
    }
  }

  void PaintRodsAndArrows() const {
    ShapeBatch batch;
    for (const Arrow* arrow : InOrder(record_.arrows)) {
      const auto& [from, to] = arrow->shaft;
      batch.AddArrow(from, to - from, arrow->radius, DetailOf(from, arrow->radius, kCoarseRod), arrow->colour,
                     arrow->alpha);
    }
    if (pass_ != Pass::Opaque) return;
    for (const Rod& rod : record_.rods) {
      const auto& [from, to] = rod.axis;
      // A rod narrower than a pixel would fall apart into dots.
      const double radius = std::max(rod.radius, 0.6 / PixelsPerAngstrom(from.Lerp(to, 0.5)));
      const Shape& shape =
          ShapeFor(rod.capped ? ShapeKind::Cylinder : ShapeKind::Tube, DetailOf(from, radius, kCoarseRod));
      batch.Add(shape, from, Matrix3::Diagonal({radius, radius, rod.axis.Length()}) * AxesAlong(to - from), rod.colour);
    }
  }

  void PaintDotsAndAxes() const {
    if (record_.originAxes) PaintAxes(*record_.originAxes, {}, PixelsPerAngstrom({}));
    const SavedGlState saved;
    glDisable(GL_LIGHTING);
    glBegin(GL_POINTS);
    for (const Ball& dot : record_.dots) {
      SetColour(dot.colour);
      Vertex(dot.centre);
    }
    glEnd();
  }

  void PaintFaces(const std::vector<Face>& faces, bool lit) const {
    const SavedGlState saved;
    glDisable(GL_CULL_FACE);
    SetEnabled(GL_LIGHTING, lit);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    for (const Face* face : InOrder(faces)) {
      if (!face->filled) continue;
      const Vector3 normal = face->normal * (face->normal.Dot(TowardsViewer(face->corners[0])) < 0 ? -1 : 1);
      SetColour(face->colour, face->alpha);
      glNormal3d(normal.x, normal.y, normal.z);
      glBegin(GL_TRIANGLE_FAN);
      std::ranges::for_each(face->corners, Vertex);
      glEnd();
    }
    if (pass_ != Pass::Opaque) return;
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    for (const Face& face : faces) {
      SetColour(face.outlineColour);
      for (const Segment& edge : face.outline) {
        Vertex(edge.from);
        Vertex(edge.to);
      }
    }
    glEnd();
  }

  void SetSurfaceClipPlanes() const {
    GLint available = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &available);
    for (int n = 0; n < available && n < std::ssize(record_.clipPlanes); ++n) {
      const auto& [normal, distance] = record_.clipPlanes[n];
      glClipPlane(GL_CLIP_PLANE0 + n, std::array{normal.x, normal.y, normal.z, distance}.data());
      glEnable(GL_CLIP_PLANE0 + n);
    }
  }

  void PaintSlices() const {
    const SavedGlState saved;
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.4F);
    SetColour({1, 1, 1});
    for (const auto& slice : record_.slices) {
      if (slice->pixels.empty()) continue;
      const Texture texture{slice->sampleCount, GL_RGBA, slice->pixels.data()};
      glBegin(GL_TRIANGLE_FAN);
      for (const SliceCorner& corner : slice->polygon) {
        glTexCoord2d(corner.s, corner.t);
        Vertex(corner.position);
      }
      glEnd();
    }
  }

  void PaintContours() const {
    const SavedGlState saved;
    glDisable(GL_LIGHTING);
    glLineWidth(static_cast<float>(1.5 * pixelScale_));
    glBegin(GL_LINES);
    for (const auto& slice : record_.slices) {
      for (const ContourLine& line : slice->contours) {
        glColor4ubv(line.colour.data());
        Vertex(line.segment.from);
        Vertex(line.segment.to);
      }
    }
    glEnd();
  }

  const RecordScene& record_;
  const Camera& camera_;
  Pass pass_;
  double pixelScale_;
};

}  // namespace

void PaintRecord(const RecordScene& record, const Camera& camera, Pass pass, double pixelScale) {
  RecordPainter{record, camera, pass, pixelScale}.Paint();
}

void PaintLabels(const RecordScene& record, const Camera& camera, const Colour& colour, double pixelScale) {
  const Matrix4 toDevice = camera.Projection() * ModelViewOf(record, camera);
  TextBatch batch{camera.size, colour, pixelScale};
  // Labels that begin within the same few pixels lie glyph over glyph, and none of them can be read but the nearest;
  // in a crowded view they were nearly all of the drawing (a million labels on a view of half a million pixels).
  // Only the nearest label that begins in each such square of the view is drawn; labels on top are always drawn.
  constexpr int kSquare = 4;  // pixels of the view
  const int columns = std::max(camera.size.width, 1) / kSquare + 1, rows = std::max(camera.size.height, 1) / kSquare + 1;
  struct Placed {
    Pixel start;
    double depth;
    std::size_t square;
  };
  const auto place = [&](const Label& label) -> std::optional<Placed> {
    const Vector3 device = toDevice.TransformPoint(label.position);
    if (!(std::max({std::abs(device.x), std::abs(device.y), std::abs(device.z)}) <= 1)) return std::nullopt;
    const Pixel start = camera.Project(record.placement.Apply(label.position));
    const int column = std::clamp(static_cast<int>(std::floor(start.x / kSquare)), 0, columns - 1);
    const int row = std::clamp(static_cast<int>(std::floor(start.y / kSquare)), 0, rows - 1);
    return Placed{start, label.onTop ? -0.9999 : device.z, static_cast<std::size_t>(row) * columns + column};
  };
  std::vector<std::size_t> nearest(static_cast<std::size_t>(columns) * rows, std::numeric_limits<std::size_t>::max());
  std::vector<double> nearestDepth(nearest.size(), std::numeric_limits<double>::infinity());
  for (std::size_t n = 0; n < record.labels.size(); ++n) {
    if (record.labels[n].onTop) continue;
    const std::optional<Placed> placed = place(record.labels[n]);
    if (placed && placed->depth < nearestDepth[placed->square]) {
      nearestDepth[placed->square] = placed->depth;
      nearest[placed->square] = n;
    }
  }
  for (std::size_t n = 0; n < record.labels.size(); ++n) {
    const Label& label = record.labels[n];
    const std::optional<Placed> placed = place(label);
    if (!placed || (!label.onTop && nearest[placed->square] != n)) continue;
    batch.Add(label.text, placed->start, colour, placed->depth);
  }
  const auto add = [&](const Label& label) {
    if (const std::optional<Placed> placed = place(label)) batch.Add(label.text, placed->start, colour, placed->depth);
  };
  for (int axis = 0; record.originAxes && axis < 3; ++axis) {
    add({record.originAxes->arms[axis] * 1.03, record.originAxes->letters.substr(axis, 1), true});
  }
}

void PaintAxes(const Axes& axes, const Vector3& origin, double pixelsPerUnit) {
  const SavedGlState saved;
  if (axes.asLines) {
    glDisable(GL_LIGHTING);
    SetColour(axes.colour);
    glBegin(GL_LINES);
    for (const Vector3& arm : axes.arms.rows) {
      Vertex(origin);
      Vertex(origin + arm);
    }
    glEnd();
    return;
  }
  ShapeBatch batch;
  for (const Vector3& arm : axes.arms.rows) {
    batch.AddArrow(origin, arm / (1 + Arrow::kHeadLength), axes.radius, axes.radius * pixelsPerUnit, axes.colour);
  }
}

}  // namespace osprey
