#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <numeric>
#include <random>

#include "base/text.h"
#include "geometry/measure.h"
#include "loader/load_file.h"
#include "support/test_support.h"
#include "tools/trajectory/displacement.h"
#include "tools/trajectory/distance_series.h"
#include "tools/trajectory/distributions.h"
#include "tools/trajectory/occupancies.h"
#include "tools/trajectory/radial_distribution.h"
#include "tools/trajectory/spectra.h"

namespace osprey {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;

constexpr int kSi = 14, kNa = 11, kCl = 17, kCu = 29, kAr = 18, kC = 6, kFe = 26, kCo = 27;

// Cartesian positions, one list a frame, all in one cell.
molData Trajectory(const Matrix3& lattice, const std::vector<int>& elements,
                   const std::vector<std::vector<Vector3>>& frames) {
  molData record;
  record.cell = CellRecord{lattice};
  for (std::size_t f = 0; f < frames.size(); ++f) record.AddStep();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    AtomRecord atom{elements[i]};
    for (std::size_t f = 0; f < frames.size(); ++f) atom.SetPosition(static_cast<int>(f), frames[f][i]);
    record.AddAtom(std::move(atom));
  }
  return record;
}

struct Site {
  int element;
  Vector3 fractional;
};

// The conventional cell repeated n times along each axis, then described by the oblique basis (A, B, A + C) of the
// same lattice when `oblique` is set: the same crystal in a triclinic cell.
molData Crystal(double a, const std::vector<Site>& sites, int n, bool oblique) {
  const Matrix3 cube{{n * a, 0, 0}, {0, n * a, 0}, {0, 0, n * a}};
  std::vector<int> elements;
  std::vector<Vector3> positions;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        for (const Site& site : sites) {
          elements.push_back(site.element);
          positions.push_back((site.fractional + Vector3{1.0 * i, 1.0 * j, 1.0 * k}) * a);
        }
  Matrix3 lattice = cube;
  if (oblique) lattice[2] = cube[0] + cube[2];
  return Trajectory(lattice, elements, {positions});
}

std::vector<Site> Fcc(int element) {
  return {{element, {0, 0, 0}}, {element, {0.5, 0.5, 0}}, {element, {0.5, 0, 0.5}}, {element, {0, 0.5, 0.5}}};
}

std::vector<Site> RockSalt() {
  std::vector<Site> sites = Fcc(kNa);
  for (const Site& site : Fcc(kCl)) sites.push_back({kCl, site.fractional + Vector3{0.5, 0, 0}});
  return sites;
}

std::vector<Site> Diamond() {
  std::vector<Site> sites = Fcc(kSi);
  for (const Site& site : Fcc(kSi)) sites.push_back({kSi, site.fractional + Vector3{0.25, 0.25, 0.25}});
  return sites;
}

double ValueAt(const PropertySeries& series, double x, const std::vector<double>& values) {
  for (std::size_t i = 0; i + 1 < series.x.size(); ++i) {
    if (series.x[i] <= x && x < series.x[i + 1]) return values[i];
  }
  return values.back();
}

const PropertySeries& Curve(const PropertyItem& item, int set = 0) {
  return *item.record.dataSets.at(set).GetSeries(0, 0);
}

// Counts over all bins, and the count in the bin of one angle.
double Total(const PropertySeries& series) { return std::accumulate(series.y.begin(), series.y.end(), 0.0); }
double CountAt(const PropertySeries& series, double degrees) { return ValueAt(series, degrees, series.y); }

// ----- radial distribution

TEST(RadialDistribution, CountsShellsOfCrystalsBeyondHalfTheCell) {
  for (const bool oblique : {false, true}) {
    SCOPED_TRACE(oblique);
    // fcc, a = 4: 12 at 2.83, 6 at 4.00, 24 at 4.90 angstrom; every one of them beyond half of the 4 A cell.
    const molData copper = Crystal(4, Fcc(kCu), 1, oblique);
    const RadialDistribution fcc = ComputeRadialDistribution(copper, {.sortA = kCu, .sortB = kCu, .maxDistance = 6});
    const PropertySeries grid{.x = fcc.lowerEdges};
    EXPECT_NEAR(ValueAt(grid, 3.5, fcc.coordination), 12, 1e-9);
    EXPECT_NEAR(ValueAt(grid, 4.5, fcc.coordination), 18, 1e-9);
    EXPECT_NEAR(ValueAt(grid, 5.5, fcc.coordination), 42, 1e-9);
    // rock salt, a = 5.64: six Cl around each Na at 2.82 A, and the reverse.
    const molData salt = Crystal(5.64, RockSalt(), 1, oblique);
    for (const auto& [a, b] : {std::pair{kCl, kNa}, std::pair{kNa, kCl}}) {
      const RadialDistribution rdf = ComputeRadialDistribution(salt, {.sortA = a, .sortB = b, .maxDistance = 3.5});
      EXPECT_NEAR(rdf.coordination.back(), 6, 1e-9);
      EXPECT_EQ(Total(PropertySeries{.y = rdf.pairCounts}), 4 * 6);
    }
  }
}

// Independent points in a triclinic box, ten frames.
molData IdealGas(int count, int frames, unsigned seed) {
  const Matrix3 lattice{{12, 0, 0}, {3, 11, 0}, {-2, 4, 13}};
  std::mt19937 random{seed};
  std::uniform_real_distribution<double> unit{0, 1};
  std::vector<std::vector<Vector3>> positions(frames);
  for (auto& frame : positions)
    for (int i = 0; i < count; ++i) frame.push_back(Vector3{unit(random), unit(random), unit(random)} * lattice);
  std::vector<int> elements(count, kAr);
  for (int i = 0; i < count; i += 3) elements[i] = kNa;
  return Trajectory(lattice, elements, positions);
}

TEST(RadialDistribution, IdealGasTendsToOneAlsoBeyondHalfTheCellAndInASlab) {
  const molData gas = IdealGas(600, 10, 7);
  const auto mean = [](const RadialDistribution& rdf, double from, double to) {
    double sum = 0;
    int n = 0;
    for (std::size_t j = 0; j < rdf.g.size(); ++j) {
      if (rdf.lowerEdges[j] >= from && rdf.lowerEdges[j] < to) sum += rdf.g[j], ++n;
    }
    return sum / n;
  };
  const StepWindow all{1, 10, 1};
  const RadialDistribution like =
      ComputeRadialDistribution(gas, {.sortA = kAr, .sortB = kAr, .maxDistance = 9, .steps = all});
  EXPECT_NEAR(mean(like, 1, 5), 1, 0.02);
  EXPECT_NEAR(mean(like, 6, 9), 1, 0.02);  // half the cell's smallest width is under 6 A
  const RadialDistribution unlike =
      ComputeRadialDistribution(gas, {.sortA = kNa, .sortB = kAr, .maxDistance = 9, .steps = all});
  EXPECT_NEAR(mean(unlike, 1, 9), 1, 0.02);
  const RadialDistribution slab =
      ComputeRadialDistribution(gas, {.maxDistance = 3, .steps = all, .useZWindow = true, .zMin = 3, .zMax = 9});
  // Only atoms inside the 6 A slab count, so a shell of radius r loses r / 12 of its neighbours on average.
  EXPECT_NEAR(mean(slab, 0.8, 1.2), 1 - 1.0 / 12, 0.03);
}

TEST(RadialDistribution, BothComputationsAgreeOnAPair) {
  const molData gas = IdealGas(90, 3, 3);
  const RadialOptions options{.maxDistance = 5, .bins = 50, .steps = {1, 3, 2}};
  const PropertyItem all = PlotAllRadialDistributions(gas, options);
  ASSERT_EQ(all.record.dataSets.size(), 4);  // Na-Na, Na-Ar, Ar-Ar, all to all
  EXPECT_EQ(all.record.dataSets[1].name, "RDF Na Ar");
  EXPECT_EQ(all.record.dataSets[3].name, "RDF All to All");
  for (const auto& [set, a, b] : {std::tuple{0, kNa, kNa}, std::tuple{1, kNa, kAr}}) {
    RadialOptions pair = options;
    pair.sortA = a;
    pair.sortB = b;
    const PropertyItem one = PlotRadialDistribution(gas, pair);
    EXPECT_EQ(Curve(one).y, Curve(all, set).y);
    EXPECT_EQ(Curve(one).integral, Curve(all, set).integral);
  }
}

TEST(RadialDistribution, JudgedByAse) {
  const molData gas = IdealGas(64, 1, 11);
  std::string script =
      "import numpy as np\nfrom ase import Atoms\nfrom ase.geometry.analysis import Analysis\n"
      "cell = np.array([[12, 0, 0], [3, 11, 0], [-2, 4, 13]], float)\npos = np.array([";
  for (const AtomRecord& atom : gas.atoms) {
    const Vector3 p = atom.GetPosition(0);
    script += Sprintf("[%.12f, %.12f, %.12f],", p.x, p.y, p.z);
  }
  script +=
      "])\natoms = Atoms(numbers=[11 if i % 3 == 0 else 18 for i in range(64)], positions=pos, cell=cell, pbc=True)\n"
      "from ase.ga.utilities import get_rdf\n"
      "g = Analysis(atoms).get_rdf(rmax=4.8, nbins=48)[0]\n"
      "partial = get_rdf(atoms, 4.8, 48, elements=(11, 18), no_dists=True)\n"
      "print(' '.join('%.12f' % v for v in list(g) + list(partial)))\n";
  const std::string output = RunPython(script);
  const std::vector<std::string_view> words = SplitWords(output);
  const RadialDistribution all = ComputeRadialDistribution(gas, {.maxDistance = 4.8, .bins = 48});
  const RadialDistribution naAr =
      ComputeRadialDistribution(gas, {.sortA = kNa, .sortB = kAr, .maxDistance = 4.8, .bins = 48});
  ASSERT_EQ(words.size(), 96);
  // The judges' bins are centred on ours. Over all atoms they divide by N^2 pairs where there are N (N - 1); for two
  // sorts by nA N where there are nA nB (22 Na, 42 Ar).
  for (int j = 0; j < 48; ++j) {
    EXPECT_NEAR(std::stod(std::string{words[j]}), all.g[j] * 63 / 64, 1e-6) << j;
    EXPECT_NEAR(std::stod(std::string{words[48 + j]}), naAr.g[j] * 42 / 64, 1e-6) << j;
  }
}

TEST(RadialDistribution, RefusesBadInput) {
  const molData salt = Crystal(5.64, RockSalt(), 1, false);
  molData noCell = salt;
  noCell.cell.reset();
  const std::vector<std::pair<RadialOptions, const char*>> cases{
      {{.minDistance = 9, .steps = {2, 1, 1}}, "Start Step is higher than Stop Step!\n"},
      {{.minDistance = 7}, "Minimal Distance is higher than Maximal Distance!\n"},
      {{.sortB = kNa}, "Select Atom Sort A First!\n"},
      {{.sortA = kNa}, "Select Atom Sort B First!\n"},
      {{.sortA = kNa, .sortB = kCu}, "No atoms of Cu"},
      {{.bins = 0}, "nr. bins must be at least 1"},
      {{.bins = 2'000'000'000}, "nr. bins must be at most 10000000"},
      {{.steps = {1, 1, 0}}, "Diff. Step must be at least 1"},
      {{.steps = {2, 3, 1}}, "Stop Step at most 1"},
      {{.useZWindow = true, .zMin = 100, .zMax = 101}, "No pair of atoms lies inside the z window"},
  };
  for (const auto& [options, message] : cases) {
    EXPECT_THAT([&] { ComputeRadialDistribution(salt, options); }, FailsWith(message));
  }
  EXPECT_THAT([&] { ComputeRadialDistribution(noCell, {}); }, FailsWith("needs a cell"));
}

// In CsCl each kind has a single atom a cell, and so no pair of its own: its curve is left out, and the others drawn.
TEST(RadialDistribution, AKindOfOneAtomLeavesOutOnlyItsOwnCurve) {
  const molData csCl = Crystal(4.0, {{kNa, {0, 0, 0}}, {kCl, {0.5, 0.5, 0.5}}}, 1, false);
  const RadialOptions options{.maxDistance = 4, .bins = 40};
  CapturedMessages messages;
  const PropertyItem all = PlotAllRadialDistributions(csCl, options);
  ASSERT_EQ(all.record.dataSets.size(), 2);
  EXPECT_EQ(all.record.dataSets[0].name, "RDF Na Cl");
  EXPECT_EQ(all.record.dataSets[1].name, "RDF All to All");
  EXPECT_THAT(messages.texts, ElementsAre("RDF Na Na: There is only one atom of Na: no pair of two to count!\n"
                                          "RDF Cl Cl: There is only one atom of Cl: no pair of two to count!\n"));
  // Eight neighbours at half the body diagonal, 3.46 Angstrom.
  const PropertySeries& unlike = Curve(all);
  EXPECT_EQ(ValueAt(unlike, 3.35, unlike.integral), 0);
  EXPECT_NEAR(ValueAt(unlike, 3.55, unlike.integral), 8, 1e-9);
  EXPECT_THAT([&] { ComputeRadialDistribution(csCl, {.sortA = kCl, .sortB = kCl}); },
              FailsWith("There is only one atom of Cl: no pair of two to count!\n"));

  // A z window without pairs gives no page of empty curves.
  EXPECT_THAT([&] { PlotAllRadialDistributions(csCl, {.useZWindow = true, .zMin = 1, .zMax = 1.5}); },
              FailsWith("No pair of atoms lies inside the z window!\n"));

  // A Stop Step beyond the last step ends the walk there.
  RadialOptions beyond = options;
  beyond.sortA = kNa;
  beyond.sortB = kCl;
  beyond.steps = {1, 5, 1};
  EXPECT_EQ(ComputeRadialDistribution(csCl, beyond).g,
            ComputeRadialDistribution(csCl, {.sortA = kNa, .sortB = kCl, .maxDistance = 4, .bins = 40}).g);
}

TEST(RadialDistribution, FileHasTwelveColumnsABin) {
  const RadialDistribution rdf = ComputeRadialDistribution(Crystal(5.64, RockSalt(), 1, false),
                                                           {.sortA = kNa, .sortB = kCl, .maxDistance = 3, .bins = 2});
  const std::string text = WriteRadialDistributionText(rdf);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "0.000000 0.000000 0.000000 0.000000 4 4 8 0.000000 1.500000 0.044592 179.406144 1");
  EXPECT_EQ(std::ranges::count(text, '\n'), 2);
}

// ----- angles and dihedrals

TEST(AngleDistribution, CountsBondAnglesOfDiamondAndRockSaltInAnyCell) {
  for (const bool oblique : {false, true}) {
    SCOPED_TRACE(oblique);
    const molData silicon = Crystal(5.431, Diamond(), 2, oblique);
    const PropertySeries si = Curve(AngleDistribution(silicon, {.sorts = {kSi, kSi, kSi}, .maxDistance = 2.6}));
    EXPECT_EQ(Total(si), 384);
    EXPECT_EQ(CountAt(si, 109.47), 384);
    const molData salt = Crystal(5.64, RockSalt(), 2, oblique);
    const PropertySeries nacl = Curve(AngleDistribution(salt, {.sorts = {kCl, kNa, kCl}, .maxDistance = 3.2}));
    EXPECT_EQ(CountAt(nacl, 90), 384);
    EXPECT_EQ(nacl.y.back(), 96);  // the trans angles of exactly 180 degrees
    EXPECT_EQ(Total(nacl), 480);
    EXPECT_EQ(nacl.x.size(), 700);
    EXPECT_DOUBLE_EQ(nacl.x.back(), 180 - 180.0 / 700);
  }
}

TEST(AngleDistribution, RefusesBadInputInTheDialogsOrder) {
  const molData salt = Crystal(5.64, RockSalt(), 1, false);
  const std::vector<std::pair<DistributionOptions, const char*>> cases{
      {{.minDistance = 3, .maxDistance = 2, .steps = {3, 1, 1}}, "Start Step is higher than Stop Step!\n"},
      {{.minDistance = -3, .maxDistance = 2.2}, "Minimal Distance is higher than Maximal Distance!\n"},
      {{.sorts = {std::nullopt, kNa}}, "Select Atom Sort A First!\n"},
      {{.sorts = {kNa, kNa}}, "Select Atom Sort C First!\n"},
      {{.sorts = {kNa, kNa, kCu}}, "No atoms of Cu"},
      {{.sorts = {kNa, kNa, kNa}, .bins = 0}, "nr. bins must be at least 1"},
      {{.sorts = {kNa, kNa, kNa}, .bins = 2'000'000'000}, "nr. bins must be at most 10000000"},
  };
  for (const auto& [options, message] : cases) {
    EXPECT_THAT([&] { AngleDistribution(salt, options); }, FailsWith(message));
  }
  EXPECT_THAT(
      [&] {
        DihedralDistribution(salt, {.sorts = {kNa, kNa, kNa}});
      },
      FailsWith("Select Atom Sort D First!\n"));
}

// The carbon chain of n-butane with a given C-C-C-C dihedral.
std::vector<Vector3> Butane(double dihedral) {
  const double bond = 1.53, angle = 112 * std::numbers::pi / 180, phi = dihedral * std::numbers::pi / 180;
  const Vector3 c2{0, 0, 0}, c3{bond, 0, 0};
  const Vector3 c1 = c2 + Vector3{std::cos(angle), std::sin(angle), 0} * bond;
  const Vector3 c4 =
      c3 + Vector3{-std::cos(angle), std::sin(angle) * std::cos(phi), std::sin(angle) * std::sin(phi)} * bond;
  return {c1, c2, c3, c4};
}

// Every chain whose outer pairs are bonded counts, whatever the distance B-C: in butane 1-2-3-4 and the three chains
// 1-2-4-3, 2-1-3-4 and 2-1-4-3, each with its reverse counted once.
TEST(DihedralDistribution, ButaneLandsAtItsAnglesWhicheverWayItIsNumbered) {
  const Matrix3 lattice{{6, 0, 0}, {2, 6, 0}, {1, 1, 6}};
  for (const double dihedral : {65.0, 180.0, 0.0}) {
    std::vector<Vector3> chain = Butane(dihedral);
    for (Vector3& p : chain) p += Vector3{5.5, 0.2, 0.3};  // the chain crosses a face
    const auto folded = [&](int a, int b, int c, int d) {
      const double phi = DihedralDegrees(chain[a], chain[b], chain[c], chain[d]);
      return phi > 180 ? 360 - phi : std::max(phi, 0.0);
    };
    const std::vector<double> expected{folded(0, 1, 2, 3), folded(0, 1, 3, 2), folded(1, 0, 2, 3), folded(1, 0, 3, 2)};
    EXPECT_NEAR(expected[0], dihedral, 1e-9);
    for (const std::vector<int>& order : {std::vector{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}}) {
      std::vector<Vector3> numbered;
      for (const int i : order) numbered.push_back(chain[i]);
      molData butane = Trajectory(lattice, {kC, kC, kC, kC}, {numbered});
      butane.atoms[0].SetPosition(0, numbered[0] + lattice[1]);  // shifted by a whole cell in the file
      const PropertySeries ddf = Curve(DihedralDistribution(butane, {.sorts = {kC, kC, kC, kC}, .maxDistance = 1.6}));
      EXPECT_EQ(Total(ddf), 4) << dihedral;
      for (const double phi : expected) {
        EXPECT_EQ(CountAt(ddf, phi),
                  std::ranges::count_if(expected,
                                        [&](double other) {
                                          return static_cast<int>(std::min(other * 700 / 180, 699.0)) ==
                                                 static_cast<int>(std::min(phi * 700 / 180, 699.0));
                                        }))
            << dihedral << " " << phi;
      }
    }
  }
}


// Every chain counted by brute force over the minimum images of a small two-element gas, frames 1 and 4 of four.
TEST(AngleAndDihedralDistributions, JudgedByAseOnASmallTrajectory) {
  const molData gas = IdealGas(90, 4, 23);
  std::string script =
      "import numpy as np\nfrom ase.geometry import find_mic, get_angles, get_dihedrals\n"
      "cell = np.array([[12, 0, 0], [3, 11, 0], [-2, 4, 13]], float)\n"
      "el = np.array([11 if i % 3 == 0 else 18 for i in range(90)])\nframes = [";
  for (const int frame : {0, 3}) {
    script += "np.array([";
    for (const AtomRecord& atom : gas.atoms) {
      const Vector3 p = atom.GetPosition(frame);
      script += Sprintf("[%.12f, %.12f, %.12f],", p.x, p.y, p.z);
    }
    script += "]),";
  }
  script +=
      "]\nangles, dihedrals = [], []\n"
      "for pos in frames:\n"
      "  n = len(pos)\n"
      "  d = find_mic((pos[None, :, :] - pos[:, None, :]).reshape(-1, 3), cell, pbc=True)[0].reshape(n, n, 3)\n"
      "  r = np.linalg.norm(d, axis=2)\n"
      "  near = lambda i, e, lo, hi: [j for j in range(n) if j != i and el[j] == e and lo < r[i, j] < hi]\n"
      "  for b in range(n):\n"
      "    if el[b] != 18: continue\n"
      "    arms = near(b, 11, 0.5, 3.2) + near(b, 18, 0.5, 3.2)\n"
      "    for i in arms:\n"
      "      for j in arms:\n"
      "        if el[i] == 11 and el[j] == 18 and i != j:\n"
      "          angles.append(get_angles([d[b, i]], [d[b, j]])[0])\n"
      "    for c in range(n):\n"
      "      if el[c] != 11: continue\n"
      "      for a in near(b, 18, 0, 2.8):\n"
      "        for e in near(c, 18, 0, 2.8):\n"
      "          if a == c or e == b or e == a: continue\n"
      "          phi = get_dihedrals([-d[b, a]], [d[b, c]], [d[c, e]])[0]\n"
      "          dihedrals.append(360 - phi if phi > 180 else phi)\n"
      "hist = lambda v: np.bincount(np.minimum((np.array(v) * 36 / 180).astype(int), 35), minlength=36)\n"
      "print(' '.join(str(x) for x in list(hist(angles)) + list(hist(dihedrals))))\n";
  const std::string output = RunPython(script);
  const std::vector<std::string_view> judge = SplitWords(output);
  ASSERT_EQ(judge.size(), 72);
  const StepWindow steps{1, 4, 3};
  const PropertySeries adf = Curve(AngleDistribution(
      gas, {.sorts = {kNa, kAr, kAr}, .minDistance = 0.5, .maxDistance = 3.2, .bins = 36, .steps = steps}));
  const PropertySeries ddf = Curve(
      DihedralDistribution(gas, {.sorts = {kAr, kAr, kNa, kAr}, .maxDistance = 2.8, .bins = 36, .steps = steps}));
  EXPECT_GT(Total(adf), 20);
  EXPECT_GT(Total(ddf), 20);
  // A Diff. Step typed with a minus sign samples the same steps.
  const StepWindow backwards{1, 4, -3};
  EXPECT_EQ(Curve(DihedralDistribution(gas, {.sorts = {kAr, kAr, kNa, kAr}, .maxDistance = 2.8, .bins = 36,
                                             .steps = backwards}))
                .y,
            ddf.y);
  for (int j = 0; j < 36; ++j) {
    EXPECT_EQ(adf.y[j], std::stod(std::string{judge[j]})) << "angle bin " << j;
    EXPECT_EQ(ddf.y[j], std::stod(std::string{judge[36 + j]})) << "dihedral bin " << j;
  }
}
// ----- mean-square displacement

TEST(MeanSquareDisplacement, FollowsAnAtomAcrossTheFacesOfATriclinicCell) {
  const Matrix3 lattice{{10, 0, 0}, {4, 9, 0}, {-3, 2, 10}};
  const CellRecord cell{lattice};
  const Vector3 direction = Vector3{1, 2, 2} / 3;
  std::vector<std::vector<Vector3>> frames;
  for (int t = 0; t <= 100; ++t) {
    const Vector3 fractional = cell.ToFractional(direction * (0.3 * t));
    frames.push_back({cell.ToCartesian(
        fractional - Vector3{std::floor(fractional.x), std::floor(fractional.y), std::floor(fractional.z)})});
  }
  const molData walker = Trajectory(lattice, {kAr}, frames);
  const PropertySeries msd = MeanSquareDisplacement(walker, kAr, {.steps = {1, 101, 1}});
  ASSERT_EQ(msd.y.size(), 101);
  for (int lag = 0; lag <= 100; ++lag) EXPECT_NEAR(msd.y[lag], std::pow(0.3 * lag, 2), 1e-9) << lag;
  EXPECT_EQ(msd.x.front(), 1);
  EXPECT_NEAR(msd.y.back(), 900, 1e-9);
  // Skipped steps are left out, not plotted as 0; the atom is still followed through them.
  const PropertySeries sampled = MeanSquareDisplacement(walker, kAr, {.steps = {1, 10, 3}});
  EXPECT_THAT(sampled.x, ElementsAre(1, 4, 7, 10));
  EXPECT_NEAR(sampled.y[3], std::pow(0.3 * 9, 2), 1e-9);
  const PropertySeries backwards = MeanSquareDisplacement(walker, kAr, {.steps = {1, 10, -3}});
  EXPECT_EQ(backwards.x, sampled.x);
  EXPECT_EQ(backwards.y, sampled.y);
}

TEST(MeanSquareDisplacement, SquareRootGivesTheMeanLengthAndEveryElementItsCurve) {
  const Matrix3 lattice = Matrix3::Identity() * 20;
  const molData pair =
      Trajectory(lattice, {kNa, kNa, kCl}, {{{1, 1, 1}, {5, 5, 5}, {2, 2, 2}}, {{2, 1, 1}, {5, 8, 5}, {2, 2, 2}}});
  EXPECT_THAT(MeanSquareDisplacement(pair, kNa, {.steps = {1, 2, 1}}).y, ElementsAre(0, 5));
  EXPECT_THAT(MeanSquareDisplacement(pair, kNa, {.steps = {1, 2, 1}, .squareRoot = true}).y, ElementsAre(0, 2));
  const PropertyItem all = PlotMeanSquareDisplacement(pair, {.steps = {1, 2, 1}});
  ASSERT_EQ(all.record.dataSets.size(), 2);
  EXPECT_EQ(all.record.dataSets[1].name, "MSD Cl");
  EXPECT_FALSE(all.title || all.xLabel || all.yLabel);  // the page of every element is titled as its type
  EXPECT_EQ(PlotMeanSquareDisplacement(pair, {.element = kNa, .steps = {1, 2, 1}}).title, "MeanSquareDisplacements");
  EXPECT_EQ(WriteXyColumns(Curve(all)), "1.000000 0.000000\n2.000000 5.000000\n");
  EXPECT_EQ(all.record.yRange, (Interval{0, 500}));  // a small displacement still opens on 0 to 500
  EXPECT_THAT(
      [&] {
        PlotMeanSquareDisplacement(pair, {.steps = {2, 1, 1}});
      },
      FailsWith("Start Step +1  is higher than Stop Step!\n"));
  EXPECT_THAT(
      [&] {
        PlotMeanSquareDisplacement(pair, {.element = kCu, .steps = {1, 2, 1}});
      },
      FailsWith("No atoms of Cu"));
}

// A Langevin run of EMT copper at 1500 K, written as a trajectory of wrapped positions, against the MSD of ASE's own
// unwrapped ones.
TEST(MeanSquareDisplacement, MatchesAseOnAWrappedMolecularDynamicsRun) {
  const Path folder = std::filesystem::path{testing::TempDir()} / "copper_md";
  std::filesystem::create_directories(folder);
  const std::string output = RunPython(R"(
import sys
import numpy as np
from ase.build import bulk
from ase.calculators.emt import EMT
from ase.io import write
from ase.md.langevin import Langevin
from ase.md.velocitydistribution import MaxwellBoltzmannDistribution
from ase import units
atoms = bulk('Cu', 'fcc', a=3.61, cubic=True).repeat((2, 2, 2))
atoms.calc = EMT()
rng = np.random.default_rng(5)
MaxwellBoltzmannDistribution(atoms, temperature_K=1500, rng=rng)
dyn = Langevin(atoms, 5 * units.fs, temperature_K=1500, friction=0.02, rng=rng)
frames, unwrapped = [], []
for i in range(40):
    dyn.run(3)
    frames.append(atoms.copy())
    unwrapped.append(atoms.get_positions())
# a DL_POLY HISTORY file of wrapped positions: two heading lines, then a record a frame
with open(sys.argv[1], 'w') as out:
    out.write('copper at 1500 K\n%10d%10d%10d\n' % (0, 3, len(atoms)))
    for n, frame in enumerate(frames):
        out.write('timestep%10d%10d%10d%10d%12.6f\n' % (n + 1, len(frame), 0, 3, 0.005))
        for row in frame.cell:
            out.write('%20.10f%20.10f%20.10f\n' % tuple(row))
        for i, p in enumerate(frame.get_positions(wrap=True)):
            out.write('Cu%14d%12.6f%12.6f\n%20.10f%20.10f%20.10f\n' % (i + 1, 63.546, 0.0, p[0], p[1], p[2]))
u = np.array(unwrapped)
print(' '.join('%.10f' % v for v in ((u - u[0]) ** 2).sum(axis=2).mean(axis=1)))
)",
                                       {folder / "HISTORY"});
  const Documents documents = LoadFile(folder / "HISTORY", {});
  const molData& run = documents.at(0)->Current();
  ASSERT_EQ(run.NumberOfSteps(), 40);
  const PropertySeries ours = MeanSquareDisplacement(run, kCu, {.steps = {1, 40, 1}});
  const std::vector<std::string_view> judge = SplitWords(output);
  ASSERT_EQ(judge.size(), 40);
  for (int i = 0; i < 40; ++i) EXPECT_NEAR(ours.y[i], std::stod(std::string{judge[i]}), 1e-5) << i;
}

// ----- distances, angles and the dihedral over the steps

TEST(DistanceSeries, MeasuresBetweenNearestImagesInAnObliqueCell) {
  const Matrix3 lattice{{7, 0, 0}, {3, 6, 0}, {2, -1, 8}};
  const CellRecord cell{lattice};
  const std::vector<Vector3> atoms{cell.ToCartesian({0.05, 0.1, 0.95}), cell.ToCartesian({0.92, 0.05, 0.1}),
                                   cell.ToCartesian({0.9, 0.85, 0.2}), cell.ToCartesian({0.2, 0.9, 0.15})};
  const molData record = Trajectory(lattice, {kC, kC, kC, kC}, {atoms, atoms});
  const PropertyItem item = DistanceSeries(record, {0, 1, 2, 3}, {.steps = {1, 2, 1}, .observePbc = true});
  ASSERT_EQ(item.record.dataSets.size(), 11);
  EXPECT_EQ(item.record.dataSets[10].name, "Dihed A-B-C-D");
  std::string script =
      "import numpy as np\nfrom ase import Atoms\n"
      "atoms = Atoms('C4', cell=[[7, 0, 0], [3, 6, 0], [2, -1, 8]], pbc=True, positions=[";
  for (const Vector3& p : atoms) script += Sprintf("[%.12f, %.12f, %.12f],", p.x, p.y, p.z);
  script +=
      "])\nA, B, C, D = 0, 1, 2, 3\nv = [atoms.get_distance(A, B, mic=True), atoms.get_distance(B, C, mic=True),"
      " atoms.get_distance(A, C, mic=True), atoms.get_angle(A, B, C, mic=True),"
      " atoms.get_distance(C, D, mic=True), atoms.get_distance(A, D, mic=True),"
      " atoms.get_distance(B, D, mic=True), atoms.get_angle(B, C, D, mic=True),"
      " atoms.get_angle(A, B, D, mic=True), atoms.get_angle(A, C, D, mic=True),"
      " atoms.get_dihedral(A, B, C, D, mic=True)]\nprint(' '.join('%.12f' % x for x in v))\n";
  const std::string output = RunPython(script);
  const std::vector<std::string_view> judge = SplitWords(output);
  ASSERT_EQ(judge.size(), 11);
  for (int c = 0; c < 11; ++c) {
    EXPECT_THAT(Curve(item, c).x, ElementsAre(0, 1));
    EXPECT_NEAR(Curve(item, c).y[0], std::stod(std::string{judge[c]}), 1e-6) << item.record.dataSets[c].name;
  }
  const PropertyItem plain = DistanceSeries(record, {0, 1}, {.steps = {1, 2, 1}});
  EXPECT_NEAR(Curve(plain).y[0], atoms[0].DistanceTo(atoms[1]), 1e-12);
  EXPECT_THAT([&] { DistanceSeries(record, {0}, {.steps = {1, 2, 1}}); }, FailsWith("Need at least 2 atoms selected!"));
}

// ----- spectra

TEST(StickSpectrum, SortsModesSoThatOnlyCloseLinesShareAValley) {
  molData record;
  record.AddAtom(kC, {});
  record.vibrations = {{.modes = {{.frequency = 3000, .intensity = 0.5},
                                  {.frequency = 1000.05, .intensity = 1},
                                  {.frequency = 1000, .intensity = 0.2}}}};
  const PropertySeries vib = Curve(StickSpectrum(record, StickKind::Vibrational));
  EXPECT_THAT(vib.x, ElementsAre(999.9, 1000, DoubleNear(1000.025, 1e-9), DoubleNear(1000.025, 1e-9), 1000.05,
                                 DoubleNear(1000.05 * 1.0001, 1e-9), 2999.7, 3000, DoubleNear(3000.3, 1e-9)));
  EXPECT_THAT(vib.y, ElementsAre(0, 0.2, DoubleNear(0.6, 1e-12), DoubleNear(0.6, 1e-12), 1, 0, 0, 0.5, 0));
  EXPECT_THAT([&] { StickSpectrum(record, StickKind::Infrared); }, FailsWith("No Data available!"));
  record.values.hasInfraredIntensities = true;
  EXPECT_EQ(Curve(StickSpectrum(record, StickKind::Infrared)).x.size(), 9);
  // Intensities in km/mol stand far above 1: the height reaches the strongest line, the width 10 % beyond the last.
  record.vibrations.front().modes.push_back({.frequency = 500, .intensity = 50});
  const PropertyItem strong = StickSpectrum(record, StickKind::Vibrational);
  EXPECT_EQ(strong.record.dataMin, 0);
  EXPECT_EQ(strong.record.dataMax, 50);
  EXPECT_DOUBLE_EQ(strong.record.xRange->min, 0);
  EXPECT_DOUBLE_EQ(strong.record.xRange->max, 3300);
  record.vibrations.clear();
  EXPECT_THAT([&] { StickSpectrum(record, StickKind::Vibrational); }, FailsWith("No Data available!"));
}

// A transition state's imaginary mode, stored with a negative frequency, has no place on the wave-number axis: it is
// left out, and the title says how many were. The intensity axis names the unit of the file.
TEST(StickSpectrum, LeavesOutImaginaryModesAndNamesTheUnitOfTheIntensities) {
  molData record;
  record.AddAtom(kC, {});
  record.values.hasInfraredIntensities = true;
  // As GAMESS-US prints the planar transition state of ammonia: the imaginary mode "825.18 I" is the strongest.
  record.vibrations = {{.intensityUnit = "D^2/amu A^2",
                        .modes = {{.frequency = -825.18, .intensity = 21.64},
                                  {.frequency = 1500, .intensity = 3.1},
                                  {.frequency = -20, .intensity = 0.1},
                                  {.frequency = 3400, .intensity = 0.53}}}};
  for (const StickKind kind : {StickKind::Infrared, StickKind::Vibrational}) {
    const PropertyItem spectrum = StickSpectrum(record, kind);
    EXPECT_THAT(Curve(spectrum).x,
                ElementsAre(1499.85, 1500, 1500.15, DoubleNear(3399.66, 1e-9), 3400, DoubleNear(3400.34, 1e-9)));
    EXPECT_THAT(*spectrum.title, testing::EndsWith(" (2 imaginary modes left out)"));
    EXPECT_EQ(spectrum.record.xRange->min, 0);
    EXPECT_EQ(spectrum.record.dataMax, 3.1);
  }
  EXPECT_EQ(StickSpectrum(record, StickKind::Infrared).yLabel, "IR Intensity (D^2/amu A^2)");
  record.vibrations[0].modes.erase(record.vibrations[0].modes.begin());
  record.vibrations[0].intensityUnit.clear();
  const PropertyItem one = StickSpectrum(record, StickKind::Infrared);
  EXPECT_EQ(one.title, "IR-Spectra (1 imaginary mode left out)");
  EXPECT_EQ(one.yLabel, "IR Intensity");
  // Relative intensities, as those of an OUTCAR, are relative to the strongest mode drawn.
  record.vibrations[0].intensityUnit = "relative";
  record.vibrations[0].modes = {{.frequency = -300, .intensity = 1}, {.frequency = 900, .intensity = 0.36}};
  EXPECT_EQ(std::ranges::max(Curve(StickSpectrum(record, StickKind::Infrared)).y), 1);
  record.vibrations[0].modes = {{.frequency = -825.18, .intensity = 21.64}};
  EXPECT_THAT([&] { StickSpectrum(record, StickKind::Infrared); },
              FailsWith("Every mode is imaginary (1): the spectrum has no line to draw."));
}

TEST(TensorSeries, AnAllEntryPlotsTheMeanOfItsAtoms) {
  molData record;
  record.tensorTemperatures = {100, 200};
  for (const double u : {0.01, 0.03}) {
    AtomRecord& atom = record.AddAtom(kNa, {});
    atom.MutableExtras().tensors = {Matrix3::Identity() * u, Matrix3::Identity() * (2 * u)};
  }
  record.AddAtom(kCl, {});
  EXPECT_THAT(TensorChoices(record), ElementsAre("Na1", "Na2", "Cl3", "All Na", "All Cl", "All Atoms"));
  const PropertyItem mean = TensorSeries(record, 3);
  const PropertySeries& u11 = *mean.record.dataSets[0].GetSeries(0, 0);
  EXPECT_THAT(u11.x, ElementsAre(100, 200));
  EXPECT_THAT(u11.y, ElementsAre(DoubleNear(0.02, 1e-12), DoubleNear(0.04, 1e-12)));
  EXPECT_THAT(mean.record.dataSets[0].GetSeries(1, 0)->y, ElementsAre(0, 0));
  EXPECT_THAT([&] { TensorSeries(record, 4); }, FailsWith("No Data available!"));
}

// ----- what no result may depend on

// The same run with its atoms in another order, each shifted by whole cells in some frames as files do.
molData Shuffled(const molData& run, unsigned seed) {
  std::mt19937 random{seed};
  std::vector<int> order(run.atoms.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::shuffle(order, random);
  std::uniform_int_distribution<int> shift{-2, 2};
  molData shuffled = run;
  shuffled.ReorderAtoms(order);
  for (AtomRecord& atom : shuffled.atoms) {
    for (int f = 0; f < atom.FrameCount(); ++f) {
      atom.SetPosition(f, atom.GetPosition(f) + Vector3{1.0 * shift(random), 1.0 * shift(random), 1.0 * shift(random)} *
                                                    run.cell->Vectors());
    }
  }
  return shuffled;
}

TEST(TrajectoryAnalyses, DoNotDependOnTheAtomOrderOrOnWholeCellShifts) {
  const molData run = IdealGas(60, 4, 5);
  const molData shuffled = Shuffled(run, 9);
  const StepWindow all{1, 4, 1};
  const auto expectSame = [](const PropertyItem& a, const PropertyItem& b) {
    ASSERT_EQ(a.record.dataSets.size(), b.record.dataSets.size());
    for (std::size_t set = 0; set < a.record.dataSets.size(); ++set) {
      const PropertySeries &p = Curve(a, static_cast<int>(set)), &q = Curve(b, static_cast<int>(set));
      ASSERT_EQ(p.y.size(), q.y.size());
      EXPECT_GT(Total(p), 0) << a.name;  // something was counted
      for (std::size_t i = 0; i < p.y.size(); ++i) EXPECT_NEAR(p.y[i], q.y[i], 1e-9) << a.name << " " << i;
    }
  };
  const RadialOptions radial{.maxDistance = 8, .bins = 80, .steps = all};
  expectSame(PlotAllRadialDistributions(run, radial), PlotAllRadialDistributions(shuffled, radial));
  const DistributionOptions angles{.sorts = {kNa, kAr, kAr}, .maxDistance = 4, .bins = 90, .steps = all};
  expectSame(AngleDistribution(run, angles), AngleDistribution(shuffled, angles));
  DistributionOptions dihedrals = angles;
  dihedrals.sorts = {kAr, kNa, kNa, kAr};
  dihedrals.maxDistance = 3.5;
  expectSame(DihedralDistribution(run, dihedrals), DihedralDistribution(shuffled, dihedrals));
  expectSame(PlotMeanSquareDisplacement(run, {.steps = all}), PlotMeanSquareDisplacement(shuffled, {.steps = all}));
}

// ----- random occupancies

struct OccupiedSite {
  Vector3 fractional;
  double occupancy;
  int element = kNa;
};

molData PartlyOccupied(const std::vector<OccupiedSite>& sites, int group = 16) {
  molData record;
  record.cell = CellRecord{CellConstants{5, 6, 7}};
  record.cell->setting.number = group;  // P222 by default: four positions for a general site
  for (const auto& [fractional, occupancy, element] : sites) {
    AtomRecord site{element, fractional};
    site.occupancy = occupancy;
    site.number = static_cast<int>(record.CurrentStep().baseAtoms.size()) + 1;
    record.CurrentStep().baseAtoms.push_back(site);
  }
  return record;
}

bool OnSpot(const AtomRecord& atom, const Vector3& p, double tolerance = 1e-6) {
  const Vector3 d = atom.GetPosition(0) - p;
  return (d - Round(d)).Length() < tolerance;
}

std::array<Vector3, 4> ImagesInP222(const Vector3& p) {
  return {p, Vector3{-p.x, -p.y, p.z}, Vector3{-p.x, p.y, -p.z}, Vector3{p.x, -p.y, -p.z}};
}

TEST(ResolveOccupancies, KeepsWhatTheOccupanciesAllowAndNeverTwoAtomsOnASpot) {
  for (unsigned seed = 0; seed < 50; ++seed) {
    std::mt19937 random{seed};
    // half of the four positions of one site, all of a full one, and one of two half sites that share their spots
    const molData record = PartlyOccupied(
        {{{0.1, 0.2, 0.3}, 0.5}, {{0.3, 0.1, 0.4}, 1}, {{0.2, 0.35, 0.15}, 0.5}, {{0.2, 0.35, 0.15}, 0.5}});
    const std::vector<AtomRecord> sites = ResolveOccupancies(record, 0, random);
    for (std::size_t i = 0; i < sites.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(OnSpot(sites[i], sites[j].GetPosition(0), 1e-3)) << seed;
    }
    const auto near = [&](const Vector3& p) {
      return std::ranges::count_if(sites, [&](const AtomRecord& a) {
        return std::ranges::any_of(ImagesInP222(p), [&](const Vector3& q) { return OnSpot(a, q); });
      });
    };
    EXPECT_EQ(near({0.1, 0.2, 0.3}), 2) << seed;  // a site of occupancy 0.5 at a general position keeps two of four
    EXPECT_EQ(near({0.3, 0.1, 0.4}), 4) << seed;
    EXPECT_EQ(near({0.2, 0.35, 0.15}), 4) << seed;  // two half sites on the same spots fill each of them once
  }
}

// Full atoms stay, however near one another; a partial one does not join a full one on its spot.
TEST(ResolveOccupancies, KeepsEveryFullAtom) {
  std::mt19937 random{3};
  const double apart = 0.0005 / 5;  // angstrom, along a of 5 angstrom
  const molData record = PartlyOccupied(
      {{{0.1, 0.2, 0.3}, 1}, {{0.1 + apart, 0.2, 0.3}, 1}, {{0.1, 0.2, 0.3}, 0.5, kCl}}, 1);
  for (int run = 0; run < 20; ++run) {
    const std::vector<AtomRecord> sites = ResolveOccupancies(record, 0.001, random);
    EXPECT_EQ(sites.size(), 2);
    EXPECT_EQ(std::ranges::count(sites, kNa, &AtomRecord::element), 2);
  }
}

// Each position is taken with the chance of its occupancy, whichever site or image a file lists first. Over 4,000
// seeded runs a fair draw stays within 0.035 of it (more than four standard deviations).
TEST(ResolveOccupancies, DrawsEachPositionWithTheChanceOfItsOccupancy) {
  constexpr int kRuns = 4000;
  constexpr double kBound = 0.035;
  const Vector3 p{0.1, 0.2, 0.3};
  const struct {
    std::vector<OccupiedSite> sites;
    int group;
    std::vector<int> species;  // counted on each position
    std::vector<double> chances;
  } cases[] = {
      {{{p, 0.5}}, 16, {kNa}, {0.5}},
      {{{p, 0.5, kFe}, {p, 0.5, kCo}}, 1, {kFe, kCo}, {0.5, 0.5}},
      {{{p, 0.5, kCo}, {p, 0.5, kFe}}, 1, {kFe, kCo}, {0.5, 0.5}},
      {{{p, 0.3, kFe}, {p, 0.5, kCo}}, 16, {kFe, kCo}, {0.3, 0.5}},
      {{{p, 0.25}}, 16, {kNa}, {0.25}},
  };
  for (const auto& [sites, group, species, chances] : cases) {
    const molData record = PartlyOccupied(sites, group);
    std::mt19937 random{7};
    std::map<std::pair<int, int>, int> taken;  // by species and position
    for (int run = 0; run < kRuns; ++run) {
      for (const AtomRecord& atom : ResolveOccupancies(record, 0.001, random)) {
        for (int image = 0; image < 4; ++image) taken[{atom.element, image}] += OnSpot(atom, ImagesInP222(p)[image]);
      }
    }
    const int positions = group == 1 ? 1 : 4;
    for (std::size_t s = 0; s < species.size(); ++s) {
      for (int image = 0; image < positions; ++image) {
        const double frequency = taken[{species[s], image}] / double{kRuns};
        EXPECT_NEAR(frequency, chances[s], kBound)
            << "group " << group << ", element " << species[s] << ", position " << image;
      }
    }
  }
}

// A site on a twofold axis (two positions), and one a little off it whose four images fall pairwise on its spots,
// within the tolerance of 0.02: each spot holds one atom, and the site on the axis no more than one of its two.
TEST(ResolveOccupancies, GivesASpotThatSitesShareUnevenlyOneAtom) {
  const molData record = PartlyOccupied({{{0, 0, 0.3}, 0.5, kFe}, {{0.012, 0, 0.3}, 0.5, kCo}});
  std::mt19937 random{11};
  std::map<int, int> atoms;  // by element
  for (int run = 0; run < 200; ++run) {
    const std::vector<AtomRecord> sites = ResolveOccupancies(record, 0.02, random);
    for (std::size_t i = 0; i < sites.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(OnSpot(sites[i], sites[j].GetPosition(0), 0.05));
    }
    EXPECT_LE(std::ranges::count(sites, kFe, &AtomRecord::element), 1);
    for (const AtomRecord& atom : sites) ++atoms[atom.element];
  }
  EXPECT_GT(atoms[kFe], 50);
  EXPECT_GT(atoms[kCo], 100);
}

// The P1 crystal is drawn as any crystal is: an fcc site of four spots shows 8 corners and 6 face centres.
TEST(ResolveOccupancies, TheResolvedCrystalFillsItsDisplayRange) {
  molData record;
  record.cell = CellRecord{CellConstants{3.6, 3.6, 3.6}};
  record.cell->setting.number = 225;
  for (const auto& [element, fractional, occupancy] :
       {std::tuple{kFe, Vector3{0, 0, 0}, 1.0}, {kCo, Vector3{0.25, 0.25, 0.25}, 0.5}}) {
    AtomRecord site{element, fractional};
    site.occupancy = occupancy;
    site.number = static_cast<int>(record.CurrentStep().baseAtoms.size()) + 1;
    record.CurrentStep().baseAtoms.push_back(site);
  }
  std::mt19937 random{3};
  ApplyResolvedSites(record, ResolveOccupancies(record, 0.001, random));
  const auto iron = [](const AtomRecord& atom) { return atom.element == kFe; };
  EXPECT_EQ(std::ranges::count_if(record.CurrentStep().baseAtoms, iron), 4);
  EXPECT_EQ(std::ranges::count_if(record.atoms, [&](const AtomRecord& atom) {
              return iron(atom) && atom.IsShown(record.Frame());
            }),
            14);
}

TEST(ResolveOccupancies, WritesBackOnlyAnArrangementWithAtoms) {
  std::mt19937 random{1};
  molData record = PartlyOccupied({{{0.1, 0.2, 0.3}, 0.5}});
  ApplyResolvedSites(record, ResolveOccupancies(record, 0.001, random));
  EXPECT_EQ(record.cell->setting.number, 1);
  EXPECT_EQ(record.atoms.size(), 2);
  EXPECT_EQ(record.CurrentStep().baseAtoms.size(), 2);
  for (const AtomRecord& atom : record.atoms) EXPECT_EQ(atom.occupancy, 1);  // so that a second run keeps them
  const molData empty = PartlyOccupied({{{0.1, 0.2, 0.3}, 0}});
  EXPECT_THAT([&] { ResolveOccupancies(empty, 0.001, random); }, FailsWith("No atom would remain"));
  EXPECT_THAT([&] { ResolveOccupancies(molData{}, 0.001, random); }, FailsWith("No crystallographic data found!"));
}

}  // namespace
}  // namespace osprey
