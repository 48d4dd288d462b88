// Small organic molecules from XYZ files (made by scripts/mm_fixtures.sh) optimised by the Tripos 5.2 engine and
// judged against textbook geometry: mean bond lengths of organic molecules and the angles of the centre's
// hybridisation, with the measured angle at two-coordinate O, N and S centres where that differs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "geometry/bonds.h"
#include "mm/engine/setup.h"
#include "mm/run/dynamics.h"
#include "mm/run/structure.h"
#include "preferences/elements.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

molData ReadXyz(const std::string& name) {
  std::ifstream in(FixturePath("mm/" + name + ".xyz"));
  EXPECT_TRUE(in) << name;
  molData record;
  record.steps.resize(1);
  int count = 0;
  std::string line;
  in >> count;
  std::getline(in, line);
  std::getline(in, line);
  for (int i = 0; i < count; ++i) {
    std::string symbol;
    double x, y, z;
    in >> symbol >> x >> y >> z;
    record.AddAtom(ElementIndexOfSymbol(symbol).value(), Vector3{x, y, z});
  }
  BuildBonds(record);
  return record;
}

using Position3 = std::array<double, 3>;
double Distance(const Position3& a, const Position3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
double Angle(const Position3& a, const Position3& centre, const Position3& c) {
  double dot = 0;
  for (int k = 0; k < 3; ++k) dot += (a[k] - centre[k]) * (c[k] - centre[k]);
  return std::acos(std::clamp(dot / (Distance(a, centre) * Distance(c, centre)), -1.0, 1.0)) * 180 / std::numbers::pi;
}
double Dihedral(const Position3& a, const Position3& b, const Position3& c, const Position3& d) {
  const Vector3 p{a[0], a[1], a[2]}, q{b[0], b[1], b[2]}, r{c[0], c[1], c[2]}, s{d[0], d[1], d[2]};
  const Vector3 b1 = q - p, b2 = r - q, b3 = s - r;
  const Vector3 n1 = b1.Cross(b2), n2 = b2.Cross(b3);
  return std::atan2(n1.Cross(n2).Dot(b2) / b2.Length(), n1.Dot(n2)) * 180 / std::numbers::pi;
}

struct Optimised {
  BuiltModel built;
  Frame last;
  EnergyResult energy;
};
Optimised Optimise(const molData& record, int steps = 5000) {
  Optimised result{.built = BuildModel(record, record.elements)};
  GeomOptSettings settings{.ask_settings = false, .limit_steps = true, .max_steps = steps, .limit_gradient = true,
                           .min_gradient = 1e-4};
  DoGeomOpt(*result.built.engine_model, settings, [&](const Frame& f) { return result.last = f, false; });
  result.energy = CalcEnergy(*result.built.engine_model);
  return result;
}

// Textbook mean bond length (Angstrom) by elements, order and the carbons' neighbour counts.
double TextbookLength(const bond& b) {
  const atom* a = b.atmr[0];
  const atom* c = b.atmr[1];
  int za = a->el.GetAtomicNumber(), zc = c->el.GetAtomicNumber();
  if (za > zc) std::swap(a, c), std::swap(za, zc);
  const int order = b.bt.GetValue();
  const auto neighbours = [](const atom* x) { return static_cast<int>(x->cr_list.size()); };
  if (za == 1) {
    if (zc == 6) return neighbours(c) == 4 ? 1.09 : neighbours(c) == 3 ? 1.08 : 1.06;
    if (zc == 7) return 1.01;
    if (zc == 8) return 0.96;
    if (zc == 16) return 1.34;
  }
  if (za == 6 && zc == 6) {
    if (order == kConjugated) return 1.39;
    if (order == kDouble) return 1.335;
    if (order == kTriple) return 1.20;
    const int sp3 = (neighbours(a) == 4) + (neighbours(c) == 4);
    return sp3 == 2 ? 1.53 : 1.50;
  }
  if (za == 6 && zc == 7) return 1.47;
  if (za == 6 && zc == 8) return order == kDouble ? 1.21 : 1.43;
  if (za == 6 && zc == 9) return 1.35;
  if (za == 6 && zc == 16) return 1.82;
  if (za == 6 && zc == 17) return 1.77;
  ADD_FAILURE() << "no textbook length for " << za << "-" << zc;
  return 0;
}

// Measured angles (degrees) at the two- and three-coordinate O, N and S centres of the molecules below.
const std::map<std::string, double> kHeteroAngles = {
    {"water", 104.5},        {"methanol", 108.5},     {"ethanol", 108.5},       {"dimethyl_ether", 111.7},
    {"methanethiol", 96.5},  {"dimethyl_sulfide", 98.9}, {"methylamine", 107.0}, {"dimethylamine", 108.0},
    {"trimethylamine", 110.9},
};

TEST(Molecules, OptimiseToTextbookGeometryNamingTheDefaults) {
  const std::vector<std::string> names = {
      "methane",       "ethane",        "propane",      "butane",         "isobutane",      "cyclohexane",
      "ethene",        "propene",       "ethyne",       "benzene",        "toluene",        "methanol",
      "ethanol",       "dimethyl_ether", "acetaldehyde", "acetone",       "methylamine",    "dimethylamine",
      "trimethylamine", "fluoromethane", "chloromethane", "methanethiol", "dimethyl_sulfide", "water"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Optimised o = Optimise(ReadXyz(name));
    EXPECT_TRUE(o.energy.missing.empty()) << o.energy.missing;  // published and sourced rows alone
    const model& m = *o.built.engine_model;
    std::map<const atom*, int> index;
    for (std::size_t i = 0; i < m.atom_list.size(); ++i) index[m.atom_list[i].get()] = static_cast<int>(i);
    const auto& p = o.last.positions;
    for (const auto& b : m.bond_list) {
      const double r = Distance(p[index[b->atmr[0]]], p[index[b->atmr[1]]]);
      EXPECT_NEAR(r, TextbookLength(*b), 0.04) << b->atmr[0]->el.GetSymbol() << "-" << b->atmr[1]->el.GetSymbol();
    }
    for (const auto& centre : m.atom_list) {
      const auto& links = centre->cr_list;
      const int z = centre->el.GetAtomicNumber();
      double expected = links.size() == 4 ? 109.5 : links.size() == 3 ? 120.0 : 180.0;
      if (z != 6 && links.size() > 1) expected = kHeteroAngles.at(name);
      for (std::size_t i = 0; i < links.size(); ++i)
        for (std::size_t j = i + 1; j < links.size(); ++j) {
          const double angle = Angle(p[index[links[i].partner]], p[index[centre.get()]], p[index[links[j].partner]]);
          EXPECT_NEAR(angle, expected, 5.0) << links[i].partner->el.GetSymbol() << "-" << centre->el.GetSymbol() << "-"
                                            << links[j].partner->el.GetSymbol();
          if (name == "ethyne") {
            EXPECT_GT(angle, 179.0);
          }
        }
    }
  }
}

// Ethane with its hydrogens 10 degrees off eclipsed: the optimisation turns it to staggered.
TEST(Molecules, EthaneEndsStaggered) {
  molData record;
  record.steps.resize(1);
  record.AddAtom(6, Vector3{0, 0, 0});
  record.AddAtom(6, Vector3{0, 0, 1.53});
  const double tilt = 109.5 * std::numbers::pi / 180, r = 1.09;
  for (int end = 0; end < 2; ++end)
    for (int k = 0; k < 3; ++k) {
      const double phi = (120.0 * k + (end ? 10.0 : 0.0)) * std::numbers::pi / 180;
      const double z = end ? 1.53 - r * std::cos(tilt) : r * std::cos(tilt);
      record.AddAtom(1, Vector3{r * std::sin(tilt) * std::cos(phi), r * std::sin(tilt) * std::sin(phi), z});
    }
  BuildBonds(record);
  Optimised o = Optimise(record);
  const auto& p = o.last.positions;
  for (int a = 2; a < 5; ++a)
    for (int d = 5; d < 8; ++d) {
      const double phi = std::fabs(Dihedral(p[a], p[0], p[1], p[d]));
      const double off = std::fabs(std::fmod(phi, 120.0) - 60.0);
      EXPECT_LT(off, 2.0) << phi;
    }
}

// Butane from its optimised geometry with random velocities of 300 K: without a thermostat the total energy stays
// within 1 % of the kinetic energy over 10 ps at 0.5 fs; with the thermostat the mean temperature is 300 K.
TEST(Molecules, ButaneConservesEnergyAndKeepsItsTemperature) {
  for (const bool thermostat : {false, true}) {
    SCOPED_TRACE(thermostat);
    Optimised o = Optimise(ReadXyz("butane"));
    engine& e = *o.built.engine_model->GetCurrentSetup().GetCurrentEngine();
    CopyCRD(*o.built.engine_model, e, 0);
    moldyn md(e, 0.5);
    std::srand(7);
    std::array<double, 3> momentum{};
    for (std::size_t i = 0; i < md.mass.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        md.vel[3 * i + k] = std::rand() / double(RAND_MAX) - 0.5;
        momentum[k] += md.mass[i] * md.vel[3 * i + k];
      }
    for (std::size_t i = 0; i < md.mass.size(); ++i)
      for (int k = 0; k < 3; ++k) md.vel[3 * i + k] -= momentum[k] / md.tot_mass;
    md.SetKineticEnergy(md.TemperatureToKineticEnergy(300));
    md.target_temperature = 300;
    md.temperature_rtime = 50;
    e.Compute(1, false);
    for (std::size_t i = 0; i < md.mass.size(); ++i)
      for (int k = 0; k < 3; ++k) md.acc[3 * i + k] = -e.gradient[3 * i + k] / md.mass[i];
    // The drift: the mean total energy of the last picosecond against that of the first.
    double kinetic = 0, first = 0, last = 0, temperature = 0;
    const int steps = 20000, window = 2000;
    for (int n = 0; n < steps; ++n) {
      md.TakeMDStep(thermostat, false);
      const double ekin = md.GetKineticEnergy();
      kinetic += ekin / steps;
      temperature += md.KineticEnergyToTemperature(ekin) / steps;
      if (n < window) first += (ekin + md.epot) / window;
      if (n >= steps - window) last += (ekin + md.epot) / window;
    }
    const double drift = std::fabs(last - first);
    if (thermostat) {
      EXPECT_NEAR(temperature, 300, 15);
    } else {
      EXPECT_LT(drift, 0.01 * kinetic);
    }
  }
}

}  // namespace
}  // namespace osprey::mm
