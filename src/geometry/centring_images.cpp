#include "geometry/centring_images.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/crystal.h"

namespace osprey::inline GeometryTools {
namespace {

constexpr double kSamePlace = 1e-9;  // fractional: sign variants of one translation that coincide

// A face-centring translation, such as (1/2, 1/2, 0), is tried with every sign pattern.
bool IsFaceCentring(const Vector3& t) { return t.x * t.y * t.z <= 1e-4 && t.x + t.y + t.z == 1.0; }

double FoldIntoCell(double x) {
  x = std::fmod(x, 1.0);
  if (x < 0) x += 1;
  return x >= 1 ? 0 : x;
}

double PeriodicGap(double a, double b) {
  const double gap = std::abs(a - b);
  return std::min(gap, 1 - gap);
}

bool IsNear(const Vector3& a, const Vector3& b, double limit) {
  return PeriodicGap(a.x, b.x) < limit && PeriodicGap(a.y, b.y) < limit && PeriodicGap(a.z, b.z) < limit;
}

// The distinct places of a position under a translation: (+, +, +) first, then the sign variants of a face centring
// in the order (-, +, +), (+, -, +), (+, +, -), (-, -, +), (-, +, -), (+, -, -), (-, -, -).
std::vector<Vector3> PlacesOf(const Vector3& p, const Vector3& t) {
  static constexpr int kSigns[8][3] = {{1, 1, 1},   {-1, 1, 1},  {1, -1, 1},  {1, 1, -1},
                                       {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
  std::vector<Vector3> places;
  for (const auto& s : kSigns) {
    const Vector3 place{FoldIntoCell(s[0] * t.x + p.x), FoldIntoCell(s[1] * t.y + p.y), FoldIntoCell(s[2] * t.z + p.z)};
    if (std::ranges::none_of(places, [&](const Vector3& q) { return IsNear(q, place, kSamePlace); }))
      places.push_back(place);
    if (!IsFaceCentring(t)) break;
  }
  return places;
}

AtomRecord ImageOf(const AtomRecord& source, const Vector3& place, int frame, int number) {
  AtomRecord image{source.element};
  image.SetPosition(frame, place);
  image.number = number;
  image.parentNumber = source.parentNumber.value_or(source.number);
  image.drawStyle = source.drawStyle;
  image.label = source.label;
  if (source.Values(AtomValue::Charge1).Covers(0)) image.SetCharge(frame, source.GetCharge(0));
  image.AddFrameFlags(source.GetFrameFlags(frame), frame);
  return image;
}

using PlaceTaken = std::function<bool(const Vector3&)>;

bool AddImagesOfTemplate(std::vector<AtomRecord>& atoms, std::size_t templateIndex, const CellRecord& cell,
                         const PlaceTaken& taken, const TranslationTest& test, bool drawOccupancy) {
  if (templateIndex >= atoms.size() || !atoms[templateIndex].HasPosition(test.frame)) return true;
  CellRecord applied = cell;
  ApplySpaceGroupSetting(applied, cell.setting);
  const AtomRecord source = atoms[templateIndex];
  for (const Vector3& translation : CentringTranslations(applied.setting)) {
    for (const Vector3& place : PlacesOf(source.GetPosition(test.frame), translation)) {
      if (taken(place)) return false;
      AtomRecord image = ImageOf(source, place, test.frame, static_cast<int>(atoms.size()) + 1);
      if (drawOccupancy && test.occupancy < 1) {
        const double r = test.draw ? static_cast<double>((*test.draw)()) / std::minstd_rand::max() : 1.0;
        if (test.occupancy <= r) image.parentNumber = kVacantImageParent;
      }
      atoms.push_back(std::move(image));
    }
  }
  return true;
}

}  // namespace

double CentringPlaceLimit(const CellRecord& cell) { return 0.5 / cell.LongestLength(); }

bool TestTranslations(std::vector<AtomRecord>& atoms, std::size_t templateIndex, const CellRecord& cell,
                      std::size_t stop, const TranslationTest& test) {
  const double limit = CentringPlaceLimit(cell);
  const auto taken = [&](const Vector3& place) {
    const std::size_t end = std::min(stop, atoms.size());
    for (std::size_t i = 0; i < end; ++i)
      if (atoms[i].HasPosition(test.frame) && IsNear(atoms[i].GetPosition(test.frame), place, limit)) return true;
    return false;
  };
  return AddImagesOfTemplate(atoms, templateIndex, cell, taken, test, false);
}

bool TestTranslationsInList(std::vector<AtomRecord>& atoms, std::size_t templateIndex, const CellRecord& cell,
                            const std::vector<AtomRecord>& reference, std::size_t referenceCount,
                            const TranslationTest& test) {
  const double limit = CentringPlaceLimit(cell);
  const auto taken = [&](const Vector3& place) {
    const std::size_t end = std::min(referenceCount, reference.size());
    for (std::size_t i = 0; i < end; ++i)
      if (reference[i].HasPosition(test.frame) && IsNear(reference[i].GetPosition(test.frame), place, limit))
        return true;
    return false;
  };
  return AddImagesOfTemplate(atoms, templateIndex, cell, taken, test, true);
}

}  // namespace osprey::inline GeometryTools
