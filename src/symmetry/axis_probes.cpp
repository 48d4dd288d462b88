#include "symmetry/axis_probes.h"

#include <algorithm>
#include <bit>
#include <span>

#include "symmetry/element_catalogue.h"

namespace osprey {
namespace {

constexpr int kA = 0, kB = 1, kC = 2;
constexpr Vector3 kCellCentre{0.5, 0.5, 0.5};

struct AxisPlace {
  unsigned codes;  // any one of these bits names it
  int axis;
  Vector3 point;
  double screw = 0;
};

constexpr AxisPlace kScrewsAlongC[] = {{1, kC, {0.5, 0.5, 0}, 0.25},         {2, kC, {0.5, 0.5, 0}, 0.5},
                                       {4, kC, {0.5, 0.5, 0}, 0.75},         {8, kC, {0.25, 0.25, 0}, 0.25},
                                       {16 | 128, kC, {0.25, 0.25, 0}, 0.5}, {32 | 64, kC, {0.25, 0.25, 0}, 0.75},
                                       {256, kC, {0.5, 0, 0}, 0.5},          {512, kC, {0, 0.5, 0}, 0.5}};
constexpr AxisPlace kFourfoldByCode[] = {{1, kC, kCellCentre}, {2, kB, kCellCentre}, {4, kA, kCellCentre}, {8, kC, {}}};
constexpr AxisPlace kEdgeAxes[] = {{1, kC, {0.5, 0, 0}}, {2, kC, {0, 0.5, 0}}, {4, kB, {0, 0, 0.5}},
                                   {8, kA, {0, 0, 0.5}}, {16, kC, {}},         {32, kB, {}},
                                   {64, kA, {}}};
constexpr AxisPlace kFurtherTwofold[] = {{128, kB, {0.5, 0, 0}}, {256, kA, {0, 0.5, 0}}};
constexpr AxisPlace kFurtherScrews41[] = {{128, kC, {0.25, 0, 0}}, {256, kC, {0.25, 0.5, 0}}};
// A 4_2 axis holds in both senses or in neither, so the codes of the two senses share a row.
constexpr AxisPlace kScrews42[] = {{1 | 2, kC, {0.5, 0.5, 0}},
                                   {4 | 32, kC, {0, 0.5, 0}},
                                   {8 | 64, kC, {0, 0.25, 0}},
                                   {16 | 128, kC, {0, 0.75, 0}},
                                   {256 | 512, kC, {0.5, 0, 0}}};
constexpr AxisPlace kRotoinversions[] = {
    {1, kC, kCellCentre}, {2, kB, kCellCentre}, {4, kA, kCellCentre}, {8, kC, {0, 0, 0.5}}, {64, kC, {0.5, 0, 0.5}}};

bool HoldsAbout(const SymmetryTest& test, const Matrix3& rotation, const Vector3& point, const Vector3& shift = {}) {
  return test.Holds(rotation, point - rotation * point + shift);
}

// `turn` gives the rotation about a cell axis; `screw` is added to the place's own.
bool Probe(const SymmetryTest& test, unsigned code, std::span<const AxisPlace> places, Matrix3 (*turn)(int),
           double screw = 0) {
  return std::has_single_bit(code) && std::ranges::any_of(places, [&](const AxisPlace& place) {
           const Vector3 shift = Matrix3::Identity()[place.axis] * (place.screw + screw);
           return (place.codes & code) != 0 && HoldsAbout(test, turn(place.axis), place.point, shift);
         });
}

Matrix3 QuarterTurnBack(int axis) { return QuarterTurn(axis).Transposed(); }
Matrix3 HalfTurn(int axis) { return QuarterTurn(axis) * QuarterTurn(axis); }
Matrix3 Rotoinversion(int axis) { return QuarterTurn(axis) * -1; }

}  // namespace

bool ProbeFourFoldScrewAlongC(const SymmetryTest& test, unsigned code, TurnSense sense) {
  return Probe(test, code, kScrewsAlongC, sense == TurnSense::AToB ? QuarterTurn : QuarterTurnBack);
}

bool ProbeFourFoldAxisByCode(const SymmetryTest& test, unsigned code) {
  return Probe(test, code, kFourfoldByCode, QuarterTurn);
}

bool ProbeBodyDiagonalThreeFoldAxisWrapped(const SymmetryTest& test, unsigned code) {
  if (code != 8 && code != 16 && code != 32 && code != 64) return false;
  return HoldsAbout(test, BodyDiagonalTurn({1, code >= 32 ? -1.0 : 1.0, code == 16 || code == 64 ? -1.0 : 1.0}),
                    kCellCentre);
}

bool ProbeTwoFoldAxisCartesian(const SymmetryTest& test, unsigned code) {
  return Probe(test, code, kEdgeAxes, HalfTurn) || Probe(test, code, kFurtherTwofold, HalfTurn);
}

bool ProbeFourFoldAxisCartesian(const SymmetryTest& test, unsigned code) {
  return Probe(test, code, kEdgeAxes, QuarterTurn);
}

bool ProbeScrewAxis41Cartesian(const SymmetryTest& test, unsigned code) {
  return Probe(test, code, kEdgeAxes, QuarterTurn, 0.25) || Probe(test, code, kFurtherScrews41, QuarterTurn, 0.25);
}

bool ProbeScrewAxis42Cartesian(const SymmetryTest& test, unsigned code) {
  return Probe(test, code, kScrews42, QuarterTurn, 0.5);
}

bool ProbeFourFoldRotoinversionCartesian(const SymmetryTest& test, unsigned code) {
  return Probe(test, code, kRotoinversions, Rotoinversion);
}

}  // namespace osprey
