#include "picture/primitives.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/constants.h"
#include "base/text.h"
#include "preferences/preference_set.h"

namespace osprey {

Box BoxOf(std::span<const Vector3> corners) {
  Box box{corners[0], corners[0]};
  for (const Vector3& corner : corners) {
    for (int axis = 0; axis < 3; ++axis) {
      box.min[axis] = std::min(box.min[axis], corner[axis]);
      box.max[axis] = std::max(box.max[axis], corner[axis]);
    }
  }
  return box;
}

PrintOptions PrintOptionsOf(const PreferenceSet& set) {
  return {.perspective = set.p_perspective,
          .shadedBalls = set.p_shadedb,
          .reducedRadii = set.p_reducer,
          .fillIso = set.p_iso,
          .quality = QualityOfChoice(static_cast<int>(set.print_quality)),
          .segmentCount = set.print_segnum,
          .iterations = set.print_iter};
}

PictureQuality QualityOfChoice(int choice) {
  constexpr std::array kChoices{PictureQuality::BwEps, PictureQuality::LowEps, PictureQuality::HighEps,
                                PictureQuality::Fig};
  return kChoices.at(std::clamp(choice, 0, 3));
}

Primitive MakeQuad(QuadShape shape, PrimitiveKind kind, int colourIndex) {
  const Box box = BoxOf(shape.corners);
  return {kind, colourIndex, box.min.z, box, std::move(shape)};
}

Primitive MakeTriangle(TriangleShape shape, PrimitiveKind kind, int colourIndex) {
  const Box box = BoxOf(shape.corners);
  const auto& c = shape.corners;
  return {kind, colourIndex, (c[0].z + c[1].z + c[2].z) / 3, box, std::move(shape)};
}

Primitive MakeLabel(LabelShape shape, double depth) {
  const Vector3 at{shape.x, shape.y, depth};
  return {PrimitiveKind::Label, 0, depth, {at, at}, std::move(shape)};
}

void VectorPicture::WidenExtent(double x, double y, double r) {
  if (!hasExtent) {
    extentMinX = x - r, extentMaxX = x + r, extentMinY = y - r, extentMaxY = y + r;
    hasExtent = true;
    return;
  }
  extentMinX = std::min(extentMinX, x - r);
  extentMaxX = std::max(extentMaxX, x + r);
  extentMinY = std::min(extentMinY, y - r);
  extentMaxY = std::max(extentMaxY, y + r);
}

int VectorPicture::FaceColourNumber(const std::string& family, const Colour& colour) {
  // Keyed by the colour as it is written, so that two faces that print alike share one name.
  const auto hundredths = [](double c) { return static_cast<int>(std::lround(100 * c)); };
  const std::array<int, 3> key{hundredths(colour.red), hundredths(colour.green), hundredths(colour.blue)};
  const auto [place, added] =
      faceColourNumbers.try_emplace({family, key}, static_cast<int>(faceColourNumbers.size()) + 1);
  if (added) colourDefinitions.push_back(ColourDefinition(family, place->second, "c", colour));
  return place->second;
}

std::string ColourDefinition(const std::string& prefix, int number, const std::string& suffix, const Colour& colour) {
  return Sprintf("/%s%d%s {%.2f %.2f %.2f} def\n", prefix, number, suffix, colour.red, colour.green, colour.blue);
}

double AngleDegrees(const Vector3& a, const Vector3& b) {
  const double lengths = a.Length() * b.Length();
  if (lengths == 0) return 90;
  return std::acos(std::clamp(a.Dot(b) / lengths, -1.0, 1.0)) * 180 / kPi;
}


Primitive MakeLine(LineShape shape, PrimitiveKind kind) {
  const std::array ends{shape.from, shape.to};
  const Box box = BoxOf(ends);
  return {kind, 0, (shape.from.z + shape.to.z) / 2, box, std::move(shape)};
}
}  // namespace osprey
