#include "mm/model/solvation.h"

#include <cmath>
#include <numbers>

#include "base/neighbour_grid.h"
#include "mm/engine/setup1_mm.h"
#include "mm/forcefield/default_engine.h"

namespace osprey::mm {
namespace {

using Vec = std::array<double, 3>;

Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const Vec& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
Vec Unit(const Vec& a) {
  const double l = Length(a);
  return {a[0] / l, a[1] / l, a[2] / l};
}

// The clash test looks at every atom present before the call, solvent of an earlier call included.
class Sites {
 public:
  explicit Sites(const model& m) : grid_(kSolventClashDistance) {
    for (const auto& a : m.atom_list) {
      const float* r = a->GetCRD(0);
      grid_.Add(Vector3{r[0], r[1], r[2]});
    }
  }
  bool IsFree(const Vec& p) const {
    bool free = true;
    grid_.ForEachNear(Vector3{p[0], p[1], p[2]}, [&](const NeighbourGrid::Neighbour& n) {
      if (n.offset.Length() < kSolventClashDistance) free = false;
    });
    return free;
  }

 private:
  NeighbourGrid grid_;
};

// One solvent molecule at p, turned about x, y and z by random angles.
void Insert(model& m, const model& solvent, const Vec& p, RandomGenerator& random) {
  double angle[3];
  for (double& t : angle) t = DrawUniform(random) * 2.0 * std::numbers::pi;
  const double c1 = std::cos(angle[0]), s1 = std::sin(angle[0]), c2 = std::cos(angle[1]), s2 = std::sin(angle[1]);
  const double c3 = std::cos(angle[2]), s3 = std::sin(angle[2]);
  std::vector<atom*> copies;
  for (const auto& a : solvent.atom_list) {
    const float* r = a->GetCRD(0);
    const double x = r[0], y = r[1], z = r[2];
    const double y1 = y * c1 - z * s1, z1 = y * s1 + z * c1;
    const double x2 = x * c2 + z1 * s2;
    const double x3 = x2 * c3 - y1 * s3, y3 = x2 * s3 + y1 * c3;
    const double z2 = z1 * c2 - x * s2;
    atom fresh(a->el, Position{static_cast<float>(x3 + p[0]), static_cast<float>(y3 + p[1]),
                               static_cast<float>(z2 + p[2])},
               static_cast<unsigned>(m.GetCRDSetCount()));
    fresh.flags = kSolvent;
    copies.push_back(&m.AddAtom(fresh));
  }
  for (const auto& b : solvent.bond_list) {
    atom* ends[2] = {nullptr, nullptr};
    for (int e = 0; e < 2; ++e)
      for (std::size_t i = 0; i < solvent.atom_list.size(); ++i)
        if (solvent.atom_list[i].get() == b->atmr[e]) ends[e] = copies[i];
    if (!ends[0] || !ends[1]) throw Error("index search failed!");
    m.AddBond(bond(ends[0], ends[1], b->bt));
  }
}

double TotalMass(const model& m) {
  double sum = 0;
  for (const auto& a : m.atom_list) sum += a->mass;
  return sum;
}

void ExportSolvent(model& m, model& solvent, bool pure_solvent) {
  if (!pure_solvent) return m.PrintToLog("Sorry, the export option is available for pure solvents only!");
  if (!dynamic_cast<setup1_mm*>(&m.GetCurrentSetup()))
    return m.PrintToLog("Sorry, the export option is available for MM setups only!");
  // The solvent gets an all-MM setup of its own with the model's engine; only the default force field's bonded
  // engines take its energy.
  auto own = std::make_unique<setup1_mm>(solvent);
  own->current_engine_index = m.GetCurrentSetup().current_engine_index;
  solvent.ReplaceCurrentSetup(std::move(own));
  setup& s = solvent.GetCurrentSetup();
  s.CreateEngine();
  engine* e = s.GetCurrentEngine();
  if (!dynamic_cast<eng1_mm_default_bt*>(e)) return m.ShowError("Export failed!");
  CopyCRD(solvent, *e, 0);
  e->Compute(0, false);
}

}  // namespace

std::unique_ptr<model> MakeBuiltInWater() {
  auto water = std::make_unique<model>();
  atom& o = water->AddAtom(atom(element(8), Position{0.0f, 0.0f, 0.0f}));
  atom& h1 = water->AddAtom(atom(element(1), Position{0.095f, 0.0f, 0.0f}));
  atom& h2 = water->AddAtom(atom(element(1), Position{-0.031711653f, 0.08955094f, 0.0f}));
  water->AddBond(bond(&o, &h1, bondtype(kSingle)));
  water->AddBond(bond(&o, &h2, bondtype(kSingle)));
  return water;
}

float GetSolventSpacing(std::unique_ptr<model>& solvent, float density) {
  if (!solvent) solvent = MakeBuiltInWater();
  if (solvent->atom_list.empty()) return -1.0f;
  double mass = 0;
  for (const auto& a : solvent->atom_list) mass += a->el.GetAtomicMass();
  if (mass < 0.1) return -1.0f;
  return static_cast<float>(std::cbrt(1e24 / (density * 1000.0 / mass * 6.022e23)));
}

void SolvateBox(model& m, std::unique_ptr<model> solvent, bool export_solvent, float half_x, float half_y,
                float half_z, float density, RandomGenerator& random) {
  m.periodic_box_HALFdim = {half_x, half_y, half_z};
  m.use_periodic_boundary_conditions = true;
  m.SystemWasModified();
  const bool pure_solvent = m.atom_list.empty() && m.bond_list.empty();
  if (density <= 0) return;
  const double s = GetSolventSpacing(solvent, density);
  if (s > 0) {
    // Two random vectors give three orthonormal axes that turn the lattice inside the box.
    Vec a, b;
    do {
      for (double& x : a) x = DrawUniform(random) - 0.5;
      for (double& x : b) x = DrawUniform(random) - 0.5;
    } while (Length(a) < 1e-6 || Length(Cross(a, b)) < 1e-6);
    const Vec e1 = Unit(a), e3 = Unit(Cross(a, b)), e2 = Cross(e3, e1);
    const Sites sites(m);
    const int n = static_cast<int>(std::floor(Length(Vec{half_x, half_y, half_z}) / s));
    ChangeBatch batch(m);
    for (int i = -(n + 1); i <= n + 1; ++i)
      for (int j = -(n + 1); j <= n + 1; ++j)
        for (int k = -(n + 1); k <= n + 1; ++k) {
          const double h = k % 2 ? s / 2 : 0.0;
          const Vec l = {i * s + h, j * s + h, k * s};
          Vec p;
          for (int c = 0; c < 3; ++c) p[c] = l[0] * e1[c] + l[1] * e2[c] + l[2] * e3[c];
          if (std::fabs(p[0]) > half_x || std::fabs(p[1]) > half_y || std::fabs(p[2]) > half_z) continue;
          if (sites.IsFree(p)) Insert(m, *solvent, p, random);
        }
  }
  // Scale the box to the requested density; a box with nothing in it keeps its size.
  const double mass = TotalMass(m);
  if (mass > 0) {
    const auto& d = m.periodic_box_HALFdim;
    const double reached =
        1e-3 * mass * 1.6605402e-27 * 6.0221367e23 / (8.0 * d[0] * d[1] * d[2] * 0.00060221367);
    const double factor = std::cbrt(reached / density);
    for (double& x : m.periodic_box_HALFdim) x = static_cast<float>(x * factor);
    m.SystemWasModified();
  }
  if (export_solvent) ExportSolvent(m, *solvent, pure_solvent);
}

void SolvateSphere(model& m, std::unique_ptr<model> solvent, float radius1, float radius2, float density,
                   RandomGenerator& random) {
  m.boundary_potential_radius1 = radius1;
  m.boundary_potential_radius2 = radius2;
  m.use_boundary_potential = true;
  m.SystemWasModified();
  if (density <= 0) return;
  const double s = GetSolventSpacing(solvent, density);
  if (s <= 0) return;
  const Sites sites(m);
  const int n = static_cast<int>(std::floor(radius2 / s));
  ChangeBatch batch(m);
  for (int i = -(n + 1); i <= n + 1; ++i)
    for (int j = -(n + 1); j <= n + 1; ++j)
      for (int k = -(n + 1); k <= n + 1; ++k) {
        const double h = k % 2 ? s / 2 : 0.0;
        const Vec p = {i * s + h, j * s + h, k * s};
        if (Length(p) <= radius2 && sites.IsFree(p)) Insert(m, *solvent, p, random);
      }
}

}  // namespace osprey::mm
