#include "mm/run/trajectory_analysis.h"

#include <numbers>

#include "mm/run/trajectory.h"

namespace osprey::mm {
namespace {

std::vector<int> Selected(const model& m, const char* what) {
  if (!m.GetTrajectoryFile()) throw Error(std::string(what) + "() : trajectory file not open!");
  std::vector<int> out;
  for (const auto& a : m.atom_list)
    if (a->IsSelected()) out.push_back(a->index);
  if (out.empty()) throw Error(std::string(what) + "() : no selected atoms!");
  return out;
}

void ReadFrame(model& m, int frame) {
  m.SetCurrentFrame(frame);
  ReadTrajectoryFrame(m);
}

}  // namespace

std::vector<AtomFluctuation> EvaluateBFact(model& m) {
  m.UpdateIndex();
  const std::vector<int> atoms = Selected(m, "EvaluateBFact");
  const int frames = m.GetTotalFrames();
  // A run shorter than one stored frame (fewer than 100 simulation steps) leaves a file with none: there is no
  // fluctuation to give, not one of 0.
  if (frames < 1) throw Error("EvaluateBFact() : the trajectory holds no frames.");
  std::vector<std::array<double, 3>> mean(atoms.size(), {0, 0, 0});
  for (int f = 0; f < frames; ++f) {
    ReadFrame(m, f);
    for (std::size_t i = 0; i < atoms.size(); ++i)
      for (int k = 0; k < 3; ++k) mean[i][k] += m.atom_list[atoms[i]]->GetCRD(0)[k] / frames;
  }
  std::vector<AtomFluctuation> out;
  for (int a : atoms) out.push_back({a});
  for (int f = 0; f < frames; ++f) {
    ReadFrame(m, f);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      const float* p = m.atom_list[atoms[i]]->GetCRD(0);
      double d2 = 0;
      for (int k = 0; k < 3; ++k) d2 += (p[k] - mean[i][k]) * (p[k] - mean[i][k]);
      out[i].mean_square += d2 / frames;
    }
  }
  for (AtomFluctuation& a : out) a.b_factor = 8 * std::numbers::pi * std::numbers::pi / 3 * 100 * a.mean_square;
  return out;
}

std::vector<AtomDiffusion> EvaluateDiffConst(model& m, double dt) {
  m.UpdateIndex();
  const std::vector<int> atoms = Selected(m, "EvaluateDiffConst");
  const int frames = m.GetTotalFrames();
  if (frames < 2) throw Error("EvaluateDiffConst() : a diffusion constant needs at least two frames.");
  ReadFrame(m, 0);
  std::vector<std::array<float, 3>> start;
  for (int a : atoms) {
    const float* p = m.atom_list[a]->GetCRD(0);
    start.push_back({p[0], p[1], p[2]});
  }
  std::vector<AtomDiffusion> out;
  for (int a : atoms) out.push_back({a});
  for (int f = 1; f < frames; ++f) {
    ReadFrame(m, f);
    const double t = f * dt;  // fs
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      const float* p = m.atom_list[atoms[i]]->GetCRD(0);
      double d2 = 0;
      for (int k = 0; k < 3; ++k) d2 += (p[k] - start[i][k]) * (p[k] - start[i][k]);
      out[i].value += d2 * 1e-14 / (t * 1e-15);  // nm^2 to cm^2 over fs to s
    }
  }
  for (AtomDiffusion& a : out) {
    a.value /= frames - 1;
    a.constant = a.value / 6;
  }
  return out;
}

}  // namespace osprey::mm
