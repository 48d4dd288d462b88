#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <random>

#include "geometry/bonds.h"
#include "mm/forcefield/tripos52_engine.h"
#include "mm/run/dynamics.h"
#include "mm/run/minimiser.h"
#include "mm/run/structure.h"
#include "mm/run/trajectory.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

atom& Add(model& m, int z, double x, double y = 0, double w = 0) {
  return m.AddAtom(atom(element(z), Position{float(x), float(y), float(w)}));
}
void Bond(model& m, atom& a, atom& b, int order = 1) { m.AddBond(bond(&a, &b, bondtype(order))); }

// Benzene (Angstrom) as Open Babel writes it from a Z-matrix, puckered and stretched a little.
molData Benzene(double pucker) {
  molData record;
  record.steps.resize(1);
  for (int i = 0; i < 6; ++i) {
    const double a = i * std::numbers::pi / 3;
    record.AddAtom(6, Vector3{1.45 * std::cos(a), 1.45 * std::sin(a), i % 2 ? pucker : -pucker});
    record.AddAtom(1, Vector3{2.5 * std::cos(a), 2.5 * std::sin(a), 0});
  }
  BuildBonds(record);
  return record;
}

// Each engine of the table: central differences on the coordinates against the gradient.
TEST(Gradient, CentralDifferencesAgree) {
  // Each case: a model, and whether its engine is the minimum-image one in a periodic box.
  std::vector<std::function<std::unique_ptr<model>()>> cases = {
      [] {  // benzene puckered, with a torsion constraint and a wall that reaches it
        molData record = Benzene(0.15);
        auto built = BuildModel(record, record.elements);
        built.engine_model->use_boundary_potential = true;
        built.engine_model->boundary_potential_radius1 = 0.2;
        return std::move(built.engine_model);
      },
      [] {  // propyne (a linear group) and a distance constraint
        auto m = std::make_unique<model>();
        atom& c1 = Add(*m, 6, 0, 0.01, 0);
        atom& c2 = Add(*m, 6, 0.121, 0.0, 0.004);
        atom& c3 = Add(*m, 6, 0.267, 0.003, 0);
        atom& h = Add(*m, 1, -0.107, 0.02, 0);
        Bond(*m, c1, c2, 3), Bond(*m, c2, c3), Bond(*m, c1, h);
        for (int i = 0; i < 3; ++i) Bond(*m, c3, Add(*m, 1, 0.31, 0.1 * std::cos(i * 2.1), 0.1 * std::sin(i * 2.1)));
        DistanceConstraint dc(&h, &c3);
        dc.type = 3, dc.mindist = 0.5f, dc.minFC = 1000, dc.maxdist = 0.3f, dc.maxFC = 1000;
        m->AddConstraint(dc);
        return m;
      },
      [] {  // two waters in a box of 1.2 nm half edge, nearer through the box wall than directly
        auto m = std::make_unique<model>();
        for (double x : {-1.05, 0.45}) {  // 0.9 nm apart through the wall: in the switched range
          atom& o = Add(*m, 8, x, 0.02, 0.01);
          Bond(*m, o, Add(*m, 1, x + 0.096, 0.0, 0.0));
          Bond(*m, o, Add(*m, 1, x - 0.024, 0.093, -0.003));
        }
        m->periodic_box_HALFdim = {1.2, 1.3, 1.25};
        return m;
      },
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    auto m = cases[c]();
    std::unique_ptr<engine> periodic;
    if (c == 2) {
      m->SortGroups(false);
      m->GetCurrentSetup().UpdateSetupInfo();
      periodic = std::make_unique<eng1_mm_tripos52_mim>(m->GetCurrentSetup(), 1);
    } else {
      m->GetCurrentSetup().CreateEngine();
    }
    engine& e = periodic ? *periodic : *m->GetCurrentSetup().GetCurrentEngine();
    CopyCRD(*m, e, 0);
    if (c == 0) {
      auto& a = m->atom_list;
      ASSERT_TRUE(e.SetTorsionConstraint(a[0].get(), a[2].get(), a[4].get(), a[6].get(), 0.3, 50.0, true));
    }
    e.Compute(1, false);
    const std::vector<double> analytic = e.gradient;
    std::array<double, 3> net{}, torque{};
    for (std::size_t i = 0; i < e.crd.size(); ++i) {
      const double saved = e.crd[i], h = 1e-6;
      e.crd[i] = saved + h;
      e.Compute(0, false);
      const double up = e.energy;
      e.crd[i] = saved - h;
      e.Compute(0, false);
      e.crd[i] = saved;
      const double numeric = (up - e.energy) / (2 * h);
      EXPECT_NEAR(analytic[i], numeric, 1e-6 * std::max(1.0, std::fabs(numeric))) << "case " << c << " " << i;
      net[i % 3] += analytic[i];
    }
    for (std::size_t a = 0; a < e.crd.size() / 3; ++a) {
      const double* x = &e.crd[3 * a];
      const double* g = &analytic[3 * a];
      torque[0] += x[1] * g[2] - x[2] * g[1], torque[1] += x[2] * g[0] - x[0] * g[2], torque[2] += x[0] * g[1] - x[1] * g[0];
    }
    for (int k = 0; k < 3; ++k) {
      if (c == 2) {
        EXPECT_NEAR(net[k], 0, 1e-6);
      }
      if (c == 1) {
        EXPECT_NEAR(net[k], 0, 1e-6);
        EXPECT_NEAR(torque[k], 0, 1e-6);
      }
    }
  }
}

struct Quadratic : conjugate_gradient {
  std::array<double, 2> x{3, -2}, g{};
  Quadratic() : conjugate_gradient(10, 0.1, 10) {
    for (int i = 0; i < 2; ++i) AddVariable(&x[i], &g[i]);
  }
  double GetValue() override { return 2 * x[0] * x[0] + x[1] * x[1] + x[0] * x[1] - x[0]; }
  double GetGradient() override {
    g = {4 * x[0] + x[1] - 1, 2 * x[1] + x[0]};
    return GetValue();
  }
};
struct Rosenbrock : conjugate_gradient {
  std::array<double, 2> x{-1.2, 1}, g{};
  Rosenbrock() : conjugate_gradient(2, 0.01, 1) {
    for (int i = 0; i < 2; ++i) AddVariable(&x[i], &g[i]);
  }
  double GetValue() override { return (1 - x[0]) * (1 - x[0]) + 100 * std::pow(x[1] - x[0] * x[0], 2); }
  double GetGradient() override {
    g = {-2 * (1 - x[0]) - 400 * x[0] * (x[1] - x[0] * x[0]), 200 * (x[1] - x[0] * x[0])};
    return GetValue();
  }
};

TEST(Minimiser, SolvesAQuadraticAndRosenbrock) {
  Quadratic q;
  for (int i = 0; i < 20; ++i) q.TakeCGStep(CG_GRADIENT_SECANT);
  EXPECT_NEAR(q.x[0], 2.0 / 7, 1e-6);
  EXPECT_NEAR(q.x[1], -1.0 / 7, 1e-6);
  Rosenbrock r;
  for (int i = 0; i < 3000; ++i) r.TakeCGStep(CG_GRADIENT_SECANT);
  EXPECT_NEAR(r.x[0], 1.0, 1e-3);
  EXPECT_NEAR(r.x[1], 1.0, 2e-3);
}

// One variable on f = (x - c)^2 + shift, whose gradient can be made to lie. With unit steps the trials are
// followed in x: from x = 0 towards c = 3 the default step lands at x = 1.
struct Parabola : conjugate_gradient {
  double x, g = 0, centre, shift;
  std::optional<double> false_gradient;
  Parabola(double from, double c, double y0, double step, double longest)
      : conjugate_gradient(100, step, longest), x(from), centre(c), shift(y0) {
    AddVariable(&x, &g);
  }
  double GetValue() override { return (x - centre) * (x - centre) + shift; }
  double GetGradient() override {
    g = false_gradient.value_or(2 * (x - centre));
    return GetValue();
  }
};

// Each line search by its own rule on a parabola, the fallback that finds nothing, the restarts of the direction,
// and atoms that the optimiser may not move.
TEST(Minimiser, LineSearchesFallbackRestartsAndLockedAtoms) {
  struct Case {
    LineSearch mode;
    double longest, shift;
    double x, step;  // where the step ends, and the length it reports
    double tolerance;
  };
  const Case cases[] = {
      {CG_FIXED_STEP, 10, 0, 1.0, 1.0, 1e-12},   // one trial of the default step, x = 1
      {CG_STEP_SCAN, 10, 0, 2.15, 2.15, 1e-12},  // x = 1, 2.15 better, 4.6225 worse: two successes end it
      {CG_STEP_SCAN, 1.5, 0, 1.5, 1.5, 1e-12},   // the growth is damped to the longest step
      {CG_VALUE_NEWTON, 10, 0, 3.0, 3.0, 1e-3},  // to the minimum, within half the difference step
      {CG_VALUE_ROOT, 10, -1, 2.0, 2.0, 1e-6},   // to the nearer zero of f - 1, not to the minimum
      {CG_GRADIENT_SECANT, 10, 0, 3.0, 3.0, 1e-9},
  };
  for (const Case& c : cases) {
    Parabola p(0, 3, c.shift, 1.0, c.longest);
    p.TakeCGStep(c.mode);
    EXPECT_NEAR(p.x, c.x, c.tolerance) << c.mode << " " << c.longest;
    EXPECT_NEAR(p.best_step, c.step, c.tolerance) << c.mode;
    EXPECT_NEAR(p.best_value, p.GetValue(), 1e-12) << c.mode;
  }
  // A gradient that points uphill: every trial and the fallback are worse, and x stays exactly where it was.
  Parabola uphill(0.3, 0.3, 0, 0.1, 10);
  uphill.false_gradient = 1.0;
  for (LineSearch mode : {CG_GRADIENT_SECANT, CG_VALUE_NEWTON, CG_STEP_SCAN}) {
    uphill.TakeCGStep(mode);
    EXPECT_EQ(uphill.x, 0.3) << mode;
    EXPECT_EQ(uphill.best_step, 0.0) << mode;
  }
  // Restart interval 2: steepest descent on steps 1, 3, 5, conjugate directions between.
  Rosenbrock r;
  for (int step = 1; step <= 6; ++step) {
    r.TakeCGStep(CG_GRADIENT_SECANT);
    EXPECT_EQ(r.beta == 0.0, step % 2 == 1) << step;
  }
  // A locked carbon keeps the engine's coordinates bit for bit while the rest of the ring relaxes about it.
  molData record = Benzene(0.2);
  BuiltModel built = BuildModel(record, record.elements);
  model& m = *built.engine_model;
  m.atom_list[0]->SetLocked(true);
  engine* e = EngineWithModelCoordinates(m);
  ASSERT_NE(e, nullptr);
  const std::size_t locked = 3 * static_cast<std::size_t>(m.atom_list[0]->setup_index);
  const std::size_t free = 3 * static_cast<std::size_t>(m.atom_list[2]->setup_index);
  const std::vector<double> start = e->crd;
  geomopt opt(*e, 100, 0.025, 10.0);
  EXPECT_EQ(opt.variables.size(), 3 * (m.atom_list.size() - 1));
  for (int step = 0; step < 40; ++step) opt.TakeCGStep(CG_GRADIENT_SECANT);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(e->crd[locked + k], start[locked + k]) << k;
  EXPECT_GT(std::fabs(e->crd[free + 2] - start[free + 2]), 1e-3);
}

TEST(GeometryOptimisation, BenzeneStaysPlanarAndFramesGoDownhill) {
  molData record = Benzene(0.1);
  const molData before = record;
  BuiltModel built = BuildModel(record, record.elements);
  for (auto& b : built.engine_model->bond_list)
    if (b->atmr[0]->el.GetAtomicNumber() == 6 && b->atmr[1]->el.GetAtomicNumber() == 6) {
      EXPECT_EQ(b->bt.GetValue(), kConjugated);
    }
  GeomOptSettings settings{.ask_settings = false, .limit_steps = true, .max_steps = 300};
  std::vector<Frame> frames;
  DoGeomOpt(*built.engine_model, settings, [&](const Frame& f) { frames.push_back(f); return false; });
  ASSERT_GE(frames.size(), 2u);
  ASSERT_LE(frames.size(), 301u);
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_LE(frames[i].energy, frames[i - 1].energy + 1e-9);
  const EnergyResult final_energy = CalcEnergy(*built.engine_model);
  EXPECT_NEAR(final_energy.energy, frames.back().energy, 1e-3);
  EXPECT_EQ(final_energy.missing, "");  // every ring term has a row with its own constant
  AppendFrames(record, built, frames);
  EXPECT_EQ(record.NumberOfSteps(), static_cast<int>(frames.size()) + 1);

  // A run from a structure whose energy was never calculated: its start step gets its energy first, that of the
  // geometry it holds, so the curve of all steps starts above the first frame and never rises.
  molData fresh = Benzene(0.1);
  BuiltModel run = BuildModel(fresh, fresh.elements);
  const EnergyResult start = StoreEnergy(fresh, *run.engine_model);
  EXPECT_EQ(fresh.steps[0].energy1, start.energy);
  EXPECT_TRUE(fresh.values.hasEnergy1);
  BuiltModel unmoved = BuildModel(before, before.elements);
  EXPECT_NEAR(start.energy, CalcEnergy(*unmoved.engine_model).energy, 1e-9);
  std::vector<Frame> run_frames;
  DoGeomOpt(*run.engine_model, settings, [&](const Frame& f) { run_frames.push_back(f); return false; });
  AppendFrames(fresh, run, run_frames);
  ASSERT_EQ(fresh.NumberOfSteps(), static_cast<int>(run_frames.size()) + 1);
  EXPECT_GT(fresh.steps[0].energy1, fresh.steps[1].energy1);
  for (int i = 1; i < fresh.NumberOfSteps(); ++i)
    EXPECT_LE(fresh.steps[i].energy1.value(), fresh.steps[i - 1].energy1.value() + 1e-9);
  GeomOptSettings limited{.ask_settings = false, .limit_steps = true, .max_steps = 5};
  BuiltModel again = BuildModel(Benzene(0.3), record.elements);
  int count = 0;
  DoGeomOpt(*again.engine_model, limited, [&](const Frame&) { return ++count, false; });
  EXPECT_EQ(count, 6);
  const auto& last = frames.back().positions;
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(last[0][k], 0.0);
  for (int i = 0; i < 6; ++i) {
    const auto& a = last[2 * i];
    const auto& b = last[(2 * i + 2) % 12];
    const double r = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    EXPECT_GT(r, 1.39);
    EXPECT_LT(r, 1.41);
  }
  // Planarity: every atom within 0.01 A of the plane of three carbons.
  std::array<double, 3> u{}, v{};
  for (int k = 0; k < 3; ++k) u[k] = last[4][k] - last[0][k], v[k] = last[8][k] - last[0][k];
  const std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double nl = std::hypot(n[0], n[1], n[2]);
  for (const auto& p : last) EXPECT_LT(std::fabs((p[0] * n[0] + p[1] * n[1] + p[2] * n[2]) / nl), 0.01);
  (void)before;
}

// A run that blows up gives a frame with a position that is no number: the frame is refused whole, with its step,
// and the frames before it stay as they were.
TEST(GeometryOptimisation, AFrameWithAnUnusablePositionAddsNoStep) {
  molData record = Benzene(0.1);
  BuiltModel built = BuildModel(record, record.elements);
  GeomOptSettings settings{.ask_settings = false, .limit_steps = true, .max_steps = 1};
  std::vector<Frame> frames;
  DoGeomOpt(*built.engine_model, settings, [&](const Frame& f) { frames.push_back(f); return false; });
  ASSERT_EQ(frames.size(), 2u);
  frames[1].positions[7][1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THAT([&] { AppendFrames(record, built, frames); }, FailsWith("An atom's position is not a usable number."));
  ASSERT_EQ(record.NumberOfSteps(), 2);
  EXPECT_EQ(record.Frame(), 1);
  for (const AtomRecord& a : record.atoms) {
    EXPECT_TRUE(a.HasPosition(1));
    EXPECT_FALSE(a.HasPosition(2));
  }
}

// A dummy atom at the ring's centre (a Z-matrix's reference point) takes no part in the run but stays at the centre
// of every frame, although the frames put the first carbon at the origin; frames added one at a time, as the
// Mechanics window shows them, keep it there too.
TEST(GeometryOptimisation, DummyAtomsStayWithTheirMolecule) {
  for (const bool one_at_a_time : {false, true}) {
    SCOPED_TRACE(one_at_a_time ? "frame by frame" : "all frames");
    molData record = Benzene(0.1);
    const AtomId dummy = record.AddAtom(0, Vector3{0, 0, 0}).id;
    BuiltModel built = BuildModel(record, record.elements);
    ASSERT_EQ(built.engine_model->GetAtomCount(), 12u);
    GeomOptSettings settings{.ask_settings = false, .limit_steps = true, .max_steps = 20};
    std::vector<Frame> frames;
    DoGeomOpt(*built.engine_model, settings, [&](const Frame& f) {
      if (one_at_a_time) AppendFrames(record, built, {f});
      frames.push_back(f);
      return false;
    });
    if (!one_at_a_time) AppendFrames(record, built, frames);
    ASSERT_EQ(record.NumberOfSteps(), 1 + static_cast<int>(frames.size()));
    for (int frame = 1; frame < record.NumberOfSteps(); ++frame) {
      Vector3 centre{};
      for (const AtomRecord& a : record.atoms)
        if (a.element == 6) centre = centre + a.GetPosition(frame) / 6.0;
      const Vector3 off = record.atoms.Find(dummy)->GetPosition(frame) - centre;
      EXPECT_LT(off.Length(), 0.02) << "frame " << frame;
    }
  }
}

// Each limit ends the run by itself and is named as the reason.
TEST(GeometryOptimisation, SaysWhyItStopped) {
  const ElementTable& elements = Benzene(0).elements;
  struct Case {
    const char* name;
    GeomOptSettings settings;
    int cancel_at;  // frames after which the sink cancels; 0 never
    RunEnd end;
    int frames;  // 0: any number below the step limit
  };
  const std::vector<Case> cases = {
      {"no steps", {.ask_settings = false, .limit_steps = true, .max_steps = 0}, 0, RunEnd::StepLimit, 1},
      {"gradient",
       {.ask_settings = false, .limit_steps = true, .limit_gradient = true, .min_gradient = 50},
       0,
       RunEnd::Gradient,
       0},
      {"energy change",
       {.ask_settings = false, .limit_steps = true, .limit_delta_e = true, .min_delta_e = 0.5},
       0,
       RunEnd::DeltaE,
       0},
      {"cancel", {.ask_settings = false}, 4, RunEnd::Cancelled, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuiltModel built = BuildModel(Benzene(0.2), elements);
    GeomOptSettings settings = c.settings;
    int frames = 0;
    const RunEnd end = DoGeomOpt(*built.engine_model, settings, [&](const Frame&) { return ++frames == c.cancel_at; });
    EXPECT_EQ(end, c.end);
    if (c.frames)
      EXPECT_EQ(frames, c.frames);
    else
      EXPECT_LT(frames, 2501);
  }
  EXPECT_EQ(DescribeRunEnd(RunEnd::StepLimit, 1, {.max_steps = 0}),
            "Stopped at the step limit of 0 steps after the first, 1 in all.");
  EXPECT_EQ(DescribeRunEnd(RunEnd::StepLimit, 2501, {.max_steps = 2500}),
            "Stopped at the step limit of 2500 steps after the first, 2501 in all.");
  EXPECT_EQ(DescribeRunEnd(RunEnd::Gradient, 12, {.min_gradient = 0.001}),
            "Converged after 12 steps: the gradient is below 0.001 kJ/(mol nm).");

  // An optimised structure run again: the steps find nothing lower, and the run says so before its step limit.
  BuiltModel built = BuildModel(Benzene(0.2), elements);
  GeomOptSettings first{.ask_settings = false, .limit_steps = true, .max_steps = 2000};
  DoGeomOpt(*built.engine_model, first, [](const Frame&) { return false; });
  GeomOptSettings again{.ask_settings = false, .limit_steps = true, .max_steps = 40};
  int frames = 0;
  EXPECT_EQ(DoGeomOpt(*built.engine_model, again, [&](const Frame&) { return ++frames, false; }), RunEnd::NoProgress);
  EXPECT_LT(frames, 41);
}

// One step from one state, with and without the controls: the thermostat scales the velocities by the fourth root
// of w = (T0 / T - 1) dt / tau + 1, T counted over the unlocked atoms; a locked atom keeps place, velocity and
// acceleration; pressure control without a box changes nothing.
TEST(Dynamics, ThermostatFactorLockedAtomsAndPressureWithoutABox) {
  struct Run {
    BuiltModel built = BuildModel(Benzene(0.1), Benzene(0).elements);
    engine* e;
    std::unique_ptr<moldyn> md;
    Run() {
      built.engine_model->atom_list[0]->SetLocked(true);
      e = EngineWithModelCoordinates(*built.engine_model);
      md = std::make_unique<moldyn>(*e, 1.0);
      std::mt19937 random(3);
      for (std::size_t c = 0; c < md->vel.size(); ++c) {
        md->vel[c] = std::uniform_real_distribution<double>(-1, 1)(random);
        md->acc[c] = std::uniform_real_distribution<double>(-100, 100)(random);
      }
      md->temperature_rtime = 100.0;  // dt / tau = 0.01
    }
  };
  Run plain, hot, pressed;
  const std::size_t locked = 3 * static_cast<std::size_t>(plain.built.engine_model->atom_list[0]->setup_index);
  const std::vector<double> crd = plain.e->crd, vel = plain.md->vel, acc = plain.md->acc;
  plain.md->TakeMDStep(false, false);
  // The hand formula of the temperature, over the eleven atoms that may move.
  const double T = (2.0 / 3.0) * plain.md->ekin * 1000.0 / (11 * 8.31451);
  EXPECT_NEAR(plain.md->KineticEnergyToTemperature(plain.md->ekin), T, 1e-9 * T);
  hot.md->target_temperature = T / 2;  // twice as hot as the target: w = 0.995
  hot.md->TakeMDStep(true, false);
  const double f = std::pow(0.995, 0.25);
  for (std::size_t c = 0; c < vel.size(); ++c) EXPECT_NEAR(hot.md->vel[c], plain.md->vel[c] * f, 1e-12) << c;
  EXPECT_NEAR(hot.md->ekin, plain.md->ekin * std::sqrt(0.995), 1e-9 * plain.md->ekin);
  pressed.md->TakeMDStep(false, true);
  EXPECT_EQ(pressed.e->crd, plain.e->crd);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(plain.e->crd[locked + k], crd[locked + k]);
    EXPECT_EQ(plain.md->vel[locked + k], vel[locked + k]);
    EXPECT_EQ(plain.md->acc[locked + k], acc[locked + k]);
  }
  EXPECT_NE(plain.e->crd[locked + 3], crd[locked + 3]);
}

TEST(Dynamics, LoneBondPeriodAndTrajectoryFile) {
  model m;
  Bond(m, Add(m, 6, -0.0790), Add(m, 6, 0.0790));  // 0.004 nm stretched
  const std::string path = (std::filesystem::temp_directory_path() / "mm_test.traj").string();
  MolDynSettings settings{.ask_settings = false, .heating_steps = 0, .equilibration_steps = 0,
                          .simulation_steps = 1000, .cooling_steps = 0, .time_step = 0.1,
                          .constant_temperature = false, .trajectory_file = path};
  std::vector<double> x;
  m.GetCurrentSetup().CreateEngine();
  std::vector<Frame> frames;
  DoMolDyn(m, settings, [&](const Frame& f) { frames.push_back(f); return false; });
  EXPECT_EQ(frames.size(), 10u);
  EXPECT_EQ(std::filesystem::file_size(path), 16u + 10u * (20u + 12u * 2u));
  OpenTrajectory(m, path);
  EXPECT_EQ(m.GetTotalFrames(), 10);
  m.SetCurrentFrame(9);
  ReadTrajectoryFrame(m);
  EXPECT_NEAR(m.atom_list[0]->GetCRD(0)[0] * 10, frames.back().positions[0][0], 1e-5);
  m.CloseTrajectory();
  EXPECT_TRUE(std::filesystem::exists(TrajectoryLogName(path)));

  // Cancelled at the third frame: the header counts the three frames the file holds.
  int shown = 0;
  EXPECT_EQ(DoMolDyn(m, settings, [&](const Frame&) { return ++shown == 3; }), RunEnd::Cancelled);
  OpenTrajectory(m, path);
  EXPECT_EQ(m.GetTotalFrames(), 3);
  m.CloseTrajectory();
  // A file that cannot be written is named, with the reason.
  settings.trajectory_file = path + ".missing/run.traj";
  try {
    DoMolDyn(m, settings, [](const Frame&) { return false; });
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("run.traj: No such file"), std::string::npos) << error.what();
  }
  EXPECT_EQ(TrajectoryLogName("/a.b/run"), "/a.b/run.log");

  // The period: the time between two maxima of the stretch, sampled every step.
  model one;
  Bond(one, Add(one, 6, -0.0790), Add(one, 6, 0.0790));
  one.GetCurrentSetup().CreateEngine();
  engine& e = *one.GetCurrentSetup().GetCurrentEngine();
  CopyCRD(one, e, 0);
  moldyn md(e, 0.01);
  std::vector<double> length;
  for (int n = 0; n < 5000; ++n) {
    md.TakeMDStep(false, false);
    length.push_back(e.crd[3] - e.crd[0]);
  }
  std::vector<int> minima;
  for (std::size_t n = 1; n + 1 < length.size(); ++n)
    if (length[n] < length[n - 1] && length[n] <= length[n + 1]) minima.push_back(static_cast<int>(n));
  ASSERT_GE(minima.size(), 2u);
  EXPECT_NEAR((minima.back() - minima.front()) * 0.01 / (minima.size() - 1), 21.14, 0.05);
}

// The four phases of a run: a structure frame every 100 steps with the thermostat's target of its step (0 at the
// start of heating, T0 from equilibration on, falling through cooling), and trajectory frames from the simulation
// on, cooling included, while the header counts the simulation's alone.
TEST(Dynamics, PhasesFramesAndTrajectoryCount) {
  model m;
  Bond(m, Add(m, 6, -0.0790), Add(m, 6, 0.0790));
  m.GetCurrentSetup().CreateEngine();
  const std::string path = (std::filesystem::temp_directory_path() / "mm_test_phases.traj").string();
  MolDynSettings settings{.ask_settings = false,
                          .heating_steps = 100,
                          .equilibration_steps = 100,
                          .simulation_steps = 1000,
                          .cooling_steps = 200,
                          .time_step = 0.1,
                          .target_temperature = 300,
                          .trajectory_file = path};
  std::vector<double> targets;
  EXPECT_EQ(DoMolDyn(m, settings, [&](const Frame& f) { return targets.push_back(*f.temperature), false; }),
            RunEnd::AllSteps);
  std::vector<double> expected(14, 300.0);  // n = 0, 100, ..., 1300
  expected[0] = 0;
  expected[13] = 150;  // cooling set at n = 1300: (200 - 100) / 200 T0
  EXPECT_EQ(targets, expected);
  EXPECT_EQ(std::filesystem::file_size(path), 16u + 12u * (20u + 12u * 2u));  // n = 200 .. 1300
  OpenTrajectory(m, path);
  EXPECT_EQ(m.GetTotalFrames(), 10);
  m.CloseTrajectory();
  std::filesystem::remove(path);
  std::filesystem::remove(TrajectoryLogName(path));
}

}  // namespace
}  // namespace osprey::mm

namespace osprey::mm {
namespace {

// The table of kinds that stands for every pair gives the energies and gradient of the full pair list.
TEST(Pairs, TableMatchesTheFullList) {
  molData record = Benzene(0.2);
  record.AddAtom(8, Vector3{0.3, 0.2, 3.1});
  record.AddAtom(1, Vector3{0.3, 1.1, 3.4});
  record.AddAtom(1, Vector3{0.3, -0.7, 3.4});
  BuildBonds(record);
  BuiltModel built = BuildModel(record, record.elements);
  model& m = *built.engine_model;
  m.GetCurrentSetup().CreateEngine();
  auto& e = dynamic_cast<eng1_mm_tripos52_bp&>(*m.GetCurrentSetup().GetCurrentEngine());
  CopyCRD(m, e, 0);
  const std::vector<PairTerm> list = BuildPairs(e, nullptr, [&](int i, int j, bool is14) {
    return e.tables.GetVDWParams(*e.stp->mm_atmtab[i], *e.stp->mm_atmtab[j], is14);
  });
  EXPECT_EQ(e.pairs.Size(), list.size());
  std::fill(e.gradient.begin(), e.gradient.end(), 0.25);
  const PairEnergy from_list = EvaluatePairs(e, list, std::nullopt, true);
  const std::vector<double> gradient = e.gradient;
  std::fill(e.gradient.begin(), e.gradient.end(), 0.25);
  const PairEnergy from_table = EvaluatePairTable(e, e.pairs, true);
  EXPECT_NE(from_table.coulomb, 0.0);
  EXPECT_NEAR(from_table.vdw, from_list.vdw, 1e-12 * std::fabs(from_list.vdw));
  EXPECT_NEAR(from_table.coulomb, from_list.coulomb, 1e-12 * std::fabs(from_list.coulomb));
  for (std::size_t i = 0; i < gradient.size(); ++i) EXPECT_NEAR(e.gradient[i], gradient[i], 1e-10) << i;
}

}  // namespace
}  // namespace osprey::mm

namespace osprey::mm {
namespace {

// The ESFF options keep what a ticked box once set: an unticked box changes nothing.
TEST(EsffSettings, TickedLimitsStay) {
  esffSettings settings;
  EXPECT_TRUE(settings.limit_steps);
  EXPECT_EQ(settings.max_steps, 10);
  settings.TakeTicked({.limit_steps = true, .max_steps = 2500, .limit_delta_e = true, .min_delta_e = 1e-5});
  settings.TakeTicked({.limit_steps = false, .max_steps = 7, .limit_delta_e = false, .min_delta_e = 3});
  EXPECT_TRUE(settings.limit_delta_e);
  EXPECT_EQ(settings.min_delta_e, 1e-5);
  EXPECT_EQ(settings.max_steps, 2500);
  EXPECT_FALSE(settings.limit_gradient);
  settings.SetDefaults();
  EXPECT_FALSE(settings.limit_delta_e);
  EXPECT_EQ(settings.min_delta_e, 0.001);
}

}  // namespace
}  // namespace osprey::mm
