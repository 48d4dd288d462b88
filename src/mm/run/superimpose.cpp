#include "mm/run/superimpose.h"

#include <cmath>

namespace osprey::mm {
namespace {

using V3 = std::array<double, 3>;
V3 RotX(const V3& p, double a, bool derivative = false) {
  const double c = std::cos(a), s = std::sin(a);
  if (derivative) return {0, -p[1] * s - p[2] * c, p[1] * c - p[2] * s};
  return {p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c};
}
V3 RotY(const V3& p, double a, bool derivative = false) {
  const double c = std::cos(a), s = std::sin(a);
  if (derivative) return {-p[0] * s + p[2] * c, 0, -p[2] * s - p[0] * c};
  return {p[0] * c + p[2] * s, p[1], p[2] * c - p[0] * s};
}
V3 RotZ(const V3& p, double a, bool derivative = false) {
  const double c = std::cos(a), s = std::sin(a);
  if (derivative) return {-p[0] * s - p[1] * c, p[0] * c - p[1] * s, 0};
  return {p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2]};
}
V3 Crd(const atom& a, int set) {
  const float* p = a.GetCRD(set);
  return {p[0], p[1], p[2]};
}
bool Counted(const atom& a) { return !(a.flags & (kSolvent | kHidden)); }

}  // namespace

superimpose::superimpose(model& m, int reference, int moving)
    : conjugate_gradient(10, 1e-5, 1000), mdl(&m), ref_set(reference), mov_set(moving) {
  for (int k = 0; k < 3; ++k) {
    AddVariable(&rot[k], &rot_grad[k]);
    AddVariable(&trans[k], &trans_grad[k]);
  }
}

V3 superimpose::Apply(const V3& m) const {
  const V3 q = {m[0] + 0.25 * trans[0], m[1] + 0.25 * trans[1], m[2] + 0.25 * trans[2]};
  return RotZ(RotY(RotX(q, rot[0]), rot[1]), rot[2]);
}

void superimpose::EvaluatePoint(const V3& r, const V3& m, bool gradient, V3* transformed) {
  const V3 q = {m[0] + 0.25 * trans[0], m[1] + 0.25 * trans[1], m[2] + 0.25 * trans[2]};
  const V3 qx = RotX(q, rot[0]), qy = RotY(qx, rot[1]), t = RotZ(qy, rot[2]);
  const V3 e = {r[0] - t[0], r[1] - t[1], r[2] - t[2]};
  value += e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  ++counter;
  if (transformed) *transformed = t;
  if (!gradient) return;
  auto add = [&](double& slot, const V3& dt) { slot += -2 * (e[0] * dt[0] + e[1] * dt[1] + e[2] * dt[2]); };
  add(rot_grad[0], RotZ(RotY(RotX(q, rot[0], true), rot[1]), rot[2]));
  add(rot_grad[1], RotZ(RotY(qx, rot[1], true), rot[2]));
  add(rot_grad[2], RotZ(qy, rot[2], true));
  for (int k = 0; k < 3; ++k) {
    V3 unit{};
    unit[k] = 0.25;
    add(trans_grad[k], RotZ(RotY(RotX(unit, rot[0]), rot[1]), rot[2]));
  }
}

double superimpose::Evaluate(bool gradient) {
  value = 0;
  counter = 0;
  if (gradient) rot_grad = trans_grad = {0, 0, 0};
  for (const auto& a : mdl->atom_list)
    if (Counted(*a)) EvaluatePoint(Crd(*a, ref_set), Crd(*a, mov_set), gradient);
  return value;
}

double superimpose::GetValue() { return Evaluate(false); }
double superimpose::GetGradient() { return Evaluate(true); }

void superimpose::Transform() {
  value = 0;
  counter = 0;
  for (auto& a : mdl->atom_list) {
    V3 t;
    EvaluatePoint(Crd(*a, ref_set), Crd(*a, mov_set), false, &t);
    a->SetCRD(mov_set, static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2]));
  }
}

}  // namespace osprey::mm
