#include "mm/sf/surface.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"

namespace osprey::mm {
namespace {

constexpr double kFloor = 1e-7;
constexpr int kEndMark = 1 << 26;
constexpr int kPlusPoint = 1 << 27;
constexpr int kRecordBits = kEndMark - 1;

using Work = SurfaceWork;
using Block = DerivativeBlock;

double Clamp(double x) { return std::max(-1.0, std::min(1.0, x)); }

// The block times a vector: component i is row i dotted with w.
Vector3 Apply(const Block& block, const Vector3& w) {
  return {block.row[0].Dot(w), block.row[1].Dot(w), block.row[2].Dot(w)};
}

Block RowsCross(const Block& block, const Vector3& v) {
  return {{block.row[0].Cross(v), block.row[1].Cross(v), block.row[2].Cross(v)}};
}

Block CrossRows(const Vector3& v, const Block& block) {
  return {{v.Cross(block.row[0]), v.Cross(block.row[1]), v.Cross(block.row[2])}};
}

// Row i is gradient[i] times the vector.
Block Outer(const Vector3& gradient, const Vector3& v) { return {{v * gradient.x, v * gradient.y, v * gradient.z}}; }

Block operator+(const Block& a, const Block& b) {
  return {{a.row[0] + b.row[0], a.row[1] + b.row[1], a.row[2] + b.row[2]}};
}
Block operator-(const Block& a, const Block& b) {
  return {{a.row[0] - b.row[0], a.row[1] - b.row[1], a.row[2] - b.row[2]}};
}
Block operator*(const Block& a, double f) { return {{a.row[0] * f, a.row[1] * f, a.row[2] * f}}; }

// Keeps the caps that no other cap contains. Cap Y lies inside cap K when the angle between their axes plus Y's angular
// radius stays below K's. Each candidate is tested against every other one still kept, so that a cap hidden by a nearer
// and by a farther neighbour is dropped once, and of two equal caps one stays.
void FindSurvivors(const Vector3& centre, double radius, const std::vector<SurfaceNeighbour>& neighbours, Work& work) {
  auto& candidates = work.candidates;
  std::sort(candidates.begin(), candidates.end(), [](const auto& p, const auto& q) { return p.first > q.first; });
  const double r2 = radius * radius;
  auto& dropped = work.dropped;
  dropped.assign(candidates.size(), 0);
  for (std::size_t y = 0; y < candidates.size(); ++y) {
    const auto [aY, iY] = candidates[y];
    const double cosThetaY = (r2 + aY * aY - neighbours[iY].radius2) / (2 * radius * aY);
    const Vector3 axisY = (neighbours[iY].position - centre) / aY;
    for (std::size_t k = 0; k < candidates.size() && !dropped[y]; ++k) {
      if (k == y || dropped[k]) continue;
      const auto [aK, iK] = candidates[k];
      const double cosThetaK = (r2 + aK * aK - neighbours[iK].radius2) / (2 * radius * aK);
      const double cosAlpha = Clamp(axisY.Dot((neighbours[iK].position - centre) / aK));
      if (cosThetaY < -cosAlpha) continue;  // alpha + theta_Y beyond pi: Y reaches round the far side
      const double q = (1 - cosAlpha * cosAlpha) * (1 - cosThetaY * cosThetaY);
      const double cosSum = q < 0 ? cosAlpha * cosThetaY : cosAlpha * cosThetaY - std::sqrt(q);
      if (cosSum >= cosThetaK) dropped[y] = 1;  // of two equal caps the first goes
    }
  }
  work.survivors.clear();
  for (std::size_t y = 0; y < candidates.size(); ++y)
    if (!dropped[y]) work.survivors.push_back(candidates[y].second);
}

void MakeCircles(const Vector3& centre, double radius, const std::vector<SurfaceNeighbour>& neighbours, Work& work,
                 bool gradient) {
  work.circles.resize(work.survivors.size());
  for (std::size_t c = 0; c < work.survivors.size(); ++c) {
    Work::Circle& circle = work.circles[c];
    circle.neighbour = work.survivors[c];
    const Vector3 v = neighbours[circle.neighbour].position - centre;
    circle.d = v.Length();
    circle.axis = v / circle.d;
    circle.h = (circle.d * circle.d + radius * radius - neighbours[circle.neighbour].radius2) / (2 * circle.d);
    circle.cosTheta = circle.h / radius;
    circle.points.clear();
    circle.cut = false;
    if (gradient) {
      const Vector3& e = circle.axis;
      circle.dAxis = Block{{Vector3{1, 0, 0} - e * e.x, Vector3{0, 1, 0} - e * e.y, Vector3{0, 0, 1} - e * e.z}} *
                     (1 / circle.d);
      circle.dH = e * (1 - circle.h / circle.d);
      circle.dCosTheta = circle.dH / radius;
    }
  }
}

void AddPoint(Work::Circle& circle, const Vector3& point, int id) {
  const Vector3 p = (point - circle.axis * point.Dot(circle.axis)).Normalized();
  if (circle.points.empty()) {
    circle.reference = p;
    circle.points.push_back({0, id});
    return;
  }
  double angle = std::acos(Clamp(circle.reference.Dot(p)));
  if (circle.axis.Cross(p).Dot(circle.reference) < 0) angle = -angle;
  circle.points.push_back({angle, id});
}

struct PointDerivatives {
  Block minusA, minusB, plusA, plusB;
};

PointDerivatives CrossingDerivatives(const Work::Circle& a, const Work::Circle& b, double kappa, double s2, double w,
                                     double u, double t, const Vector3& normal) {
  const double s = std::sqrt(s2);
  const Vector3 dKappaA = (b.axis - a.axis * kappa) / a.d;
  const Vector3 dKappaB = (a.axis - b.axis * kappa) / b.d;
  const Vector3 dwA = (a.dH + dKappaA * (2 * kappa * w - b.h)) / s2;
  const Vector3 dwB = (dKappaB * (2 * kappa * w - b.h) - b.dH * kappa) / s2;
  const Vector3 duA = (dKappaA * (2 * kappa * u - a.h) - a.dH * kappa) / s2;
  const Vector3 duB = (b.dH + dKappaB * (2 * kappa * u - a.h)) / s2;
  const Block dP0A = Outer(dwA, a.axis) + a.dAxis * w + Outer(duA, b.axis);
  const Block dP0B = Outer(dwB, a.axis) + Outer(duB, b.axis) + b.dAxis * u;
  const Vector3 dtA = (a.dH * w + dwA * a.h + duA * b.h) * (-1 / (2 * t));
  const Vector3 dtB = (dwB * a.h + duB * b.h + b.dH * u) * (-1 / (2 * t));
  const Block dNormalA = RowsCross(a.dAxis, b.axis) * (1 / s) + Outer(dKappaA, normal) * (kappa / s2);
  const Block dNormalB = CrossRows(a.axis, b.dAxis) * (1 / s) + Outer(dKappaB, normal) * (kappa / s2);
  const Block turnA = Outer(dtA, normal) + dNormalA * t;
  const Block turnB = Outer(dtB, normal) + dNormalB * t;
  return {dP0A - turnA, dP0B - turnB, dP0A + turnA, dP0B + turnB};
}

// Whether the point, relative to the centre, lies inside a surviving neighbour other than circles a and b.
bool Buried(const Vector3& point, const Vector3& centre, const std::vector<SurfaceNeighbour>& neighbours,
            const Work& work, int a, int b) {
  for (std::size_t m = 0; m < work.circles.size(); ++m) {
    if (static_cast<int>(m) == a || static_cast<int>(m) == b) continue;
    const SurfaceNeighbour& n = neighbours[work.circles[m].neighbour];
    if (n.radius2 > (point - (n.position - centre)).SquaredLength()) return true;
  }
  return false;
}

// Returns whether any two circles cut.
bool FindCrossings(const Vector3& centre, double radius, const std::vector<SurfaceNeighbour>& neighbours, Work& work,
                   bool gradient) {
  bool anyCut = false;
  work.crossings.clear();
  const double r2 = radius * radius;
  for (int a = 0; a < static_cast<int>(work.circles.size()); ++a) {
    for (int b = a + 1; b < static_cast<int>(work.circles.size()); ++b) {
      Work::Circle& ca = work.circles[a];
      Work::Circle& cb = work.circles[b];
      double kappa = ca.axis.Dot(cb.axis);
      double s2 = 0;
      if (kappa < -1) {
        kappa = -1;
        s2 = kFloor;
      } else if (kappa > 1) {
        kappa = 1;
        s2 = kFloor;
      } else {
        s2 = std::max(kFloor, 1 - kappa * kappa);
      }
      const double w = (ca.h - cb.h * kappa) / s2;
      const double u = (cb.h - ca.h * kappa) / s2;
      const double t2 = r2 - ca.h * w - cb.h * u;
      if (t2 < kFloor) continue;
      anyCut = true;
      ca.cut = cb.cut = true;
      const Vector3 p0 = ca.axis * w + cb.axis * u;
      const Vector3 normal = ca.axis.Cross(cb.axis) / std::sqrt(s2);
      const double t = std::sqrt(t2);
      const Vector3 minus = p0 - normal * t;
      const Vector3 plus = p0 + normal * t;
      const bool minusBuried = Buried(minus, centre, neighbours, work, a, b);
      const bool plusBuried = Buried(plus, centre, neighbours, work, a, b);
      if (minusBuried && plusBuried) continue;
      Work::Crossing crossing{a, b, minus, plus, {}, {}, {}, {}};
      if (gradient) {
        const PointDerivatives d = CrossingDerivatives(ca, cb, kappa, s2, w, u, t, normal);
        crossing.dMinusA = d.minusA;
        crossing.dMinusB = d.minusB;
        crossing.dPlusA = d.plusA;
        crossing.dPlusB = d.plusB;
      }
      const int index = static_cast<int>(work.crossings.size());
      work.crossings.push_back(crossing);
      if (!minusBuried) {
        AddPoint(ca, minus, index);
        AddPoint(cb, minus, index | kEndMark);
      }
      if (!plusBuried) {
        AddPoint(ca, plus, index | kEndMark | kPlusPoint);
        AddPoint(cb, plus, index | kPlusPoint);
      }
    }
  }
  return anyCut;
}

struct PointOnCircle {
  Vector3 position;
  int other = 0;                       // the other circle through the point
  const Block* ownDerivative = nullptr;    // dP/dx of this circle's neighbour
  const Block* otherDerivative = nullptr;  // dP/dx of the other circle's neighbour
};

PointOnCircle Resolve(const Work& work, int circle, int id) {
  const Work::Crossing& crossing = work.crossings[id & kRecordBits];
  const bool plus = (id & kPlusPoint) != 0;
  const bool onA = crossing.a == circle;
  PointOnCircle point;
  point.position = plus ? crossing.plus : crossing.minus;
  point.other = onA ? crossing.b : crossing.a;
  if (plus) {
    point.ownDerivative = onA ? &crossing.dPlusA : &crossing.dPlusB;
    point.otherDerivative = onA ? &crossing.dPlusB : &crossing.dPlusA;
  } else {
    point.ownDerivative = onA ? &crossing.dMinusA : &crossing.dMinusB;
    point.otherDerivative = onA ? &crossing.dMinusB : &crossing.dMinusA;
  }
  return point;
}

void FindArcs(double radius, Work& work, bool gradient) {
  work.arcs.clear();
  for (int c = 0; c < static_cast<int>(work.circles.size()); ++c) {
    Work::Circle& circle = work.circles[c];
    if (circle.points.empty()) continue;
    double rho2 = radius * radius - circle.h * circle.h;
    double rho = rho2 < 0 ? kFloor : std::max(kFloor, std::sqrt(rho2));
    auto& points = circle.points;
    std::sort(points.begin(), points.end(), [](const auto& p, const auto& q) { return p.angle < q.angle; });
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (points[i].id & kEndMark) continue;
      const Work::Point& next = points[(i + 1) % count];
      if (!(next.id & kEndMark)) continue;
      const PointOnCircle start = Resolve(work, c, points[i].id);
      const PointOnCircle end = Resolve(work, c, next.id);
      Work::Arc arc;
      arc.circle = c;
      arc.startCircle = start.other;
      arc.endCircle = end.other;
      arc.startId = points[i].id & ~kEndMark;
      arc.endId = next.id & ~kEndMark;
      arc.startTangent = start.position.Cross(circle.axis) / rho;
      arc.endTangent = end.position.Cross(circle.axis) / rho;
      if (gradient) {
        const auto ownBlock = [&](const PointOnCircle& p, const Vector3& tangent) {
          return (RowsCross(*p.ownDerivative, circle.axis) + CrossRows(p.position, circle.dAxis)) * (1 / rho) +
                 Outer(circle.dH, tangent) * (circle.h / (rho * rho));
        };
        arc.dStartOwn = ownBlock(start, arc.startTangent);
        arc.dStartOther = RowsCross(*start.otherDerivative, circle.axis) * (1 / rho);
        arc.dEndOwn = ownBlock(end, arc.endTangent);
        arc.dEndOther = RowsCross(*end.otherDerivative, circle.axis) * (1 / rho);
      }
      arc.used = false;
      work.arcs.push_back(arc);
    }
  }
}

Vector3& GradientOf(Work& work, int circle) { return work.gradient[work.circles[circle].neighbour]; }

// Gauss-Bonnet over the loops of exposed arcs: each closed loop adds 2 pi + sum cos(theta) dphi - sum of exterior angles.
SurfaceResult SumLoops(Work& work, bool gradient) {
  SurfaceResult result;
  double area = 0;
  std::size_t consumed = 0;
  auto& arcs = work.arcs;
  while (consumed < arcs.size()) {
    const auto firstIt = std::find_if(arcs.begin(), arcs.end(), [](const Work::Arc& a) { return !a.used; });
    if (firstIt == arcs.end()) {
      result.incompleteArcs = "area_panic: can't find the first arc!!!";
      break;
    }
    const std::size_t first = firstIt - arcs.begin();
    double g = 0;
    double x = 0;
    std::size_t current = first;
    bool closed = false;
    for (;;) {
      const Work::Arc& arc = arcs[current];
      const Work::Circle& circle = work.circles[arc.circle];
      const double dot = Clamp(arc.startTangent.Dot(arc.endTangent));
      const bool longWay = arc.endTangent.Cross(arc.startTangent).Dot(circle.axis) < 0;
      const double dphi = longWay ? 2 * kPi - std::acos(dot) : std::acos(dot);
      if (gradient) {
        const double f = longWay ? -1 : 1;
        const double factor = -f * circle.cosTheta / std::max(kFloor, std::abs(std::sin(dphi)));
        const Vector3 own = (Apply(arc.dStartOwn, arc.endTangent) + Apply(arc.dEndOwn, arc.startTangent)) * factor +
                            circle.dCosTheta * dphi;
        const Vector3 start = Apply(arc.dStartOther, arc.endTangent) * factor;
        const Vector3 end = Apply(arc.dEndOther, arc.startTangent) * factor;
        GradientOf(work, arc.circle) += own;
        GradientOf(work, arc.startCircle) += start;
        GradientOf(work, arc.endCircle) += end;
        work.centreGradient -= own + start + end;
      }
      const auto nextIt = std::find_if(arcs.begin(), arcs.end(),
                                       [&](const Work::Arc& a) { return a.startId == arcs[current].endId; });
      if (nextIt == arcs.end()) {
        result.incompleteArcs = "area_panic: incomplete set of arcs!!!";
        break;
      }
      const std::size_t next = nextIt - arcs.begin();
      ++consumed;
      arcs[next].used = true;
      const double turn = Clamp(arcs[current].endTangent.Dot(arcs[next].startTangent));
      const double psi = std::acos(turn);
      x += psi;
      if (gradient) {
        const Work::Arc& a = arcs[current];
        const Work::Arc& b = arcs[next];
        const double factor = 1 / std::max(kFloor, std::abs(std::sin(psi)));
        const Vector3 own = (Apply(a.dEndOwn, b.startTangent) + Apply(b.dStartOther, a.endTangent)) * factor;
        const Vector3 other = (Apply(a.dEndOther, b.startTangent) + Apply(b.dStartOwn, a.endTangent)) * factor;
        GradientOf(work, a.circle) += own;
        GradientOf(work, a.endCircle) += other;
        work.centreGradient -= own + other;
      }
      g += circle.cosTheta * dphi;
      if (next == first) {
        closed = true;
        break;
      }
      current = next;
    }
    if (!closed) break;
    area += 2 * kPi + g - x;
  }
  while (area > 4 * kPi) area -= 4 * kPi;
  result.solidAngle = area;
  return result;
}

void ClearGradient(Work& work) {
  std::fill(work.gradient.begin(), work.gradient.end(), Vector3{});
  work.centreGradient = {};
}

}  // namespace

SurfaceResult ExposedSolidAngle(const Vector3& centre, double radius, const std::vector<SurfaceNeighbour>& neighbours,
                                SurfaceWork& work, bool gradient) {
  if (gradient) {
    work.gradient.resize(neighbours.size());
    ClearGradient(work);
  }
  work.candidates.clear();
  for (int n = 0; n < static_cast<int>(neighbours.size()); ++n) {
    const double d = neighbours[n].position.DistanceTo(centre);
    const double r = std::sqrt(neighbours[n].radius2);
    if (d + radius <= r) return {};  // the neighbour encloses the sphere
    if (d >= radius + r || d + r <= radius) continue;
    work.candidates.push_back({d, n});
  }
  FindSurvivors(centre, radius, neighbours, work);
  if (work.survivors.empty()) return {4 * kPi, nullptr};
  MakeCircles(centre, radius, neighbours, work, gradient);
  const bool anyCut = FindCrossings(centre, radius, neighbours, work, gradient);
  FindArcs(radius, work, gradient);

  SurfaceResult result{4 * kPi, nullptr};
  if (!work.arcs.empty()) {
    result = SumLoops(work, gradient);
  } else if (anyCut) {
    // Every crossing point is buried: the cut circles lie inside the union of the caps, which then covers the sphere.
    if (gradient) ClearGradient(work);
    return {0, nullptr};
  }
  for (int c = 0; c < static_cast<int>(work.circles.size()); ++c) {
    const Work::Circle& circle = work.circles[c];
    if (circle.cut) continue;
    result.solidAngle -= (radius - circle.h) * 2 * kPi / radius;
    if (gradient) {
      const Vector3 term = circle.dH * (2 * kPi / radius);
      GradientOf(work, c) += term;
      work.centreGradient -= term;
    }
  }
  if (result.solidAngle < 0 || result.solidAngle > 4 * kPi) {
    result.solidAngle = std::clamp(result.solidAngle, 0.0, 4 * kPi);
    if (gradient) ClearGradient(work);
  }
  return result;
}

}  // namespace osprey::mm
