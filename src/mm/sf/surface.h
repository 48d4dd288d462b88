// The exposed solid angle of one sphere among overlapping neighbour spheres, computed analytically from circles of
// intersection, exposed arcs and the Gauss-Bonnet formula, with its exact gradient. The protein force field's implicit
// solvation calls it once per site and layer; it knows nothing of sites, layers or engines.
#pragma once

#include <vector>

#include "base/vector3.h"

namespace osprey::mm {

// One neighbour sphere, centred at `position` with squared radius `radius2` (nm and nm^2).
struct SurfaceNeighbour {
  Vector3 position;
  double radius2 = 0;
};

// A 3 x 3 derivative block: row i holds the derivative of each component with respect to coordinate i.
struct DerivativeBlock {
  Vector3 row[3];
};

// Work tables reused from call to call, so that an evaluation allocates nothing once they have grown.
struct SurfaceWork {
  struct Point {
    double angle = 0;
    int id = 0;
  };
  struct Circle {
    int neighbour = 0;  // index into the neighbour list
    std::vector<Point> points;
    Vector3 reference;
    double d = 0;
    Vector3 axis;
    double h = 0;
    double cosTheta = 0;
    DerivativeBlock dAxis;
    Vector3 dH;
    Vector3 dCosTheta;
    bool cut = false;
  };
  struct Crossing {
    int a = 0;
    int b = 0;
    Vector3 minus;
    Vector3 plus;
    DerivativeBlock dMinusA, dMinusB, dPlusA, dPlusB;
  };
  struct Arc {
    int circle = 0;
    int startCircle = 0;  // the other circle at the start point
    int endCircle = 0;    // the other circle at the end point
    int startId = 0;
    int endId = 0;
    Vector3 startTangent;
    Vector3 endTangent;
    DerivativeBlock dStartOwn, dStartOther, dEndOwn, dEndOther;
    bool used = false;
  };

  std::vector<std::pair<double, int>> candidates;  // distance, neighbour
  std::vector<char> dropped;
  std::vector<int> survivors;
  std::vector<Circle> circles;
  std::vector<Crossing> crossings;
  std::vector<Arc> arcs;
  // Filled when the gradient is asked for: dA/dx of every neighbour (same order as the list) and of the centre.
  std::vector<Vector3> gradient;
  Vector3 centreGradient;
};

struct SurfaceResult {
  double solidAngle = 0;  // steradians, 0..4 pi
  // Set when the exposed arcs did not close into loops: "area_panic: can't find the first arc!!!" or "area_panic:
  // incomplete set of arcs!!!". The angle keeps the loops that did close.
  const char* incompleteArcs = nullptr;
};

// The solid angle of the sphere (centre, radius) that no neighbour covers. Neighbours that miss the sphere's surface
// (apart, or wholly inside it) take no part; one that encloses it covers it. With `gradient` set, `work.gradient` and
// `work.centreGradient` receive dA/dx (zero where the angle is clamped or the sphere is covered).
SurfaceResult ExposedSolidAngle(const Vector3& centre, double radius, const std::vector<SurfaceNeighbour>& neighbours,
                                SurfaceWork& work, bool gradient);

}  // namespace osprey::mm
