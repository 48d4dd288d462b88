// k-point sets: the reciprocal lattice, the automatic mesh with its sign copies, and its reduction by the structure's
// point operations and by time reversal.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/text.h"
#include "eht/crystal.h"

namespace osprey {

namespace {

double Dot3(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point3 Cross3(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point3 Scale3(const Point3& v, double s) { return {v[0] * s, v[1] * s, v[2] * s}; }
Point3 Unit3(const Point3& v) { return Scale3(v, 1 / std::sqrt(Dot3(v, v))); }

bool Agree(const Point3& a, const Point3& b, double tol) {
  return std::abs(a[0] - b[0]) < tol && std::abs(a[1] - b[1]) < tol && std::abs(a[2] - b[2]) < tol;
}

// The three reciprocal vectors of a d-dimensional lattice completed by unit vectors normal to it, so that
// a_i . b_j = delta_ij for all three: the basis in which an operation acts on fractional k points.
void FullBases(const EhtCell& cell, std::array<Point3, 3>& direct, std::array<Point3, 3>& reciprocal) {
  for (int i = 0; i < cell.dim; ++i) direct[i] = CellLatticeVector(cell, i);
  if (cell.dim == 1) {
    const Point3 a = Unit3(direct[0]);
    const Point3 trial = std::abs(a[0]) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
    direct[1] = Unit3(Cross3(a, trial));
    direct[2] = Cross3(a, direct[1]);
  } else if (cell.dim == 2) {
    direct[2] = Unit3(Cross3(direct[0], direct[1]));
  }
  const double volume = Dot3(direct[0], Cross3(direct[1], direct[2]));
  reciprocal = {Scale3(Cross3(direct[1], direct[2]), 1 / volume), Scale3(Cross3(direct[2], direct[0]), 1 / volume),
                Scale3(Cross3(direct[0], direct[1]), 1 / volume)};
}

// The operation in fractional k coordinates: k'_j = sum_i M(j, i) k_i with M(j, i) = a_j . (R b_i).
std::array<double, 9> FractionalOperation(const EhtSymOp& op, const std::array<Point3, 3>& direct,
                                          const std::array<Point3, 3>& reciprocal) {
  std::array<double, 9> m{};
  for (int i = 0; i < 3; ++i) {
    const Point3& b = reciprocal[i];
    const Point3 rb{op.xform[0] * b[0] + op.xform[1] * b[1] + op.xform[2] * b[2],
                    op.xform[3] * b[0] + op.xform[4] * b[1] + op.xform[5] * b[2],
                    op.xform[6] * b[0] + op.xform[7] * b[1] + op.xform[8] * b[2]};
    for (int j = 0; j < 3; ++j) m[j * 3 + i] = Dot3(direct[j], rb);
  }
  return m;
}

Point3 Apply(const std::array<double, 9>& m, const Point3& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// Points bucketed by their coordinates, so that the points agreeing with a probe are found without a pass over all.
class PointIndex {
 public:
  PointIndex(std::span<const Point3> points, double tol) : points_(points), tol_(tol), bucket_(std::max(tol, 1e-9)) {
    for (std::size_t i = 0; i < points.size(); ++i) buckets_[KeyOf(points[i], 0, 0, 0)].push_back(int(i));
  }

  // Indices of the points after `after` that agree with the probe, in ascending order.
  std::vector<int> Later(const Point3& probe, int after) const {
    std::vector<int> found;
    if (tol_ <= 0) return found;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto it = buckets_.find(KeyOf(probe, dx, dy, dz));
          if (it == buckets_.end()) continue;
          for (int j : it->second)
            if (j > after && Agree(points_[j], probe, tol_)) found.push_back(j);
        }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  using Key = std::array<long long, 3>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      const auto u = [](long long v) { return static_cast<unsigned long long>(v); };
      return std::hash<unsigned long long>()(u(k[0]) * 73856093ULL ^ u(k[1]) * 19349663ULL ^ u(k[2]) * 83492791ULL);
    }
  };
  Key KeyOf(const Point3& p, int dx, int dy, int dz) const {
    // Coordinates far outside the zone share the outermost buckets; they are compared exactly all the same.
    auto key = [&](double x) { return static_cast<long long>(std::clamp(std::floor(x / bucket_), -1e15, 1e15)); };
    return {key(p[0]) + dx, key(p[1]) + dy, key(p[2]) + dz};
  }

  std::span<const Point3> points_;
  double tol_, bucket_;
  std::unordered_map<Key, std::vector<int>, KeyHash> buckets_;
};

void MergeLater(const PointIndex& index, const Point3& probe, int i, std::vector<double>& weights) {
  for (int j : index.Later(probe, i)) {
    if (weights[j] <= 0) continue;
    weights[i] += weights[j];
    weights[j] = 0;
  }
}

}  // namespace

Point3 CellLatticeVector(const EhtCell& cell, int i) {
  const Point3& begin = cell.atoms.at(cell.tvects[i][0]).loc;
  const Point3& end = cell.atoms.at(cell.tvects[i][1]).loc;
  return {end[0] - begin[0], end[1] - begin[1], end[2] - begin[2]};
}

void CalcLatticeAxes(EhtCell& cell) {
  if (cell.dim < 1) return;
  cell.recipVects = {};
  const Point3 a = CellLatticeVector(cell, 0);
  if (cell.dim == 1) {
    const double length = std::sqrt(Dot3(a, a));
    if (!(length > 0 && std::isfinite(length)))
      throw Error("The lattice vector has no length: its begin and end atoms lie at the same place.");
    cell.recipVects[0] = Scale3(a, 1 / length);
    return;
  }
  const Point3 b = CellLatticeVector(cell, 1);
  const Point3 c = cell.dim == 3 ? CellLatticeVector(cell, 2) : Unit3(Cross3(a, b));
  const double volume = Dot3(a, Cross3(b, c));
  if (volume == 0 || !std::isfinite(volume)) throw Error("The lattice vectors lie in one plane or on one line.");
  const std::array<Point3, 3> all{Scale3(Cross3(b, c), 1 / volume), Scale3(Cross3(c, a), 1 / volume),
                                  Scale3(Cross3(a, b), 1 / volume)};
  for (int i = 0; i < cell.dim; ++i) cell.recipVects[i] = all[i];
}

int CheckForOrthogonalBasis(const EhtCell& cell, double tol) {
  if (cell.dim < 2) return 0;
  const auto& v = cell.recipVects;
  int mask = std::abs(Dot3(v[0], v[1])) > tol ? 1 : 0;
  if (cell.dim == 3) {
    if (std::abs(Dot3(v[0], v[2])) > tol) mask |= 2;
    if (std::abs(Dot3(v[1], v[2])) > tol) mask |= 4;
  }
  return mask;
}

std::vector<Point3> GenKpointMesh(std::array<int, 3>& counts, bool highSymm, int dim, double offset) {
  std::vector<Point3> points;
  if (dim < 1) return points;
  for (int i = dim; i < 3; ++i) counts[i] = 0;
  for (int i = 0; i < dim; ++i) {
    if (counts[i] == 1 || counts[i] < 0)
      throw Error(Sprintf("K POINTS AUTO: %d points along a lattice direction; give 0 or at least 2.", counts[i]));
    if (counts[i] > 100000) throw Error(Sprintf("K POINTS AUTO: %d points along a lattice direction.", counts[i]));
  }
  for (int i = 0; i < dim; ++i)
    if (counts[i] == 0) return points;
  const double o = highSymm ? 0.0 : offset;
  std::array<double, 3> step{};
  for (int i = 0; i < dim; ++i) step[i] = (highSymm ? 0.5 : 0.5 - 2 * o) / (counts[i] - 1);
  const int na = counts[0], nb = dim >= 2 ? counts[1] : 1, nc = dim >= 3 ? counts[2] : 1;
  if (double(na) * nb * nc * (1 << dim) > 1e6) throw Error("K POINTS AUTO: more than a million mesh points.");
  static constexpr int kSigns2[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  static constexpr int kSigns3[8][3] = {{1, 1, 1},    {1, 1, -1},  {1, -1, -1}, {1, -1, 1},
                                        {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},  {-1, 1, -1}};
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j)
      for (int l = 0; l < nc; ++l) {
        const double ka = o + i * step[0], kb = o + j * step[1], kc = o + l * step[2];
        if (dim == 1) {
          points.push_back({ka, 0, 0});
          points.push_back({-ka, 0, 0});
        } else if (dim == 2) {
          for (const auto& s : kSigns2) points.push_back({s[0] * ka, s[1] * kb, 0});
        } else {
          for (const auto& s : kSigns3) points.push_back({s[0] * ka, s[1] * kb, s[2] * kc});
        }
      }
  return points;
}

int ReduceKpoints(const EhtCell& cell, std::span<const Point3> points, std::vector<double>& weights,
                  std::span<const EhtSymOp> ops, bool highSymm, double tol) {
  for (double& w : weights)
    if (w != -1) w = 1;
  const PointIndex index(points, tol);
  std::array<Point3, 3> direct{}, reciprocal{};
  if (cell.dim >= 1) FullBases(cell, direct, reciprocal);
  for (const EhtSymOp& op : ops) {
    if (op.kind == EhtSymOp::Kind::Identity || op.redundant || cell.dim < 1) continue;
    const bool rotation = op.kind == EhtSymOp::Kind::ProperRotation || op.kind == EhtSymOp::Kind::ImproperRotation;
    const int powers = rotation ? std::max(op.order - 1, 0) : 1;
    const auto m = FractionalOperation(op, direct, reciprocal);
    for (int i = 0; i < int(points.size()); ++i) {
      if (weights[i] <= 0) continue;
      Point3 image = points[i];
      for (int s = 0; s < powers; ++s) {
        image = Apply(m, image);
        MergeLater(index, image, i, weights);
      }
    }
  }
  int kept = 0;
  for (int i = 0; i < int(points.size()); ++i) {
    if (weights[i] <= 0) continue;
    MergeLater(index, Scale3(points[i], -1), i, weights);
    ++kept;
  }
  if (highSymm)
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (weights[i] <= 0) continue;
      for (double x : points[i])
        if (std::abs(std::abs(x) - 0.5) < 1e-12) weights[i] *= 0.5;
    }
  return kept;
}

void CheckKeptKPoints(const EhtRun& run, double count, bool atLeast) {
  const EhtJob& job = run.details;
  if (!job.avgProps || job.executionMode != ExecutionMode::Fat || job.justMatrices) return;
  const double perPoint = EhtValuesKeptPerKPoint(run.numOrbs, job.justAvgE, job.numFmoFrags != 0);
  if (count * perPoint <= kEhtMostKPointValues) return;
  const std::array<int, 3>& mesh = job.pointsPerAxis;
  const std::string source = job.useAutomaticKpoints
                                 ? Sprintf("K POINTS AUTO: the mesh %d %d %d makes", mesh[0], mesh[1], mesh[2])
                                 : std::string{"K POINTS: the job has"};
  throw Error(
      Sprintf("%s%s %.0f k points of %d orbitals, whose average properties would take %.1f GB; they take at "
              "most %.1f GB, %.0f k points of this cell. Give fewer k points.",
              source, atLeast ? " at least" : "", count, run.numOrbs, count * perPoint * 8 / 1e9,
              kEhtMostKPointValues * 8 / 1e9, std::floor(kEhtMostKPointValues / perPoint)));
}

void GenAutoKpoints(EhtRun& run, std::span<const EhtSymOp> ops) {
  EhtCell& cell = run.cell;
  EhtJob& job = run.details;
  if (cell.dim < 1) {
    run.Warn("check_for_orthogonal_basis called for a molecule.");
    return;
  }
  if (!(job.kOffset >= 0 && job.kOffset < 0.25))
    throw Error(Sprintf("K OFFSET: %g lies outside 0 to 0.25, where the mesh runs from the offset to 0.5 minus it.",
                        job.kOffset));
  if (!(job.symmTol >= 0 && job.symmTol < 0.5))
    throw Error(Sprintf("SYMM TOL: %g is no tolerance for k points.", job.symmTol));
  // Each point stands for at most one of every symmetry operation with and without inversion, and for at most one of
  // every sign of its coordinates: so many points the reduction leaves at least, which a fine mesh is refused by
  // before it is made.
  double meshPoints = 1;
  for (int i = 0; i < cell.dim; ++i) meshPoints *= 2.0 * std::max(job.pointsPerAxis[i], 0);
  CheckKeptKPoints(run, std::ceil(meshPoints / (double(1 << cell.dim) * 2 * std::max<std::size_t>(ops.size(), 1))),
                   true);
  const std::vector<Point3> points = GenKpointMesh(job.pointsPerAxis, job.useHighSymmP, cell.dim, job.kOffset);
  CalcLatticeAxes(cell);
  std::vector<double> weights(points.size(), 0.0);
  const PointIndex index(points, job.symmTol);
  for (int p = 0; p < int(points.size()); ++p) {
    if (weights[p] != 0) continue;
    for (int j : index.Later(points[p], p)) weights[j] = -1;
  }
  if (CheckForOrthogonalBasis(cell, job.symmTol) != 0) {
    for (const char* line :
         {";WARNING: The lattice is non-orthogonal.\n", ";\tI am not currently smart enough to generate a\n",
          ";\tminimal k-point set for non-orthogonal lattices.\n",
          ";\tI am going to make an attempt to reduce the zone somewhat,\n",
          ";\tbut you should check the resulting k-point set *carefully*.\n",
          ";\tfor a more efficent sampling, you will have to use one of the\n", ";\tdistributed k-point programs.\n"})
      run.Append(line);
  }
  ReduceKpoints(cell, points, weights, ops, job.useHighSymmP, job.symmTol);
  job.kpoints.clear();
  for (std::size_t i = 0; i < points.size(); ++i)
    if (weights[i] > 0) job.kpoints.push_back({points[i], weights[i], 0});
}

}  // namespace osprey
