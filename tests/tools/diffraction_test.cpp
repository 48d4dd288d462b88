#include <cmath>

#include <filesystem>

#include "base/text.h"
#include "base/tokens.h"
#include "geometry/crystal.h"
#include "spacegroup/record.h"
#include "support/test_support.h"
#include "tools/diffraction/form_factors.h"
#include "tools/diffraction/powder_pattern.h"
#include "tools/diffraction/reflection_conditions.h"

namespace osprey::diffract {
namespace {

struct Site {
  int element;
  Vector3 position;
  double occupancy = 1;
};

molData Crystal(const CellConstants& constants, int group, const std::vector<Site>& sites) {
  molData record;
  record.source.dataKind = Kind::Crystal;
  record.cell = CellRecord{constants};
  ApplySpaceGroupSetting(*record.cell, {.number = group});
  for (const Site& site : sites) {
    AtomRecord& atom = record.CurrentStep().baseAtoms.emplace_back(site.element, site.position);
    atom.occupancy = site.occupancy;
  }
  RebuildCrystal(record);
  return record;
}

const molData& Silicon() {
  static const molData record = Crystal({5.431, 5.431, 5.431}, 227, {{14, {0, 0, 0}}});
  return record;
}
molData RockSalt() { return Crystal({5.6402, 5.6402, 5.6402}, 225, {{11, {0, 0, 0}}, {17, {0.5, 0.5, 0.5}}}); }

struct Line {
  double twoTheta;
  double intensity;
  std::string label;
};

// Both layers, in the order of their angles.
std::vector<Line> LinesOf(const PowderPattern& pattern, double least = 0.05) {
  std::vector<Line> lines;
  for (int i = 0; i < pattern.points; ++i) {
    for (const PowderLayer* layer : {&pattern.main, &pattern.second}) {
      if (layer->intensity[i] > least) lines.push_back({layer->angle[i], layer->intensity[i], layer->label[i]});
    }
  }
  std::ranges::sort(lines, {}, &Line::twoTheta);
  return lines;
}

const Line* LineAt(const std::vector<Line>& lines, double twoTheta, double tolerance = 0.002) {
  const auto found = std::ranges::find_if(lines, [&](const Line& line) {
    return std::abs(line.twoTheta - twoTheta) < tolerance;
  });
  return found == lines.end() ? nullptr : &*found;
}

void ExpectLines(const std::vector<Line>& lines, const std::vector<Line>& expected) {
  for (const Line& line : expected) {
    SCOPED_TRACE(line.twoTheta);
    const Line* found = LineAt(lines, line.twoTheta);
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->intensity, line.intensity, 1);
    if (!line.label.empty()) {
      EXPECT_EQ(found->label, line.label);
    }
  }
}

TEST(FormFactors, RowsAndTheElementsWithout) {
  EXPECT_EQ(AtomicFormFactor(0, 1.54, 0.1), 0);
  EXPECT_EQ(AtomicFormFactor(1, 1.54, 0.1), 0);
  EXPECT_NEAR(AtomicFormFactor(6, 1.54, 0), 6.0, 0.001);  // all electrons forward
  EXPECT_NEAR(AtomicFormFactor(11, 1, 0), 11, 0.01);
  EXPECT_NEAR(AtomicFormFactor(98, 1, 0), 98, 0.1);
  EXPECT_FALSE(HasFormFactor(99));
  EXPECT_EQ(AtomicFormFactor(104, 1.54, 0.1), 0);
}

TEST(FormFactors, AgreeWithGemmi) {
  std::string text;
  for (const int z : {3, 12, 26, 47, 79, 92}) {
    text += Sprintf("%d %.6f\n", z, AtomicFormFactor(z, 1.54, 0.3 * 1.54 * 1.54 * 0.3));
  }
  // gemmi evaluates its own copy of the International Tables fit at (sin theta / lambda)^2 = 0.09.
  RunPython(R"(
import sys, gemmi
for line in sys.argv[1].splitlines():
    z, value = line.split()
    expected = gemmi.Element(int(z)).it92.calculate_sf(0.09)
    assert abs(float(value) - expected) < 0.02 * expected, (z, value, expected)
)",
            {text});
}

TEST(ReflectionConditions, OnlyTheOriginIsWalked) {
  SpaceGroupRecord group{.generalConditions = {"hkl h+k+l=2n"}};
  std::optional<std::string> unknown;
  EXPECT_TRUE(ReflectionAllowed(1, 0, 0, &group, 1, 0, 0, &unknown));
  EXPECT_FALSE(ReflectionAllowed(0, 0, 0, &group, 0, 0, 0, &unknown));
  const SpaceGroupRecord none;
  EXPECT_TRUE(ReflectionAllowed(0, 0, 0, &none, 0, 0, 0));
  EXPECT_FALSE(unknown);
  const struct {
    std::vector<std::string> conditions;
    std::optional<std::string> message;
  } cases[] = {
      {{"hkl k+l=2n"}, "Unknown hkl: k+l=2n"},
      {{"000l l=6n"}, "Unknown 00l: l=6n"},
      {{"000l l=3n"}, std::nullopt},
      {{"nothing here", "h0l x=5n"}, "Unknown h0l: x=5n"},
      {{"hkl h+k=2n", "h0l x=5n"}, std::nullopt},  // the walk ends at the first classified text
  };
  for (const auto& c : cases) {
    std::optional<std::string> message;
    ReflectionAllowed(0, 0, 0, &(group = {.generalConditions = c.conditions}), 0, 0, 0, &message);
    EXPECT_EQ(message, c.message) << c.conditions[0];
  }
}

TEST(ReflectionConditions, CubicZonesAndSpecialPositions) {
  const SpaceGroupRecord face{.cubicZoneClass = 1, .generalConditions = {"hkl h+k,h+l,k+l=2n", "0kl k,l=2n"}};
  const SpaceGroupRecord diamond{.cubicZoneClass = 1, .generalConditions = {"0kl k+l=4n,k,l=2n"}};
  const struct {
    const SpaceGroupRecord* group;
    int h, k, l;
    bool holds;
  } cases[] = {{&face, 0, 2, 2, true},    {&face, 0, 1, 2, false},   {&face, 2, 0, 4, true},  {&face, 2, 3, 0, false},
               {&face, 1, 1, 1, false},   {&diamond, 0, 2, 2, true}, {&diamond, 0, 2, 4, false},
               {&diamond, 4, 0, 4, true}, {&diamond, 2, 2, 0, true}};
  for (const auto& c : cases) EXPECT_EQ(CubicZoneConditionHolds(c.h, c.k, c.l, *c.group), c.holds) << c.h << c.k << c.l;
  EXPECT_FALSE(CubicZoneConditionHolds(0, 2, 2, SpaceGroupRecord{.generalConditions = {"0kl k,l=2n"}}));
  std::optional<std::string> unknown;
  CubicZoneConditionHolds(0, 2, 2, SpaceGroupRecord{.cubicZoneClass = 1, .generalConditions = {"0kl k=3n"}}, &unknown);
  EXPECT_EQ(unknown, "Unknown 0kl: k=3n");
}

TEST(ReflectionConditions, SpecialConditionTextsAndClasses) {
  // A position with three free letters holds every atom, so each case tests the condition text alone.
  const struct {
    const char* entry;
    int h, k, l;
    bool allows;
  } cases[] = {{"hkl h,k+l=2n", 2, 1, 1, true},       {"hkl h,k+l=2n", 2, 1, 0, false},
               {"hkl h,k+l=2n", 1, 1, 1, false},      {"hkl h+k=4n,h,k=2n", 2, 2, 0, true},
               {"hkl h+k=4n,h,k=2n", 2, 0, 0, false}, {"hkl h+k=4n,h,k=2n", 4, 0, 1, true},
               {"hkl h=2n+1", 1, 0, 0, true},         {"hkl h=2n+1", -2, 0, 0, false},
               {"hkl -h+k+l=3n", 1, 2, 2, true},      {"hkl -h+k+l=3n", -1, 1, 0, false},
               {"hkl 2h+l=4n", 1, 5, 2, true},        {"hk0 h+k=2n", 1, 0, 0, false},
               {"hk0 h+k=2n", 1, 0, 1, true},         {"0kl l=2n", 0, 3, 1, false},
               {"0kl l=2n", 1, 3, 1, true},           {"h00 h=4n", 2, 0, 0, false}};
  for (const auto& c : cases) {
    const SpaceGroupRecord group{.operations = {SymOp{}}, .specialConditions = {std::string{"(x,y,z) "} + c.entry}};
    std::optional<std::string> unknown;
    EXPECT_EQ(SpecialPositionAllows({0.3, 0.1, 0.7}, c.h, c.k, c.l, group, &unknown), c.allows)
        << c.entry << " " << c.h << c.k << c.l;
    EXPECT_EQ(unknown, std::nullopt) << c.entry;
  }
  // Fdd2: the two alternatives of (0, 0, z) hold for any image of the site, and a general atom is never left out.
  const SpaceGroupRecord& fdd2 = *FindSpaceGroupRecord(43);
  for (const Vector3& site : {Vector3{0, 0, 0.3}, Vector3{0.25, 0.25, 0.55}, Vector3{0.5, 1, -0.2}}) {
    EXPECT_TRUE(SpecialPositionAllows(site, 1, 1, 1, fdd2));
    EXPECT_TRUE(SpecialPositionAllows(site, 4, 2, 2, fdd2));
    EXPECT_FALSE(SpecialPositionAllows(site, 2, 0, 0, fdd2));
    EXPECT_FALSE(SpecialPositionAllows(site, 4, 2, 0, fdd2));
  }
  EXPECT_TRUE(SpecialPositionAllows({0.1, 0.2, 0.3}, 2, 0, 0, fdd2));
  EXPECT_TRUE(SpecialPositionAllows({0.0002, 0, 0.3}, 2, 0, 0, fdd2));
  // Texts that cannot be read leave the atom in and name the first of them.
  for (const auto& [entry, message] : {std::pair{"(0,0,0) hkl h=5m", "Unknown hkl: h=5m"},
                                       std::pair{"(0,0,0) hhl h=2n", "Unknown hhl: h=2n"},
                                       std::pair{"(0,q,0) hkl h=2n", "Unknown position: (0,q,0)"},
                                       std::pair{"(0,0,0) hkl", "Unknown hkl: "}}) {
    std::optional<std::string> unknown;
    const SpaceGroupRecord group{.operations = {SymOp{}}, .specialConditions = {entry, "(0,0,0) hkl l=2n"}};
    EXPECT_EQ(SpecialPositionAllows({0, 0, 0}, 1, 0, 0, group, &unknown), true) << entry;
    EXPECT_EQ(unknown, message);
  }
}

// Every stored special condition against gemmi: an atom on the position, at one of its images and with free
// coordinates of no special value, leaves out exactly the reflections beyond the general conditions whose structure
// factor vanishes.
TEST(ReflectionConditions, SpecialPositionsLeaveOutWhatTheirStructureFactorsDo) {
  constexpr double kFree[] = {0.1173, 0.2291, 0.3417};
  std::vector<std::string> lines;
  for (const SpaceGroupRecord& group : SpaceGroupRecords()) {
    if (group.specialConditions.empty()) continue;
    std::vector<std::string> triplets;
    for (const SymOp& op : AllOperations(SpaceGroupSetting::FromKey(group.key))) triplets.push_back(op.Triplet());
    std::string previous;
    for (const std::string& entry : group.specialConditions) {
      const std::string site{Before(entry, " ")};
      if (site == previous) continue;
      previous = site;
      const std::string inside = site.substr(1, site.size() - 2);
      const std::vector<std::string_view> coordinates = Split(inside, ',');
      Vector3 position;
      for (int axis = 0; axis < 3; ++axis) {
        const std::string_view text = coordinates[axis];
        const char letter = text.back();
        position[axis] = letter >= 'x' ? (text.front() == '-' ? -1 : 1) * kFree[letter - 'x'] : std::stod(std::string{text});
      }
      position = group.operations.back().Apply(position);
      std::string allowed;
      for (int h = -4; h <= 4; ++h) {
        for (int k = -4; k <= 4; ++k) {
          for (int l = -4; l <= 4; ++l) allowed += SpecialPositionAllows(position, h, k, l, group) ? '1' : '0';
        }
      }
      lines.push_back(Sprintf("%d|%s|%.6f,%.6f,%.6f|%s|%s", group.key, Join(triplets, ";"), position.x, position.y,
                              position.z, site, allowed));
    }
  }
  ASSERT_GT(lines.size(), 100u);
  RunPython(R"py(
import cmath, itertools, math, sys, gemmi
for line in sys.argv[1:]:
    key, triplets, point, site, allowed = line.split('|')
    group = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(t) for t in triplets.split(';')]))
    ops = group.operations()
    point = [float(v) for v in point.split(',')]
    images = [op.apply_to_xyz(point) for op in ops]
    for hkl, flag in zip(itertools.product(range(-4, 5), repeat=3), allowed):
        if hkl == (0, 0, 0) or ops.is_systematically_absent(list(hkl)):
            continue
        f = sum(cmath.exp(2j * math.pi * sum(a * b for a, b in zip(hkl, image))) for image in images)
        assert (abs(f) > 1e-6) == (flag == '1'), (key, site, hkl, abs(f), flag)
)py",
            lines);
}

TEST(SinSquaredTheta, TriclinicAndHexagonal) {
  EXPECT_NEAR(SinSquaredTheta({5.431, 5.431, 5.431}, 1, 1, 1, 1.540598), 3 * std::pow(1.540598 / (2 * 5.431), 2), 1e-12);
  const CellConstants hexagonal{3.209, 3.209, 5.211, 90, 90, 120};
  EXPECT_NE(SinSquaredTheta(hexagonal, 1, -1, 0, 1.54), SinSquaredTheta(hexagonal, 1, 1, 0, 1.54));
  EXPECT_EQ(SinSquaredTheta({1, 1, 1}, 1, 0, 0, 2.5), 0);  // beyond 180 degrees
  // 1/d^2 of an oblique cell from its reciprocal vectors.
  const CellConstants oblique{4.1, 5.3, 6.2, 78, 97, 112};
  const Matrix3 vectors = BuildCellMatrix(oblique);
  const CellRecord cell{vectors};
  const Vector3 reciprocal = Vector3{2, -1, 3} * cell.Inverse().Transposed();
  EXPECT_NEAR(SinSquaredTheta(oblique, 2, -1, 3, 1.3), 0.25 * 1.69 * reciprocal.Dot(reciprocal), 1e-12);
}

TEST(PowderPattern, TextbookCrystals) {
  const PowderPattern silicon = ComputePowderPattern(Silicon(), {});
  const std::vector<Line> lines = LinesOf(silicon, 0.5);
  ExpectLines(lines, {{28.442, 100, "[1 1 1]"}, {47.302, 67, "[2 2 0]"}, {56.122, 39.9, "[3 1 1]"},
                      {69.129, 10.7, "[4 0 0]"}, {76.375, 16.2, "[3 3 1]"}, {88.029, 23.1, "[4 2 2]"}});
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(LineAt(lines, 32.95, 0.1), nullptr);  // 200
  EXPECT_EQ(LineAt(lines, 58.86, 0.1), nullptr);  // 222

  // With Mo the index box must reach beyond the cell length.
  EXPECT_EQ(LinesOf(ComputePowderPattern(Silicon(), {.wavelength = 0.7093}), 0.5).size(), 28u);

  ExpectLines(LinesOf(ComputePowderPattern(RockSalt(), {})),
              {{27.366, 8.1}, {31.703, 100}, {45.447, 65.8}, {53.868, 2.0}, {56.472, 21.2}});
  const molData magnesium = Crystal({3.209, 3.209, 5.211, 90, 90, 120}, 194, {{12, {1 / 3.0, 2 / 3.0, 0.25}}});
  ExpectLines(LinesOf(ComputePowderPattern(magnesium, {})),
              {{32.184, 23.8}, {34.392, 26.5}, {36.617, 100}, {57.382, 17.2, "[2 -1 0]"}});
  const molData iron = Crystal({2.8665, 2.8665, 2.8665}, 229, {{26, {0, 0, 0}}});
  EXPECT_NE(LineAt(LinesOf(ComputePowderPattern(iron, {.maxTwoTheta = 140})), 116.376), nullptr);
}

std::vector<Line> PymatgenLines(const std::string& source, molData& record) {
  const std::string output = RunPython(R"(
import sys
from pymatgen.core import Structure, Lattice
from pymatgen.analysis.diffraction.xrd import XRDCalculator
source = sys.argv[1]
if source.endswith(".cif"):
    s = Structure.from_file(source)
else:
    words = source.split()
    lattice = Lattice.from_parameters(*[float(w) for w in words[1:7]])
    coords = [[float(w) for w in words[i:i + 3]] for i in range(8, len(words), 4)]
    s = Structure.from_spacegroup(int(words[0]), lattice, words[7::4], coords)
print("cell", *s.lattice.abc, *s.lattice.angles)
for site in s:
    print("site", site.specie.Z, *site.frac_coords)
p = XRDCalculator(wavelength=1.540598).get_pattern(s, two_theta_range=(0, 90))
for x, y in zip(p.x, p.y):
    print("line", repr(x), repr(y))
)",
                                       {source});
  std::vector<Line> lines;
  CellConstants constants;
  std::vector<Site> sites;
  for (const std::string_view text : Split(output, '\n')) {
    Tokens words{text};
    const std::string_view kind = words.Next();
    if (kind == "cell") {
      const std::vector<double> numbers = words.DoublesUntilWord();
      constants = {numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3), numbers.at(4), numbers.at(5)};
    } else if (kind == "site") {
      const int element = words.NextInt();
      sites.push_back({element, words.NextVector()});
    } else if (kind == "line") {
      const std::vector<double> numbers = words.DoublesUntilWord();
      lines.push_back({numbers.at(0), numbers.at(1)});
    }
  }
  record = Crystal(constants, 1, sites);
  return lines;
}

// Another fit of the same scattering factors, and the same physics: every line within 0.001 degrees and 1 unit.
TEST(PowderPattern, AgreesWithPymatgenOnEveryLattice) {
  // The real sample files beside the checkout, where there are any; they are never committed.
  std::string samples = "/work/shared/samples/cif/";
  for (const Path& folder : {SourcePath("../shared/samples/cif"), SourcePath("../../shared/samples/cif")}) {
    if (std::filesystem::is_directory(folder)) samples = folder.string() + "/";
  }
  const std::string sources[] = {
      "227 5.431 5.431 5.431 90 90 90 Si 0 0 0",
      "225 5.6402 5.6402 5.6402 90 90 90 Na 0 0 0 Cl 0.5 0.5 0.5",
      "194 3.209 3.209 5.211 90 90 120 Mg 0.333333333333 0.666666666667 0.25",
      "136 4.594 4.594 2.959 90 90 90 Ti 0 0 0 O 0.3053 0.3053 0",
      "1 5.1 6.2 7.3 80 95 105 Fe 0.1 0.2 0.3 O 0.6 0.7 0.1 Si 0.35 0.85 0.6",
      samples + "MoO2-Tugarinovite.cif",
      samples + "AlNa3F6-Cryolite.cif",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    if (source.ends_with(".cif") && !std::filesystem::exists(source)) continue;
    molData record;
    const std::vector<Line> expected = PymatgenLines(source, record);
    const std::vector<Line> lines = LinesOf(ComputePowderPattern(record, {}), 0.0);
    int strong = 0;
    for (const Line& line : expected) {
      if (line.intensity < 1) continue;
      ++strong;
      const Line* found = LineAt(lines, line.twoTheta, 0.001);
      ASSERT_NE(found, nullptr) << line.twoTheta;
      EXPECT_NEAR(found->intensity, line.intensity, 1) << line.twoTheta;
    }
    // And no line of ours that pymatgen lacks.
    for (const Line& line : lines) {
      if (line.intensity < 1.5) continue;
      const Line* found = LineAt(expected, line.twoTheta, 0.001);
      ASSERT_NE(found, nullptr) << line.twoTheta;
      EXPECT_GT(found->intensity, 0.5) << line.twoTheta;
    }
    EXPECT_GT(strong, 3);
  }
}

TEST(PowderPattern, OneCellWhateverIsShown) {
  const std::vector<Line> reference = LinesOf(ComputePowderPattern(RockSalt(), {}));
  molData wide = RockSalt();
  wide.cell->range = {{-1, 0, 0}, {2, 2, 1.5}};
  RebuildCrystal(wide);
  // The primitive cell of rock salt, as P1.
  const double a = 5.6402 / std::sqrt(2.0);
  const molData primitive = Crystal({a, a, a, 60, 60, 60}, 1, {{11, {0, 0, 0}}, {17, {0.5, 0.5, 0.5}}});
  // A 2x1x1 supercell of the conventional cell.
  std::vector<Site> doubled;
  for (const Vector3& corner : {Vector3{0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}}) {
    for (const double shift : {0.0, 0.5}) {
      doubled.push_back({11, {corner.x / 2 + shift, corner.y, corner.z}});
      doubled.push_back({17, {(corner.x + 0.5) / 2 + shift, corner.y + 0.5 - (corner.y >= 0.5), corner.z + 0.5 - (corner.z >= 0.5)}});
    }
  }
  const molData supercell = Crystal({2 * 5.6402, 5.6402, 5.6402}, 1, doubled);
  for (const molData* record : std::initializer_list<const molData*>{&wide, &primitive, &supercell}) {
    const std::vector<Line> lines = LinesOf(ComputePowderPattern(*record, {}));
    ASSERT_EQ(lines.size(), reference.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].twoTheta, reference[i].twoTheta, 1e-6);
      EXPECT_NEAR(lines[i].intensity, reference[i].intensity, 1e-6);
    }
  }
}

TEST(PowderPattern, SharedSiteScattersWithItsMeanFactor) {
  // Disordered Cu3Au as one fcc site, half Cu and half Au: both halves are kept, so the primitive reflections stay
  // absent and 111 has F = 4 times the mean factor.
  const molData shared = Crystal({3.75, 3.75, 3.75}, 225, {{29, {0, 0, 0}, 0.5}, {79, {0, 0, 0}, 0.5}});
  const std::vector<Line> lines = LinesOf(ComputePowderPattern(shared, {}));
  EXPECT_EQ(LineAt(lines, 23.7, 0.2), nullptr);  // 100 is absent in fcc
  const PowderPattern pattern = ComputePowderPattern(shared, {});
  const int bin = static_cast<int>(LineAt(lines, 41.7, 0.3)->twoTheta / 90 * pattern.points);
  const double s = SinSquaredTheta({3.75, 3.75, 3.75}, 1, 1, 1, 1.540598);
  const double meanF = 0.5 * (AtomicFormFactor(29, 1.540598, s) + AtomicFormFactor(79, 1.540598, s));
  EXPECT_NEAR(pattern.fSquared[bin], std::pow(4 * meanF, 2), 1e-6);
}

TEST(PowderPattern, RefusalsAndWarnings) {
  molData molecule;
  molecule.source.dataKind = Kind::Molecule;
  molecule.AddAtom(6, {0, 0, 0});
  EXPECT_THAT([&] { ComputePowderPattern(molecule, {}); }, FailsWith("Sorry, I cant do that (yet)!"));
  for (const double wavelength : {0.0, -1.5, std::nan("")}) {
    EXPECT_THAT([&] { ComputePowderPattern(Silicon(), {.wavelength = wavelength}); }, FailsWith("wavelength"));
  }
  // Absurd numbers are refused before any memory is taken.
  EXPECT_THAT([&] { ComputePowderPattern(Silicon(), {.points = 2'000'000'000}); }, FailsWith("at most"));
  EXPECT_THAT([&] { ComputePowderPattern(Silicon(), {.wavelength = 1e-5}); }, FailsWith("too many"));
  // Many atoms and reflections of an element without a row: one message.
  CapturedMessages messages;
  const molData heavy = Crystal({6, 6, 6}, 225, {{100, {0, 0, 0}}, {11, {0.5, 0.5, 0.5}}});
  const PowderPattern pattern = ComputePowderPattern(heavy, {});
  EXPECT_THAT(messages.texts, testing::ElementsAre("Can not find atom type 100 for Diffraction!"));
  EXPECT_FALSE(LinesOf(pattern).empty());
  // The fallbacks of the numbers.
  const PowderOptions odd{.maxTwoTheta = 200, .points = -3};
  EXPECT_EQ(odd.UsedMaxTwoTheta(), 90);
  EXPECT_EQ(odd.UsedPoints(), 100000);
  EXPECT_EQ((PowderOptions{.maxTwoTheta = 10}.UsedMaxTwoTheta()), 10);
}

TEST(PowderPattern, ListingsAndPlot) {
  const PowderPattern pattern = ComputePowderPattern(Silicon(), {.points = 9000});
  const std::string listing = PowderListing(pattern);
  EXPECT_THAT(listing, testing::StartsWith("  28.440    100.000  [1 1 1]       7.58"));
  EXPECT_EQ(std::ranges::count(listing, '\n'), 6);
  const std::string broadened = BroadenedPowderListing(pattern);
  EXPECT_EQ(std::ranges::count(broadened, '\n'), 9000);
  EXPECT_THAT(broadened, testing::HasSubstr("28.440000 1000"));

  const PropertyItem item = PowderPatternItem(pattern, "Si");
  EXPECT_EQ(item.type, PropertyType::Diffraction);
  const PropertySeries& series = item.record.dataSets.at(0).series.at(0);
  EXPECT_EQ(series.x.size(), 9000u);
  EXPECT_EQ(series.pointLabels.size(), series.x.size());
  EXPECT_EQ(item.record.xRange, (Interval{10, 90}));
  EXPECT_EQ(item.record.yRange, (Interval{0, 100}));
  EXPECT_EQ(WavelengthOfEntry(kTubes[0].entry), 1.540598);
  EXPECT_EQ(WavelengthOfEntry("Manual Input"), 0);
}

}  // namespace
}  // namespace osprey::diffract
