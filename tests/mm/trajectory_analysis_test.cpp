#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>

#include "mm/run/runs.h"
#include "mm/run/trajectory.h"
#include "mm/run/trajectory_analysis.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

// A trajectory file written by its documented layout: frame f puts atom i at x(i, f) (nm).
std::string WriteTrajectory(const std::string& name, int atoms, int frames, const std::function<float(int, int, int)>& x) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path, std::ios::binary);
  out.write("traj_v11", 8);
  out.write(reinterpret_cast<const char*>(&atoms), 4);
  out.write(reinterpret_cast<const char*>(&frames), 4);
  for (int f = 0; f < frames; ++f) {
    const float head[5] = {0, 0, -1, -1, -1};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    for (int i = 0; i < atoms; ++i)
      for (int k = 0; k < 3; ++k) {
        const float v = x(i, f, k);
        out.write(reinterpret_cast<const char*>(&v), 4);
      }
  }
  return path;
}

float Wobble(int i, int f, int k) { return static_cast<float>(0.1 * i + 0.02 * std::sin(1.3 * f + i + 2 * k) + 0.001 * f * (k + 1)); }

// The same numbers from numpy: per atom the mean square fluctuation (nm^2) and the mean over frames 1.. of the
// squared displacement from frame 0 over the elapsed time, in cm^2/s.
std::vector<double> NumpyFigures(int atoms, int frames, double dt_fs) {
  std::ostringstream s;
  s.precision(9);
  s << "import numpy as np\nX=np.array([";
  for (int f = 0; f < frames; ++f) {
    s << "[";
    for (int i = 0; i < atoms; ++i) s << "[" << Wobble(i, f, 0) << "," << Wobble(i, f, 1) << "," << Wobble(i, f, 2) << "],";
    s << "],";
  }
  s << "],dtype=np.float32).astype(float)\n"
       "msf=((X-X.mean(0))**2).sum(-1).mean(0)\n"
       "t=np.arange(1,len(X))*" << dt_fs << "*1e-15\n"
       "v=((((X[1:]-X[0])**2).sum(-1))*1e-14/t[:,None]).mean(0)\n"
       "print(' '.join('%.12e'%x for x in np.concatenate([msf,v])))\n";
  std::istringstream in(RunPython(s.str()));
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

TEST(TrajectoryAnalyses, FluctuationsAndDiffusionOfTheSelectedAtoms) {
  model m;
  for (int i = 0; i < 4; ++i) m.AddAtom(atom(element(6), Position{0, 0, 0}));
  m.atom_list[1]->SetSelected(true);
  m.atom_list[3]->SetSelected(true);
  EXPECT_THROW(EvaluateBFact(m), Error);  // no trajectory open
  const int frames = 12;
  const std::string path = WriteTrajectory("osprey_analysis.traj", 4, frames, Wobble);
  OpenTrajectory(m, path);
  const std::vector<double> judge = NumpyFigures(4, frames, 2.0);
  ASSERT_EQ(judge.size(), 8u);

  const std::vector<AtomFluctuation> b = EvaluateBFact(m);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].atom, 1);
  EXPECT_EQ(b[1].atom, 3);
  for (int k = 0; k < 2; ++k) {
    const double msf = judge[b[k].atom];
    EXPECT_NEAR(b[k].mean_square, msf, 1e-6 * msf);
    EXPECT_NEAR(b[k].b_factor, 8 * std::numbers::pi * std::numbers::pi / 3 * 100 * msf, 1e-6 * b[k].b_factor);
  }
  EXPECT_EQ(m.GetCurrentFrame(), frames - 1);
  EXPECT_FLOAT_EQ(m.atom_list[0]->GetCRD(0)[0], Wobble(0, frames - 1, 0));  // every atom at the last frame

  const std::vector<AtomDiffusion> d = EvaluateDiffConst(m, 2.0);
  ASSERT_EQ(d.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const double value = judge[4 + d[k].atom];
    EXPECT_NEAR(d[k].value, value, 1e-5 * value);
    EXPECT_DOUBLE_EQ(d[k].constant, d[k].value / 6);
  }
  m.CloseTrajectory();

  // One frame: no fluctuation, and no time for a displacement.
  const std::string single = WriteTrajectory("osprey_single.traj", 4, 1, Wobble);
  OpenTrajectory(m, single);
  EXPECT_EQ(EvaluateBFact(m)[0].mean_square, 0.0);
  EXPECT_THROW(EvaluateDiffConst(m, 2.0), Error);
  for (auto& a : m.atom_list) a->SetSelected(false);
  EXPECT_THROW(EvaluateBFact(m), Error);
  m.CloseTrajectory();
  // A file cut off inside its last frame while it is open (a run still writing it, a full disk): that frame is
  // refused and the model keeps the frame before it.
  const std::string cut = WriteTrajectory("osprey_cut.traj", 4, 3, Wobble);
  OpenTrajectory(m, cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 8);
  m.SetCurrentFrame(1);
  ReadTrajectoryFrame(m);
  m.SetCurrentFrame(2);
  EXPECT_THROW(ReadTrajectoryFrame(m), Error);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(m.atom_list[i]->GetCRD(0)[2], Wobble(i, 1, 2)) << i;
  m.CloseTrajectory();
  // A header with a negative frame count is refused for what it is, not as a file cut off.
  const std::string negative = WriteTrajectory("osprey_negative.traj", 4, -3, Wobble);
  try {
    OpenTrajectory(m, negative);
    ADD_FAILURE() << "opened";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), negative + " announces -3 frames.");
  }
  // A simulation of fewer than 100 steps stores no frame: no fluctuation can be had from it.
  for (auto& a : m.atom_list) a->SetSelected(true);
  const std::string none = WriteTrajectory("osprey_none.traj", 4, 0, Wobble);
  OpenTrajectory(m, none);
  EXPECT_THAT([&] { EvaluateBFact(m); }, FailsWith("holds no frames"));
  EXPECT_THAT([&] { EvaluateDiffConst(m, 2.0); }, FailsWith("at least two frames"));
  m.CloseTrajectory();
  for (const std::string& p : {path, single, cut, negative, none}) {
    std::filesystem::remove(p);
    std::filesystem::remove(TrajectoryLogName(p));
  }
}

}  // namespace
}  // namespace osprey::mm
