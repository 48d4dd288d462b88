// Everyday organic molecules (tests/fixtures/mm, made by scripts/mm_fixtures.sh: XYZ files without bonds, MOL files
// with bonds and formal charges) optimised by the Tripos 5.2 engine and judged against textbook geometry: mean bond
// lengths of organic compounds by bond kind (Allen et al., J. Chem. Soc. Perkin Trans. 2 (1987) S1, and microwave
// structures of the named molecules), angles by the centre's hybridisation with the measured angles at two-bonded
// O, N and S centres and at the carbons of acids, esters, ketones and aldehydes, flat sp2 centres, and conjugated
// single bonds in their planar form (esters and acids Z).
// With OSPREY_MM_TABLE set to a file name, the test writes the table of the guide there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <tuple>

#include "base/matrix.h"
#include "base/text.h"
#include "geometry/bonds.h"
#include "mm/engine/setup.h"
#include "mm/forcefield/tripos52_engine.h"
#include "mm/run/dynamics.h"
#include "mm/run/structure.h"
#include "preferences/elements.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

// A MOL file with its own bonds and formal charges, as opening it gives them.
molData ReadMol(std::istream& mol) {
  molData record;
  record.steps.resize(1);
  std::string line;
  for (int i = 0; i < 4 && std::getline(mol, line); ++i) {}
  const int atoms = std::stoi(line.substr(0, 3)), bonds = std::stoi(line.substr(3, 3));
  std::vector<double> charges;
  for (int i = 0; i < atoms && std::getline(mol, line); ++i) {
    std::istringstream words(line);
    double x, y, z;
    std::string symbol;
    int mass, code;
    words >> x >> y >> z >> symbol >> mass >> code;
    record.AddAtom(ElementIndexOfSymbol(symbol).value(), Vector3{x, y, z});
    charges.push_back(code >= 1 && code <= 7 ? 4 - code : 0);
  }
  for (int i = 0; i < bonds && std::getline(mol, line); ++i) {
    const int a = std::stoi(line.substr(0, 3)), b = std::stoi(line.substr(3, 3)), order = std::stoi(line.substr(6, 3));
    record.CurrentStep().bonds.push_back(BondRecord{
        .atom1 = record.atoms[a - 1].id, .atom2 = record.atoms[b - 1].id,
        .type = order == 2   ? BondType::Double
                : order == 3 ? BondType::Triple
                : order == 4 ? BondType::Conjugated  // aromatic, as the reader takes it
                             : BondType::Single});
  }
  bool first_charges = true;  // the "M  CHG" lines replace every charge of the atom block
  while (std::getline(mol, line))
    if (line.starts_with("M  CHG")) {
      if (std::exchange(first_charges, false)) std::fill(charges.begin(), charges.end(), 0);
      std::istringstream words(line.substr(6));
      int pairs, atom, charge;
      words >> pairs;
      for (int k = 0; k < pairs && words >> atom >> charge; ++k) charges[atom - 1] = charge;
    }
  for (std::size_t i = 0; i < charges.size(); ++i) record.atoms[i].SetCharge(0, charges[i]);
  record.values.hasCharge1 = true;
  record.values.charge1Name = "Formal charge";
  record.bondsFromFile = true;
  return record;
}

// An XYZ file gets the view's bonds from distances, as opening it does; a MOL file its own bonds and charges.
molData ReadFixture(const std::string& name) {
  molData record;
  record.steps.resize(1);
  std::ifstream xyz(FixturePath("mm/" + name + ".xyz"));
  if (xyz) {
    int count = 0;
    std::string line;
    xyz >> count;
    std::getline(xyz, line);
    std::getline(xyz, line);
    for (int i = 0; i < count; ++i) {
      std::string symbol;
      double x, y, z;
      xyz >> symbol >> x >> y >> z;
      record.AddAtom(ElementIndexOfSymbol(symbol).value(), Vector3{x, y, z});
    }
    BuildBonds(record);
    return record;
  }
  std::ifstream mol(FixturePath("mm/" + name + ".mol"));
  EXPECT_TRUE(mol) << name;
  return ReadMol(mol);
}

// The molecule as the view gives it: its atoms alone, without the file's bonds and charges, bonded by distances.
molData AsFromTheView(const molData& file) {
  molData view = file;
  view.CurrentStep().bonds.clear();
  view.bondsFromFile = false;
  view.values.hasCharge1 = false;
  BuildBonds(view);
  return view;
}

using P3 = std::array<double, 3>;
Vector3 V(const P3& p) { return Vector3{p[0], p[1], p[2]}; }
double Distance(const P3& a, const P3& b) { return (V(a) - V(b)).Length(); }
double Angle(const P3& a, const P3& centre, const P3& c) {
  const Vector3 u = V(a) - V(centre), w = V(c) - V(centre);
  return std::acos(std::clamp(u.Dot(w) / (u.Length() * w.Length()), -1.0, 1.0)) * 180 / std::numbers::pi;
}
double Dihedral(const P3& a, const P3& b, const P3& c, const P3& d) {
  const Vector3 b1 = V(b) - V(a), b2 = V(c) - V(b), b3 = V(d) - V(c);
  const Vector3 n1 = b1.Cross(b2), n2 = b2.Cross(b3);
  return std::atan2(n1.Cross(n2).Dot(b2) / b2.Length(), n1.Dot(n2)) * 180 / std::numbers::pi;
}

int Z(const atom* a) { return a->el.GetAtomicNumber(); }
int Count(const atom* a) { return static_cast<int>(a->cr_list.size()); }
bool HasBond(const atom* a, int order) {
  for (const connection& c : a->cr_list)
    if (c.link->bt.GetValue() == order) return true;
  return false;
}
bool Aromatic(const atom* a) { return HasBond(a, kConjugated); }
bool Unsaturated(const atom* a) { return Aromatic(a) || HasBond(a, kDouble) || HasBond(a, kTriple); }
int Terminal(const atom* a, int z) {  // neighbours of element z that have no other bond
  int n = 0;
  for (const connection& c : a->cr_list) n += Z(c.partner) == z && Count(c.partner) == 1;
  return n;
}
bool InRing(const atom* a, int size);
// The atom that closes a three-membered ring with the bond x-y; null when none does.
const atom* ThreeRingApex(const atom* x, const atom* y) {
  for (const connection& c : x->cr_list)
    for (const connection& d : c.partner->cr_list)
      if (c.partner != y && d.partner == y) return c.partner;
  return nullptr;
}

// The textbook length (Angstrom) of a bond, from its elements, order and the kinds of its two atoms; 0 when the
// tables give none.
double TextbookLength(const bond& b) {
  const atom* x = b.atmr[0];
  const atom* y = b.atmr[1];
  if (Z(x) > Z(y)) std::swap(x, y);
  const int zx = Z(x), zy = Z(y), order = b.bt.GetValue();
  const bool conj = order == kConjugated;
  if (zx == 1) {
    if (zy == 6) return Count(y) == 4 ? 1.09 : Count(y) == 3 ? 1.08 : 1.06;
    if (zy == 7) return 1.01;
    if (zy == 8) return 0.96;
    if (zy == 15) return 1.42;
    if (zy == 16) return 1.34;
  }
  if (zx == 6 && zy == 6) {
    if (conj) return InRing(x, 5) && InRing(y, 5) ? 1.40 : 1.39;
    if (order == kDouble) return Count(x) == 2 || Count(y) == 2 ? 1.31 : 1.335;
    if (order == kTriple) return 1.20;
    if (Count(x) == 2 || Count(y) == 2) return Count(x) == 4 || Count(y) == 4 ? 1.46 : 1.44;
    // The ring C-C of oxirane 1.466 and aziridine 1.481 (microwave), of cyclopropane 1.510 (gas electron
    // diffraction); one with another apex is not at hand.
    if (const atom* apex = ThreeRingApex(x, y); apex && Count(x) == 4 && Count(y) == 4)
      return Z(apex) == 8 ? 1.466 : Z(apex) == 7 ? 1.481 : Z(apex) == 6 && Count(apex) == 4 ? 1.510 : 0;
    if (Count(x) == 4 && Count(y) == 4) return InRing(x, 4) && InRing(y, 4) ? 1.555 : 1.53;
    if (Count(x) == 4 || Count(y) == 4) return Aromatic(x) || Aromatic(y) ? 1.51 : 1.50;
    if (Aromatic(x) && Aromatic(y)) return 1.487;
    return Aromatic(x) || Aromatic(y) ? 1.48 : 1.47;
  }
  if (zx == 6 && zy == 7) {
    if (Count(x) == 1) return 1.166;  // an isonitrile's N#C: methyl isocyanide 1.166 (microwave)
    if (order == kTriple) return 1.16;
    if (order == kDouble) return 1.28;
    if (conj) {
      if (Count(y) == 3 && InRing(y, 5)) return 1.37;   // pyrrole
      if (Count(y) == 3 && InRing(y, 6)) return 1.338;  // pyridinium's ring C-N as pyridine's
      return Terminal(x, 7) == 0 && Count(x) == 3 && Count(y) == 3 ? 1.33 : 1.338;
    }
    if (Terminal(y, 8) == 2) return Aromatic(x) ? 1.468 : 1.489;          // nitro
    if (Count(y) == 4) return Aromatic(x) ? 0 : 1.49;                     // alkylammonium; anilinium's not at hand
    if (Count(y) == 2 && HasBond(y, kDouble) && Aromatic(x)) return 1.43;  // trans-azobenzene C-N 1.43 (X-ray, GED)
    if (Count(y) == 2 && Terminal(y, 6) == 1) return 1.424;                // methyl isocyanide C-N 1.424 (microwave)
    bool amide = false;
    for (const connection& c : y->cr_list)
      for (const connection& d : c.partner->cr_list) amide = amide || (Z(d.partner) == 8 && d.link->bt.GetValue() == kDouble);
    if (Count(x) == 3 && HasBond(x, kDouble) && amide) return 1.345;        // the amide C-N
    if (Aromatic(x)) return amide ? 1.41 : 1.40;
    // The C-N of an amidine or guanidine: cytosine's C4-N4 about 1.33 (X-ray); an enamine's not at hand.
    if (Count(x) == 3 && Count(y) == 3 && HasBond(x, kDouble)) {
      for (const connection& c : x->cr_list)
        if (c.link->bt.GetValue() == kDouble && Z(c.partner) == 7) return 1.33;
      return 0;
    }
    if (Count(x) == 4 && ThreeRingApex(x, y) && !Unsaturated(y)) return 1.475;  // aziridine's ring C-N (microwave)
    if (Count(x) == 4) return Unsaturated(y) || amide ? 1.45 : 1.47;
    return 1.47;
  }
  if (zx == 6 && zy == 8) {
    if (order == kDouble) return Count(x) == 2 ? 1.16 : 1.21;
    if (conj) return Count(y) == 1 ? 1.26 : 1.362;
    if (Aromatic(x)) return 1.36;
    if (Count(x) == 3) return 1.34;
    return ThreeRingApex(x, y) ? 1.431 : 1.43;  // oxirane's ring C-O 1.431 (microwave)
  }
  if (zx == 6 && zy == 9) return Count(x) == 4 ? 1.35 : Aromatic(x) ? 1.36 : 1.345;
  if (zx == 6 && zy == 15 && Count(y) == 4) return Aromatic(x) ? 0 : 1.809;  // trimethylphosphine oxide (GED)
  if (zx == 6 && zy == 15) return 1.843;
  if (zx == 6 && zy == 16) {
    if (order == kDouble) return 1.611;
    if (conj) return 1.714;
    if (Count(y) == 4) return Aromatic(x) ? 1.76 : 1.771;  // sulfone; an aryl sulfonamide's C(ar)-S about 1.76
    if (Count(y) == 3) return 1.80;   // sulfoxide
    return Aromatic(x) ? 1.77 : 1.82;
  }
  if (zx == 6 && zy == 17) return Count(x) == 4 ? 1.77 : Aromatic(x) ? 1.74 : 1.75;
  if (zx == 6 && zy == 35) return Count(x) == 4 ? 1.94 : 1.90;
  if (zx == 7 && zy == 7) {
    // A ring N-N: pyrazole's at its planar nitrogen 1.349, pyridazine's 1.330 (microwave).
    if (conj) return Count(x) == 3 || Count(y) == 3 ? 1.349 : 1.330;
    return order == kDouble ? 1.25 : 1.447;  // trans-azobenzene N=N 1.25-1.26 (X-ray, GED)
  }
  if (zx == 7 && zy == 8) return conj ? (Count(x) == 2 ? 1.40 : 1.22) : Count(x) == 2 ? 1.41 : 1.453;  // isoxazole's ring N-O 1.40
  if (zx == 7 && zy == 16) return Count(y) == 4 ? 1.62 : 0;  // sulfonamide S-N 1.60-1.65
  if (zx == 8 && zy == 8) return 1.475;
  // Phosphate P=O about 1.45, P-O about 1.57, typical values without a single source; a phosphodiester anion's two alike P-O 1.485 (X-ray, the mean of
  // small-molecule crystal structures: Parkinson et al. 1996).
  if (zx == 8 && zy == 15) return Count(x) == 1 && Terminal(y, 8) >= 2 ? 1.485 : order == kDouble ? 1.45 : 1.57;
  if (zx == 15 && zy == 16) return order == kDouble ? 1.940 : 0;  // trimethylphosphine sulfide P=S 1.940 (GED)
  if (zx == 8 && zy == 16) {
    if (Count(y) == 3) return 1.485;
    if (Count(x) == 2) return 1.57;        // a sulfonate ester's S-O(C), about 1.57
    if (Terminal(y, 8) == 3) return 1.46;  // a sulfonate's three S-O alike, about 1.46
    return 1.431;
  }
  if (zx == 16 && zy == 16) return 2.03;
  return 0;
}

// Measured angles (degrees) at two-bonded O, N and S centres and at three-bonded sp3 nitrogens, by the centre's
// neighbours: dimethyl ether, methanol, water, methyl acetate (114.8), formic acid (106.3), phenol, anisole, furan,
// hydrogen peroxide, hydroxylamine, dimethyl sulfide, methanethiol, thioanisole, thiophene, dimethyl disulfide,
// methanimine, oximes and the amines.
double HeteroAngle(const std::string& name, const atom* a, const atom* centre, const atom* c) {
  const int z = Z(centre);
  auto kind = [](const atom* x) { return Z(x) == 1 ? 'H' : Aromatic(x) ? 'a' : Count(x) == 3 && Z(x) == 6 ? '2' : 'X'; };
  std::string pair{kind(a), kind(c)};
  std::sort(pair.begin(), pair.end());
  if (z == 8) {
    if (Z(a) == 8 || Z(c) == 8) return 100.0;  // H-O-O
    if (Z(a) == 7 || Z(c) == 7) return 101.4;  // N-O-H
    if (Z(a) == 15 || Z(c) == 15) return 119.0;  // a phosphate's C-O-P, 118-120: typical, no single source
    if (Z(a) == 16 || Z(c) == 16) return 117.0;  // a sulfonate ester's C-O-S, about 117: typical, no single source
    if (pair == "HH") return 104.5;
    if (pair == "aa") return 120.0;  // diphenyl ether, about 120 (furan's ring angle is judged with its ring)
    if (pair == "2H") return 106.5;
    if (pair == "Ha") return 109.0;
    if (pair == "2X") return 115.0;
    if (pair == "Xa") return 118.0;
    if (pair == "2a") return 0;  // aryl esters: no measured angle at hand
    return pair == "HX" ? 108.5 : 111.7;
  }
  if (z == 16) {
    if (Z(a) == 16 || Z(c) == 16) return 104.0;
    if (pair == "aa") return 92.2;
    if (pair == "Xa") return 103.5;
    return pair == "HX" ? 96.5 : 98.9;
  }
  if (z == 7 && Count(centre) == 2) {
    if (Z(a) == 1 || Z(c) == 1) return 110.5;
    if (Z(a) == 8 || Z(c) == 8) return 111.0;
    // trans-azobenzene's C-N=N 114 (X-ray, gas electron diffraction); an imine's C=N-C not at hand
    return Z(a) == 7 || Z(c) == 7 ? 114.0 : 0.0;
  }
  if (z == 7 && Count(centre) == 3 && !Unsaturated(centre)) {
    static const std::map<std::string, double> kAmines = {
        {"methylamine", 107.0}, {"dimethylamine", 108.0}, {"trimethylamine", 110.9}, {"hydrazine", 107.0},
        {"hydroxylamine", 105.0}, {"azetidine", 108.0}};
    const auto it = kAmines.find(name);
    return it != kAmines.end() ? it->second : 0.0;
  }
  return 0;
}

bool InRing(const atom* start, int size) {
  std::vector<const atom*> path{start};
  std::function<bool(const atom*)> walk = [&](const atom* here) {
    for (const connection& c : here->cr_list) {
      if (c.partner == start && static_cast<int>(path.size()) == size) return true;
      if (static_cast<int>(path.size()) == size || std::find(path.begin(), path.end(), c.partner) != path.end()) continue;
      path.push_back(c.partner);
      if (walk(c.partner)) return true;
      path.pop_back();
    }
    return false;
  };
  return walk(start);
}

// The measured ring angles of thiophene, furan and pyrrole (microwave structures: Bak et al. 1961 and 1962,
// Nygaard et al. 1969), at the heteroatom, at a carbon next to it and at a carbon beyond, for a lone ring of four
// carbons and one O, N or S (`ring` its atoms in order from the centre). 0 for any other five-ring: oxazole,
// imidazole and the five-rings of indole and caffeine, whose measured angles are not at hand, keep the ring angle
// of 108.
double MeasuredFiveRingAngle(const std::vector<const atom*>& ring) {
  int hetero = -1;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (InRing(ring[i], 6)) return 0;  // fused to a six-ring
    if (Z(ring[i]) == 6) continue;
    if (hetero >= 0) return 0;
    hetero = static_cast<int>(i);
  }
  if (hetero < 0) return 0;
  static const std::map<int, std::array<double, 3>> kRings = {
      {16, {92.2, 111.5, 112.5}}, {8, {106.5, 110.7, 106.1}}, {7, {109.8, 107.7, 107.4}}};
  const auto it = kRings.find(Z(ring[hetero]));
  if (it == kRings.end()) return 0;
  const int n = static_cast<int>(ring.size());
  const int apart = std::min(hetero, n - hetero);
  return it->second[apart];
}

// The five-ring through a centre, its atoms in order from the centre; empty when there is none.
std::vector<const atom*> FiveRing(const atom* centre) {
  std::vector<const atom*> path{centre};
  std::function<bool(const atom*)> walk = [&](const atom* here) {
    for (const connection& c : here->cr_list) {
      if (c.partner == centre && path.size() == 5) return true;
      if (path.size() == 5 || std::find(path.begin(), path.end(), c.partner) != path.end()) continue;
      path.push_back(c.partner);
      if (walk(c.partner)) return true;
      path.pop_back();
    }
    return false;
  };
  return walk(centre) ? path : std::vector<const atom*>{};
}

// Whether the three-ring through a carbon is of carbons alone.
bool CarbonThreeRing(const atom* centre) {
  for (const connection& l : centre->cr_list)
    if (const atom* apex = ThreeRingApex(centre, l.partner)) return Z(centre) == 6 && Z(l.partner) == 6 && Z(apex) == 6;
  return false;
}

// The ring of `size` atoms through a - centre - c, its atoms in order from the centre; empty when there is none.
std::vector<const atom*> RingThrough(const atom* a, const atom* centre, const atom* c, int size) {
  std::vector<const atom*> path{centre, a};
  std::function<bool(const atom*, int)> reach = [&](const atom* here, int left) {
    if (left == 0) return here == c;
    for (const connection& l : here->cr_list) {
      if (std::find(path.begin(), path.end(), l.partner) != path.end()) continue;
      path.push_back(l.partner);
      if (reach(l.partner, left - 1)) return true;
      path.pop_back();
    }
    return false;
  };
  return reach(a, size - 2) ? path : std::vector<const atom*>{};
}

// The angles at the carbon of an acid or ester, as measured: acetic acid's C-C-O 110.6 and C-C=O 126.6 (gas
// electron diffraction), methyl acetate's C-C-O about 111, so X-C-O 111, O=C-O 123 and C-C=O what the flat
// carbon leaves, 126; H-C-O of formates and O-C-O of carbonates unjudged (0). -1 when the centre is no such carbon.
double AcidOrEsterAngle(const atom* a, const atom* centre, const atom* c) {
  if (Z(centre) != 6 || Count(centre) != 3) return -1;
  const atom *carbonyl = nullptr, *single = nullptr;
  int singles = 0;
  for (const connection& l : centre->cr_list) {
    if (Z(l.partner) != 8) continue;
    if (l.link->bt.GetValue() == kDouble) carbonyl = l.partner;
    if (l.link->bt.GetValue() == kSingle && Count(l.partner) == 2) single = l.partner, ++singles;
  }
  if (!carbonyl || !single) return -1;
  if (singles > 1) return 0;
  if (a == carbonyl || c == carbonyl) {
    const atom* other = a == carbonyl ? c : a;
    return other == single ? 123.0 : Z(other) == 6 ? 126.0 : 0.0;
  }
  const atom* x = a == single ? c : a;
  return Z(x) == 6 ? 111.0 : 0.0;
}

// The angles at the carbon of a ketone or aldehyde with sp3 carbons on it, as measured: acetone's C-C-C, 116.0 to
// 117.2 degrees by microwave and electron diffraction, as their mean 116.6, and its C-C=O what that leaves, 121.7;
// acetaldehyde's C-C=O 123.9 (Kilb, Lin and Wilson 1957, microwave), its angles at the hydrogen unjudged (0).
// -1 when the centre is no such carbon.
double KetoneOrAldehydeAngle(const atom* a, const atom* centre, const atom* c) {
  if (Z(centre) != 6 || Count(centre) != 3) return -1;
  const atom* carbonyl = nullptr;
  int carbons = 0, hydrogens = 0;
  for (const connection& l : centre->cr_list) {
    const atom* x = l.partner;
    if (Z(x) == 8 && Count(x) == 1 && l.link->bt.GetValue() == kDouble) carbonyl = x;
    carbons += Z(x) == 6 && Count(x) == 4;
    hydrogens += Z(x) == 1;
  }
  if (!carbonyl) return -1;
  if (carbons == 2) return a == carbonyl || c == carbonyl ? 121.7 : 116.6;
  if (carbons == 1 && hydrogens == 1) {
    if (a != carbonyl && c != carbonyl) return 0.0;
    return Z(a == carbonyl ? c : a) == 6 ? 123.9 : 0.0;
  }
  return -1;
}

// Measured angles at the carbons of three alkanes: propane's C-C-C 112.4 (microwave: Lide 1960), cyclohexane's
// 111.4 (gas electron diffraction), ethane's H-C-C 111.2 and the H-C-H of 107.7 that it leaves a methyl group (gas
// electron diffraction and infrared spectra); 0 elsewhere.
double MeasuredAlkaneAngle(const std::string& name, const atom* a, const atom* centre, const atom* c) {
  if (Z(centre) != 6) return 0;
  const int hydrogens = (Z(a) == 1) + (Z(c) == 1);
  if ((name == "propane" || name == "cyclohexane") && hydrogens == 0) return name == "propane" ? 112.4 : 111.4;
  if (name == "ethane") return hydrogens == 2 ? 107.7 : 111.2;
  return 0;
}

// The angles at a four-bonded phosphorus: trimethylphosphine oxide's C-P-C about 104 and O=P-C about 114 (gas
// electron diffraction); a phosphate's by the centre's hybridisation, 109.5; the others' are not at hand (0).
double FourBondedPhosphorusAngle(const std::string& name, const atom* a, const atom* centre, const atom* c) {
  if (name == "trimethylphosphine_oxide") return Z(a) == 6 && Z(c) == 6 ? 104.0 : 114.0;
  // A phosphodiester anion's O-P-O between its two bare oxygens 119.6 (X-ray, Parkinson et al. 1996); its others
  // not at hand.
  if (Terminal(centre, 8) >= 2) {
    if (Count(a) == 1 && Count(c) == 1) return 119.6;
    if (Count(a) == 1 || Count(c) == 1) return 0.0;
  }
  return Z(a) == 8 && Z(c) == 8 ? 109.5 : 0.0;
}

// The textbook angle at a centre; 0 when there is none to judge by.
double TextbookAngle(const std::string& name, const atom* a, const atom* centre, const atom* c) {
  for (int size : {3, 4, 5}) {
    if (!InRing(centre, size)) continue;
    // Outside a three- or four-ring only H-C-H is judged: the other angles spread with the ring (cubane's C-C-H
    // is 125.3 by its symmetry, cyclobutane's about 114). A three-ring opens it: cyclopropane's is 115.1 (gas
    // electron diffraction); oxirane's and aziridine's are not at hand, nor judged.
    if (size == 3 && Z(a) == 1 && Z(c) == 1) return CarbonThreeRing(centre) ? 115.1 : 0;
    if (size < 5 && Z(a) == 1 && Z(c) == 1) return 109.5;
    // Both neighbours on one small ring with the centre: the ring's own angle.
    if (const std::vector<const atom*> path = RingThrough(a, centre, c, size); !path.empty()) {
      if (size == 3) return 60.0;
      if (size == 4) return Z(centre) == 6 && Count(centre) == 4 && Count(a) == 4 && Count(c) == 4 ? 89.0 : 91.0;
      if (size == 5)
        if (const double measured = MeasuredFiveRingAngle(path); measured > 0) return measured;
      if (Z(centre) == 16) return 92.2;
      return 108.0;
    }
    if (size < 5) return 0;
  }
  const int z = Z(centre), n = Count(centre);
  if ((z == 8 || z == 16 || (z == 7 && !Unsaturated(centre))) && n <= 3) {
    if (z == 16 && n == 3) return 0;
    return HeteroAngle(name, a, centre, c);
  }
  if (z == 7 && n == 3 && Aromatic(centre) && InRing(centre, 6)) return 0;  // pyridinium's C-N-C: not at hand
  if (z == 7 && n == 2 && Aromatic(centre)) {  // pyridine 116.9 (microwave), pyrimidine 115.5, pyrazine 115.6
    static const std::map<std::string, double> kRings = {{"pyridine", 116.9}, {"pyrimidine", 115.5}, {"pyrazine", 115.6}};
    const auto it = kRings.find(name);
    return it != kRings.end() ? it->second : 117.0;  // quinoline 117
  }
  if (z == 7 && n == 2 && (Terminal(centre, 6) == 1 || HasBond(centre, kTriple))) return 180.0;  // isonitriles
  if (z == 7 && n == 2) return HeteroAngle(name, a, centre, c);
  if (n == 4) {
    if (z == 16) return 0;  // the sulfone's own spread of angles
    if (z == 15) return FourBondedPhosphorusAngle(name, a, centre, c);
    if (const double measured = MeasuredAlkaneAngle(name, a, centre, c); measured > 0) return measured;
    return 109.5;
  }
  if (n == 3) {
    if (z == 15 || z == 16) return z == 15 ? 98.6 : 0;
    if (InRing(centre, 5)) {  // outside a five-ring: half of what the ring's angle leaves
      // At a carbon shared with a six-ring (indole, caffeine) the six-ring's angle is that ring's own 120, and the
      // angle outside both is what the two leave of 360.
      if (InRing(centre, 6)) return RingThrough(a, centre, c, 6).empty() ? 360.0 - 108.0 - 120.0 : 120.0;
      // Beside the ring oxygen, furan's measured split: O-C2-H 115.9, C3-C2-H 133.4 (microwave). Oxazole's,
      // isoxazole's and benzofuran's are not at hand: not judged. Elsewhere half of what the ring's angle leaves.
      const std::vector<const atom*> ring = FiveRing(centre);
      const bool beside_oxygen = Z(ring[1]) == 8 || Z(ring.back()) == 8;  // the ring's atoms in order from the centre
      if (beside_oxygen) {
        if (name != "furan") return 0;
        return Z(a) == 8 || Z(c) == 8 ? 115.9 : 133.4;
      }
      const double measured = MeasuredFiveRingAngle(ring);
      return (360.0 - (measured > 0 ? measured : 108.0)) / 2;
    }
    if (Terminal(centre, 8) == 2 && Z(a) == 8 && Z(c) == 8 && Count(a) == 1 && Count(c) == 1) return 125.0;
    if (const double measured = AcidOrEsterAngle(a, centre, c); measured >= 0) return measured;
    if (const double measured = KetoneOrAldehydeAngle(a, centre, c); measured >= 0) return measured;
    // Propene's C=C-C, 124.3 degrees (microwave), which its angle row gives.
    if (name == "propene" && Z(centre) == 6 && Z(a) == 6 && Z(c) == 6 && std::max(Count(a), Count(c)) == 4)
      return 124.3;
    return 120.0;
  }
  if (n == 2) return 180.0;
  return 0;
}

struct Judgement {
  double bond = 0, angle = 0;  // largest differences from the textbook, Angstrom and degrees
  std::string bond_worst, angle_worst;
  bool planar = true, conformer = true;
  int defaults = 0;       // bonded terms that rest on a default constant or on no row at all
  bool no_row = false;    // some atom without a type, or some term that no row covers
  int bonds = 0;
  std::string note;
};

struct Optimised {
  BuiltModel built;
  Frame last;
  EnergyResult energy;
  std::vector<P3> first;  // the builder's geometry, Angstrom
};
Optimised Optimise(const molData& record, int steps = 5000) {
  Optimised run{.built = BuildModel(record, record.elements)};
  for (const auto& a : run.built.engine_model->atom_list) {
    const float* x = a->GetCRD(0);  // nm
    run.first.push_back({x[0] * 10.0, x[1] * 10.0, x[2] * 10.0});
  }
  GeomOptSettings settings{.ask_settings = false, .limit_steps = true, .max_steps = steps, .limit_gradient = true,
                           .min_gradient = 1e-4};
  DoGeomOpt(*run.built.engine_model, settings, [&](const Frame& f) { return run.last = f, false; });
  run.energy = CalcEnergy(*run.built.engine_model);
  return run;
}

const char* Symbol(const atom* a) { return a->el.GetSymbol(); }

// Measured twisted about a conjugated single bond: benzophenone's rings by about 30 degrees, benzamide's amide
// group by about 25 (gas-phase electron diffraction).
const std::set<std::string> kTwisted = {"benzophenone", "benzamide", "phenyl_acetate", "aspirin", "diphenyl_ether"};

// About a double bond every torsion keeps the builder's E or Z form, which is the measured isomer's, within 15
// degrees of the bond's plane (methanimine's H-C=N-H, the oximes' C-C=N-O, azobenzene's C-N=N-C).
void JudgeDoubleBonds(const Optimised& run, Judgement& j) {
  const auto& p = run.last.positions;
  const auto& q = run.first;
  for (const auto& b : run.built.engine_model->bond_list) {
    if (b->bt.GetValue() != kDouble) continue;
    const atom *x = b->atmr[0], *y = b->atmr[1];
    for (const connection& cx : x->cr_list)
      for (const connection& cy : y->cr_list) {
        if (cx.partner == y || cy.partner == x) continue;
        const int a = cx.partner->index, d = cy.partner->index;
        if (Angle(p[a], p[x->index], p[y->index]) > 170 || Angle(p[x->index], p[y->index], p[d]) > 170) continue;
        const double phi = std::fabs(Dihedral(p[a], p[x->index], p[y->index], p[d]));
        const double start = std::fabs(Dihedral(q[a], q[x->index], q[y->index], q[d]));
        if ((phi < 90) != (start < 90) || std::min(phi, 180 - phi) > 15)
          j.conformer = false, j.note = Sprintf("%.0f about %s=%s", phi, Symbol(x), Symbol(y));
      }
  }
}

// About the single bond from a ring carbon to a three-bonded nitrogen (aryl amines, anilides), to a two-bonded
// sulphur (thioanisole) or to the nitrogen of an azo group or imine, the heavy atoms stay within 30 degrees of the
// ring's plane: trans-formanilide is planar (microwave), acetanilide's crystal 18 degrees off planar, aryl amines
// near planar (the lone pair conjugated with the ring), thioanisole planar (electron diffraction and microwave),
// trans-azobenzene planar (X-ray). A ring with heavy atoms at both ortho carbons (lidocaine's) and the nitrogen of a
// sulfonamide are not judged.
// The largest angle (degrees) by which such a torsion leaves the plane, and the bond's other atom; 0 without one.
std::pair<double, const atom*> WorstArylTwist(const Optimised& run) {
  const auto& p = run.last.positions;
  auto substituted = [](const atom* ring, const atom* from) {
    for (const connection& l : ring->cr_list)
      if (l.partner != from && Z(l.partner) != 1 && !Aromatic(l.partner)) return true;
    return false;
  };
  std::pair<double, const atom*> worst{0, nullptr};
  for (const auto& b : run.built.engine_model->bond_list) {
    if (b->bt.GetValue() != kSingle) continue;
    const atom *x = b->atmr[0], *y = b->atmr[1];
    if (!Aromatic(x)) std::swap(x, y);
    if (!Aromatic(x) || Aromatic(y) || !(InRing(x, 5) || InRing(x, 6))) continue;
    bool sulfonamide = false;
    for (const connection& l : y->cr_list) sulfonamide = sulfonamide || Z(l.partner) == 16;
    const bool amine = Z(y) == 7 && Count(y) == 3 && !sulfonamide;
    const bool thioether = Z(y) == 16 && Count(y) == 2;
    const bool azo = Z(y) == 7 && Count(y) == 2 && HasBond(y, kDouble);
    if (!amine && !thioether && !azo) continue;
    int ortho = 0;
    for (const connection& l : x->cr_list) ortho += Aromatic(l.partner) && substituted(l.partner, x);
    if (ortho == 2) continue;
    for (const connection& cx : x->cr_list)
      for (const connection& cy : y->cr_list) {
        if (cx.partner == y || cy.partner == x || Z(cx.partner) == 1 || Z(cy.partner) == 1) continue;
        const double phi = std::fabs(Dihedral(p[cx.partner->index], p[x->index], p[y->index], p[cy.partner->index]));
        if (std::min(phi, 180 - phi) > worst.first) worst = {std::min(phi, 180 - phi), y};
      }
  }
  return worst;
}

// A three-bonded nitrogen conjugated with a carbon's C=O, C=N or C=C (amides, amidines, guanidines and
// guanidinium, enamines) is flat, and its neighbours, hydrogens included, lie in the plane of that carbon within 15
// degrees, as their measured structures are planar; a nitrogen of a five-membered aromatic ring is flat. Aryl amines
// (judged above) and the nitrogens of sulfonamides are not judged; one between two such carbons is held only flat.
void JudgePlanarNitrogens(const Optimised& run, Judgement& j) {
  const auto& p = run.last.positions;
  auto conjugating = [](const atom* c, const atom* n) {
    if (Z(c) != 6 || Count(c) != 3 || (Aromatic(c) && (InRing(c, 5) || InRing(c, 6)) && Z(n) == 7 && !HasBond(c, kDouble)))
      return false;
    for (const connection& l : c->cr_list)
      if (l.partner != n && (l.link->bt.GetValue() == kDouble || l.link->bt.GetValue() == kConjugated)) return true;
    return Z(n) == 7 && Count(c) == 3 && Aromatic(c) && !InRing(c, 5) && !InRing(c, 6);  // guanidinium
  };
  for (const auto& n : run.built.engine_model->atom_list) {
    if (Z(n.get()) != 7 || Count(n.get()) != 3) continue;
    bool sulfonamide = false, ring = Aromatic(n.get()) && InRing(n.get(), 5);
    std::vector<const atom*> carbons;
    for (const connection& l : n->cr_list) {
      sulfonamide = sulfonamide || Z(l.partner) == 16;
      if (l.link->bt.GetValue() != kDouble && conjugating(l.partner, n.get())) carbons.push_back(l.partner);
    }
    if (sulfonamide || (carbons.empty() && !ring)) continue;
    const auto& l = n->cr_list;
    const int c0 = n->index;
    const double sum = Angle(p[l[0].partner->index], p[c0], p[l[1].partner->index]) +
                       Angle(p[l[1].partner->index], p[c0], p[l[2].partner->index]) +
                       Angle(p[l[0].partner->index], p[c0], p[l[2].partner->index]);
    if (sum < 357.0) j.conformer = false, j.note = Sprintf("N %.0f pyramidal", sum);
    if (carbons.size() != 1) continue;  // between two (metformin's NH) its groups may turn against each other
    for (const atom* c : carbons)
      for (const connection& cx : c->cr_list)
        for (const connection& ny : n->cr_list) {
          if (cx.partner == n.get() || ny.partner == c) continue;
          const double phi = std::fabs(Dihedral(p[cx.partner->index], p[c->index], p[c0], p[ny.partner->index]));
          if (std::min(phi, 180 - phi) > 15)
            j.conformer = false, j.note = Sprintf("%.0f about C-N: %s-C-N-%s", phi, Symbol(cx.partner), Symbol(ny.partner));
        }
  }
}

void JudgeArylBonds(const Optimised& run, Judgement& j) {
  const auto [twist, other] = WorstArylTwist(run);
  if (twist > 30) j.conformer = false, j.note = Sprintf("%.0f off planar about C(ar)-%s", twist, Symbol(other));
}

Judgement Judge(const std::string& name, const Optimised& run) {
  Judgement j;
  const model& m = *run.built.engine_model;
  std::map<const atom*, int> index;
  for (std::size_t i = 0; i < m.atom_list.size(); ++i) index[m.atom_list[i].get()] = static_cast<int>(i);
  const auto& p = run.last.positions;
  auto at = [&](const atom* a) { return p[index.at(a)]; };
  j.defaults = run.energy.default_terms;
  for (const char* what : {"No atom type", "Default bond parameters", "Default angle parameters", "No torsion"})
    j.no_row = j.no_row || run.energy.missing.find(what) != std::string::npos;
  j.bonds = static_cast<int>(m.bond_list.size());
  for (const auto& b : m.bond_list) {
    const double textbook = TextbookLength(*b);
    if (textbook == 0) continue;
    const double d = std::fabs(Distance(at(b->atmr[0]), at(b->atmr[1])) - textbook);
    if (d > j.bond) j.bond = d, j.bond_worst = std::string(Symbol(b->atmr[0])) + "-" + Symbol(b->atmr[1]);
  }
  for (const auto& centre : m.atom_list) {
    const auto& links = centre->cr_list;
    for (std::size_t i = 0; i < links.size(); ++i)
      for (std::size_t k = i + 1; k < links.size(); ++k) {
        const double textbook = TextbookAngle(name, links[i].partner, centre.get(), links[k].partner);
        if (textbook == 0) continue;
        const double d = std::fabs(Angle(at(links[i].partner), at(centre.get()), at(links[k].partner)) - textbook);
        if (d > j.angle)
          j.angle = d, j.angle_worst = std::string(Symbol(links[i].partner)) + "-" + Symbol(centre.get()) + "-" +
                                       Symbol(links[k].partner);
      }
    // A three-bonded carbon with a double or conjugated bond, or an amide nitrogen, is flat: its angles sum to 360.
    const bool sp2 = links.size() == 3 && Z(centre.get()) == 6 && Unsaturated(centre.get());
    if (sp2) {
      const double sum = Angle(at(links[0].partner), at(centre.get()), at(links[1].partner)) +
                         Angle(at(links[1].partner), at(centre.get()), at(links[2].partner)) +
                         Angle(at(links[0].partner), at(centre.get()), at(links[2].partner));
      if (sum < 357.0) j.planar = false;
    }
  }
  // Single bonds between two unsaturated atoms keep their heavy atoms in one plane (biphenyl, which is twisted by
  // 44 degrees, and bonds to sp atoms aside); about C(=O)-O the carbonyl O and the O's other atom, an acid's H
  // too, stand cis (Z).
  for (const auto& b : m.bond_list) {
    if (b->bt.GetValue() != kSingle) continue;
    const atom* x = b->atmr[0];
    const atom* y = b->atmr[1];
    const bool ester = (Z(x) == 8 || Z(y) == 8) && (Count(x) == 3 || Count(y) == 3) && Count(x) >= 2 && Count(y) >= 2;
    auto ring_aromatic = [](const atom* r) { return Aromatic(r) && (InRing(r, 5) || InRing(r, 6)); };
    const bool conjugated = Unsaturated(x) && Unsaturated(y) && !(ring_aromatic(x) && ring_aromatic(y)) &&
                            Count(x) == 3 && Count(y) == 3;
    const bool aryl_ether = ((Z(x) == 8 && Aromatic(y)) || (Z(y) == 8 && Aromatic(x))) && Count(x) == 2 + (Z(x) != 8) &&
                            Count(y) == 2 + (Z(y) != 8);
    if (!conjugated && !ester && !aryl_ether) continue;
    for (const connection& cx : x->cr_list)
      for (const connection& cy : y->cr_list) {
        if (cx.partner == y || cy.partner == x) continue;
        const double phi = std::fabs(Dihedral(at(cx.partner), at(x), at(y), at(cy.partner)));
        const bool carbonyl_o = (Z(cx.partner) == 8 && cx.link->bt.GetValue() == kDouble && Z(y) == 8) ||
                                (Z(cy.partner) == 8 && cy.link->bt.GetValue() == kDouble && Z(x) == 8);
        if (ester && carbonyl_o && phi > 30.0) j.conformer = false, j.note = Sprintf("%.0f (E)", phi);
        if (Z(cx.partner) == 1 || Z(cy.partner) == 1) continue;
        const double off = std::min(phi, 180.0 - phi);
        if (off > 15.0 && !kTwisted.contains(name)) j.conformer = false, j.note = Sprintf("%.0f", phi);
      }
  }
  JudgeDoubleBonds(run, j);
  JudgeArylBonds(run, j);
  JudgePlanarNitrogens(run, j);
  return j;
}

const std::vector<std::string> kMolecules = {
    "methane", "ethane", "propane", "butane", "isobutane", "cyclohexane", "ethene", "propene", "ethyne", "benzene",
    "toluene", "methanol", "ethanol", "dimethyl_ether", "acetaldehyde", "acetone", "methylamine", "dimethylamine",
    "trimethylamine", "fluoromethane", "chloromethane", "methanethiol", "dimethyl_sulfide", "water", "propyne",
    "acetonitrile", "styrene", "stilbene", "benzaldehyde", "acetophenone", "benzoic_acid", "benzamide",
    "methyl_benzoate", "cinnamaldehyde", "biphenyl", "benzophenone", "benzonitrile", "pyridine", "pyrimidine",
    "aniline", "acetanilide", "paracetamol", "nitrobenzene", "fluorobenzene", "chlorobenzene", "bromobenzene",
    "vinyl_chloride", "acetyl_chloride", "thiophene", "thioanisole", "dimethyl_disulfide", "hydrazine",
    "hydroxylamine", "hydrogen_peroxide", "nitromethane", "methanimine", "acetone_oxime", "thioacetone",
    "carbon_dioxide", "ketene", "dimethyl_sulfoxide", "dimethyl_sulfone", "trimethylphosphine", "furan", "oxazole",
    "imidazole", "pyrrole", "indole", "naphthalene", "quinoline", "caffeine", "cyclobutane", "cubane", "oxetane",
    "azetidine", "butadiene", "hexatriene", "acrolein", "crotonaldehyde", "anisole", "phenol", "methyl_acetate",
    "methyl_formate", "acetic_acid", "formamide", "acetamide", "ammonium", "methylammonium", "acetate",
    "glycine_zwitterion", "guanidinium", "benzocaine", "phenyl_acetate", "aspirin", "methyl_acrylate",
    "ethyl_benzoate", "cinnamic_acid", "dimethyl_carbonate", "benzofuran", "isoxazole", "nitrotoluene",
    "nitroaniline", "phenacetin", "dimethylaniline", "salicylic_acid", "sulfanilamide", "glycine",
    "alanine_dipeptide", "n_methylacetamide", "dmf", "lidocaine", "trimethyl_phosphate", "diphenyl_ether", "pyrazine",
    "propanoate", "sulfamethoxazole", "acetaldoxime", "benzaldehyde_oxime", "cyclohexanone_oxime",
    "benzylidenemethylamine", "azobenzene", "formanilide", "benzanilide", "methylaniline", "methanesulfonate",
    "methyl_mesylate", "dimethyl_methylphosphonate", "trimethylphosphine_oxide", "triphenylphosphine_oxide",
    "anilinium", "pyridinium", "acetamidine", "metformin", "dimethylvinylamine", "cytosine", "methyltetrazole",
    "pyridazine", "pyrazole", "triazole", "dimethyl_phosphate", "trimethyl_thiophosphate", "tolbutamide",
    "methylguanidinium", "methyl_isocyanide", "acetylacetone_enol", "oxirane", "aziridine", "cyclopropane",
    "propylene_oxide"};

// Outside the limits, as the guide says: conjugated single bonds to a phenyl ring twisted by about 40 degrees by
// the force field's own hydrogen van der Waals radius (cinnamic acid as cinnamaldehyde); salicylic acid's COOH
// turned some 20 degrees from the ring, where the hydrogen bond to its OH holds it flat; lidocaine's CH2 between
// amine and amide opened to some 115 degrees; the anilides and N,N-dimethylaniline turned some 50 degrees from
// their ring's plane and N-methylaniline 32, by the same hydrogen radius against the shared conjugation barrier
// (the anilides by the amide nitrogen's C(ar)-N-C(=O) row of 120 too, their measured angle not being at hand);
// acetylacetone's enol, whose chelating hydrogen bond the force field does not have, turned from planar; metformin's
// dimethylamino group turned 29 degrees from the plane of its C=N.
const std::set<std::string> kOutside = {"styrene",     "stilbene",    "cinnamaldehyde", "cinnamic_acid",
                                        "salicylic_acid", "lidocaine", "acetanilide",   "paracetamol",
                                        "phenacetin",  "formanilide", "benzanilide",    "dimethylaniline",
                                        "methylaniline", "acetylacetone_enol", "metformin"};

// The table of the guide, and the molecules that must stay within the limits.
TEST(EverydayMolecules, TableAgainstTextbookGeometry) {
  std::ostringstream table;
  table << "| molecule | bonds | largest bond error (A) | largest angle error (deg) | flat sp2 centres | planar "
           "conjugation, Z esters | terms on defaults |\n|---|---|---|---|---|---|---|\n";
  int good = 0, without_defaults = 0;
  for (const std::string& name : kMolecules) {
    SCOPED_TRACE(name);
    const Optimised run = Optimise(ReadFixture(name));
    const Judgement j = Judge(name, run);
    const bool within = j.bond <= 0.05 && j.angle <= 5.0 && j.planar && j.conformer;
    good += within;
    without_defaults += within && j.defaults == 0;
    if (!kOutside.contains(name)) {
      EXPECT_TRUE(within) << "bond " << j.bond << " " << j.bond_worst << ", angle " << j.angle << " " << j.angle_worst
                          << ", flat " << j.planar << ", conformer " << j.conformer;
    }
    table << Sprintf("| %s | %d | %.3f %s | %.1f %s | %s | %s | %s |\n", name, j.bonds, j.bond, j.bond_worst, j.angle,
                     j.angle_worst, j.planar ? "yes" : "**no**", j.conformer ? "yes" : "**no** " + j.note,
                     j.defaults == 0 ? "none" : Sprintf("%d%s", j.defaults, j.no_row ? " (some with no row)" : ""));
  }
  table << Sprintf("\n%d of %d molecules within 0.05 A and 5 degrees, flat and planar; %d of them with no term on "
                   "defaults.\n",
                   good, static_cast<int>(kMolecules.size()), without_defaults);
  if (const char* file = std::getenv("OSPREY_MM_TABLE")) std::ofstream(file) << table.str();
  std::cout << table.str();
}

// What a new user met: each of these failed before the force field made its own bonds, perceived its rings and
// groups and took formal charges.
TEST(EverydayMolecules, BondsRingsGroupsAndCharges) {
  auto length = [](const Optimised& o, int z1, int n1, int z2, int n2, int order) {
    const model& m = *o.built.engine_model;
    for (const auto& b : m.bond_list) {
      const atom *x = b->atmr[0], *y = b->atmr[1];
      if (Z(x) != z1 || Count(x) != n1) std::swap(x, y);
      if (Z(x) == z1 && Z(y) == z2 && Count(x) == n1 && Count(y) == n2 && (order < 0 || b->bt.GetValue() == order)) {
        const auto& p = o.last.positions;
        return Distance(p[x->index], p[y->index]);
      }
    }
    ADD_FAILURE() << "no such bond";
    return 0.0;
  };
  // Styrene's ring-vinyl bond: two three-bonded carbons, one of them aromatic (1.475 A measured).
  const Optimised styrene = Optimise(ReadFixture("styrene"));
  EXPECT_NEAR(length(styrene, 6, 3, 6, 3, kSingle), 1.48, 0.02);
  // Ketene's C=C (1.314 A, microwave), which the published row held at 1.44 A, the length of its single bond.
  const Optimised ketene = Optimise(ReadFixture("ketene"));
  EXPECT_NEAR(length(ketene, 6, 2, 6, 3, kDouble), 1.314, 0.02);
  // Pyridine's ring: aromatic all round, C-N 1.338 A.
  const Optimised pyridine = Optimise(ReadFixture("pyridine"));
  EXPECT_NEAR(length(pyridine, 6, 3, 7, 2, kConjugated), 1.338, 0.02);
  // Furan: an aromatic ring of aromatic carbons; its oxygen typed, and a start of a few hundred kJ/mol, not 2,808.
  const BuiltModel furan = BuildModel(ReadFixture("furan"), molData{}.elements);
  const EnergyResult start = CalcEnergy(*furan.engine_model);
  EXPECT_EQ(start.missing.find("No atom type"), std::string::npos) << start.missing;
  EXPECT_EQ(start.missing.find("Default bond parameters"), std::string::npos) << start.missing;
  EXPECT_LT(start.energy, 500.0);
  for (const auto& a : furan.engine_model->atom_list) {
    if (Z(a.get()) == 6) {
      EXPECT_EQ(a->atmtp, 0x0603);
    }
    if (Z(a.get()) == 8) {
      EXPECT_EQ(a->atmtp, 0x0800);
    }
  }
  // Cyclobutane from an XYZ file: 12 bonds, none across the ring; the ring angle near 88 degrees.
  const Optimised cyclobutane = Optimise(ReadFixture("cyclobutane"));
  EXPECT_EQ(cyclobutane.built.engine_model->bond_list.size(), 12u);
  EXPECT_EQ(BuildModel(ReadFixture("cubane"), molData{}.elements).engine_model->bond_list.size(), 20u);
  {
    const model& m = *cyclobutane.built.engine_model;
    const auto& p = cyclobutane.last.positions;
    for (const auto& c : m.atom_list) {
      if (Z(c.get()) != 6) continue;
      std::vector<int> ring;
      for (const connection& l : c->cr_list)
        if (Z(l.partner) == 6) ring.push_back(l.partner->index);
      ASSERT_EQ(ring.size(), 2u);
      EXPECT_NEAR(Angle(p[ring[0]], p[c->index], p[ring[1]]), 88.0, 3.0);
    }
  }
  // Acetone: the carbonyl oxygen in the plane of the three carbons (C2v).
  const Optimised acetone = Optimise(ReadFixture("acetone"));
  for (const auto& c : acetone.built.engine_model->atom_list) {
    if (Z(c.get()) != 6 || Count(c.get()) != 3) continue;
    const auto& l = c->cr_list;
    const auto& p = acetone.last.positions;
    const double phi = Dihedral(p[l[0].partner->index], p[l[1].partner->index], p[c->index], p[l[2].partner->index]);
    EXPECT_LT(std::min(std::fabs(phi), 180 - std::fabs(phi)), 1.0);
  }
  // Methyl acetate ends Z: the carbonyl O and the methyl C cis about C(=O)-O.
  const Optimised ester = Optimise(ReadFixture("methyl_acetate"));
  for (const auto& b : ester.built.engine_model->bond_list) {
    const atom *c = b->atmr[0], *o = b->atmr[1];
    if (Z(c) == 8) std::swap(c, o);
    if (Z(c) != 6 || Z(o) != 8 || Count(c) != 3 || Count(o) != 2) continue;
    const atom *carbonyl = nullptr, *methyl = nullptr;
    for (const connection& l : c->cr_list)
      if (l.link->bt.GetValue() == kDouble) carbonyl = l.partner;
    for (const connection& l : o->cr_list)
      if (l.partner != c) methyl = l.partner;
    ASSERT_TRUE(carbonyl && methyl);
    const auto& p = ester.last.positions;
    EXPECT_LT(std::fabs(Dihedral(p[carbonyl->index], p[c->index], p[o->index], p[methyl->index])), 10.0);
  }
  // Formal charges of MOL files reach the model; a carboxylate's two C-O bonds are alike.
  for (const auto& [name, total] : std::vector<std::pair<std::string, double>>{
           {"ammonium", 1}, {"acetate", -1}, {"glycine_zwitterion", 0}, {"guanidinium", 1}}) {
    const Optimised ion = Optimise(ReadFixture(name));
    double sum = 0;
    for (const atom* a : ion.built.engine_model->GetCurrentSetup().mm_atmtab) sum += a->charge;
    EXPECT_NEAR(sum, total, 1e-9) << name;
    if (name == "acetate") {
      EXPECT_NEAR(length(ion, 6, 3, 8, 1, kConjugated), 1.26, 0.02);
      double o_charges[2], k = 0;
      for (const auto& a : ion.built.engine_model->atom_list)
        if (Z(a.get()) == 8) o_charges[static_cast<int>(k++)] = a->charge;
      EXPECT_DOUBLE_EQ(o_charges[0], o_charges[1]);
    }
  }
}

// The carbon with a double bond that a methyl carbon is bonded to; none when the atom is no such methyl.
const atom* Sp2Partner(const atom* methyl) {
  if (Z(methyl) != 6 || Count(methyl) != 4 || Terminal(methyl, 1) != 3) return nullptr;
  for (const connection& l : methyl->cr_list)
    if (Z(l.partner) != 1) return HasBond(l.partner, kDouble) ? l.partner : nullptr;
  return nullptr;
}
// The atoms of a model at the given positions (Angstrom), every methyl on an sp2 carbon, or only `only`, turned by
// `degrees` about its bond to that carbon; the bonds found from distances again.
molData TurnMethyls(const model& m, const std::vector<P3>& p, double degrees, const atom* only = nullptr) {
  molData turned;
  turned.steps.resize(1);
  for (const auto& a : m.atom_list) {
    Vector3 x = V(p[a->index]);
    const atom* methyl = Z(a.get()) == 1 ? a->cr_list[0].partner : nullptr;
    if (methyl && (only ? methyl == only : Sp2Partner(methyl) != nullptr)) {
      const Vector3 origin = V(p[methyl->index]);
      x = origin +
          Matrix3::Rotation(origin - V(p[Sp2Partner(methyl)->index]), degrees * std::numbers::pi / 180) * (x - origin);
    }
    turned.AddAtom(Z(a.get()), x);
  }
  BuildBonds(turned);
  return turned;
}

// A methyl on an sp2 carbon ends with one C-H eclipsing the double bond, as the microwave spectra of propene,
// acetaldehyde, acetone, acetyl chloride and acetic acid find it (the fixtures start with it staggered, where no force turns it: the methyls are
// first turned by 10 degrees), and propene's C=C-C angle opens to its measured 124.3 degrees, as acetone's C-C-C
// closes to its 116.6 and acetaldehyde's C-C=O opens past 121. Turned by 60 degrees
// as a whole, so that no bond or angle changes, a methyl's torsion energy rises by the molecule's measured
// threefold barrier (within the rows' rounding to 0.001 kcal/mol). The whole energy rises by less in propene: the
// rows carry the whole barrier, as those of ethane and methanol do, and the van der Waals pairs of the eclipsing
// hydrogen with the far end of the double bond, which the rows do not offset, take 0.38 kcal/mol of it (0.02 to
// 0.06 in acetaldehyde and acetone).
TEST(EverydayMolecules, MethylsOnSp2CarbonsEclipseTheDoubleBond) {
  struct Case {
    const char* name;
    double barrier;  // kcal/mol
  };
  for (const Case& c : {Case{"propene", 1.98}, Case{"acetaldehyde", 1.16}, Case{"acetone", 0.78},
                        Case{"acetyl_chloride", 1.30}, Case{"acetic_acid", 0.48}}) {
    SCOPED_TRACE(c.name);
    const BuiltModel start = BuildModel(ReadFixture(c.name), molData{}.elements);
    std::vector<P3> fixture;
    for (const auto& a : start.engine_model->atom_list) {
      const float* x = a->GetCRD(0);  // nm
      fixture.push_back({x[0] * 10.0, x[1] * 10.0, x[2] * 10.0});
    }
    const Optimised run = Optimise(TurnMethyls(*start.engine_model, fixture, 10));
    const model& m = *run.built.engine_model;
    const auto& p = run.last.positions;
    molData relaxed;
    relaxed.steps.resize(1);
    for (const auto& a : m.atom_list) relaxed.AddAtom(Z(a.get()), V(p[a->index]));
    BuildBonds(relaxed);
    // The whole energy and the torsion energy (kcal/mol) of a geometry.
    auto energies = [](const molData& record) {
      const BuiltModel built = BuildModel(record, record.elements);
      const double whole = CalcEnergy(*built.engine_model).energy;
      const auto* tripos =
          dynamic_cast<const eng1_mm_tripos52_bt*>(built.engine_model->GetCurrentSetup().GetCurrentEngine());
      EXPECT_NE(tripos, nullptr);
      return std::pair{whole / 4.1868, tripos ? tripos->energy_bt3 / 4.1868 : 0.0};
    };
    const auto [low, low_torsions] = energies(relaxed);
    int methyls = 0;
    for (const auto& methyl : m.atom_list) {
      const atom* sp2 = Sp2Partner(methyl.get());
      if (!sp2) continue;
      ++methyls;
      const atom* end = nullptr;  // the other atom of the double bond
      for (const connection& l : sp2->cr_list)
        if (l.link->bt.GetValue() == kDouble) end = l.partner;
      double eclipsed = 180;
      for (const connection& l : methyl->cr_list)
        if (Z(l.partner) == 1)
          eclipsed = std::min(eclipsed,
                              std::fabs(Dihedral(p[l.partner->index], p[methyl->index], p[sp2->index], p[end->index])));
      EXPECT_LT(eclipsed, 2.0);
      if (end->el.GetAtomicNumber() == 6) {  // propene's C=C-C, 124.3 degrees (microwave)
        EXPECT_NEAR(Angle(p[end->index], p[sp2->index], p[methyl->index]), 124.3, 1.0);
      }
      // Acetone's C-C-C closes to its measured 116.0 to 117.2 degrees, acetaldehyde's C-C=O opens towards its 123.9
      // (microwave): both were held at 120.
      for (const connection& l : sp2->cr_list) {
        if (l.partner != methyl.get() && Z(l.partner) == 6 && Count(l.partner) == 4) {
          EXPECT_NEAR(Angle(p[l.partner->index], p[sp2->index], p[methyl->index]), 116.6, 0.8);
        }
      }
      if (std::string(c.name) == "acetaldehyde") {
        EXPECT_GT(Angle(p[end->index], p[sp2->index], p[methyl->index]), 121.0);
      }
      const auto [high, high_torsions] = energies(TurnMethyls(m, p, 60, methyl.get()));
      EXPECT_NEAR(high_torsions - low_torsions, c.barrier, 0.01);
      EXPECT_NEAR(high - low, c.barrier, 0.45);
    }
    EXPECT_EQ(methyls, std::string(c.name) == "acetone" ? 2 : 1);
  }
}

// A double bond to nitrogen holds its plane as C=C does: the oximes, methanimine and an imine keep their E or Z
// form (every torsion about the bond on the builder's side, which is the measured isomer's, and within 5 degrees of
// the plane), and
// trans-azobenzene keeps its N=N 1.25 A, C-N=N 114 degrees and C-N=N-C 180 (X-ray and gas electron diffraction).
// Without a row the bonds turned to some 90 degrees and azobenzene's N=N took the covalent radii's 1.42 A.
TEST(EverydayMolecules, DoubleBondsToNitrogenHoldTheirPlane) {
  for (const char* name : {"methanimine", "acetone_oxime", "acetaldoxime", "cyclohexanone_oxime",
                           "benzylidenemethylamine", "azobenzene"}) {
    SCOPED_TRACE(name);
    const Optimised run = Optimise(ReadFixture(name));
    const auto& p = run.last.positions;
    int torsions = 0;
    for (const auto& b : run.built.engine_model->bond_list) {
      const atom *x = b->atmr[0], *y = b->atmr[1];
      if (b->bt.GetValue() != kDouble || (Z(x) != 7 && Z(y) != 7)) continue;
      for (const connection& cx : x->cr_list)
        for (const connection& cy : y->cr_list) {
          if (cx.partner == y || cy.partner == x) continue;
          const std::array<int, 4> q = {cx.partner->index, x->index, y->index, cy.partner->index};
          const double start = Dihedral(run.first[q[0]], run.first[q[1]], run.first[q[2]], run.first[q[3]]);
          const double now = Dihedral(p[q[0]], p[q[1]], p[q[2]], p[q[3]]);
          EXPECT_EQ(std::fabs(now) > 90, std::fabs(start) > 90) << start << " -> " << now;
          EXPECT_LT(std::min(std::fabs(now), 180 - std::fabs(now)), 5.0);
          ++torsions;
          if (Z(x) == 7 && Z(y) == 7) {
            EXPECT_NEAR(Distance(p[x->index], p[y->index]), 1.25, 0.02);
            EXPECT_NEAR(Angle(p[q[0]], p[q[1]], p[q[2]]), 114.0, 3.0);
            EXPECT_NEAR(std::fabs(now), 180.0, 5.0);
          }
        }
    }
    EXPECT_GE(torsions, 1);
  }
}

// The atoms of a model at the given positions (Angstrom), the side of the bond `fixed`-`moving` that holds `moving`
// turned rigidly by `degrees` about it; the bonds found from distances again.
molData TurnAbout(const model& m, const std::vector<P3>& p, const atom* fixed, const atom* moving, double degrees) {
  std::set<const atom*> side{moving};
  std::vector<const atom*> todo{moving};
  while (!todo.empty()) {
    const atom* a = todo.back();
    todo.pop_back();
    for (const connection& c : a->cr_list)
      if (c.partner != fixed && side.insert(c.partner).second) todo.push_back(c.partner);
  }
  const Vector3 origin = V(p[moving->index]);
  const Matrix3 turn = Matrix3::Rotation(origin - V(p[fixed->index]), degrees * std::numbers::pi / 180);
  molData turned;
  turned.steps.resize(1);
  for (const auto& a : m.atom_list) {
    const Vector3 x = V(p[a->index]);
    turned.AddAtom(Z(a.get()), side.contains(a.get()) ? origin + turn * (x - origin) : x);
  }
  BuildBonds(turned);
  return turned;
}

// The torsion energy (kJ/mol) of a geometry.
double TorsionEnergy(const molData& record) {
  const BuiltModel built = BuildModel(record, record.elements);
  CalcEnergy(*built.engine_model);
  const auto* tripos =
      dynamic_cast<const eng1_mm_tripos52_bt*>(built.engine_model->GetCurrentSetup().GetCurrentEngine());
  EXPECT_NE(tripos, nullptr);
  return tripos ? tripos->energy_bt3 : 0.0;
}

// N-methylacetamide's N-methyl barrier, 79 cm-1 or 0.226 kcal/mol (microwave), acts: the methyl turned rigidly in
// 15-degree steps changes the torsion energy by it. Its row stood on every neighbour of the flat nitrogen, whose C
// and H stand 180 degrees apart about the bond, so each threefold term was cancelled by its twin and the energy
// stayed flat. The dipeptide's phi, the same bond, feels it as well: its C-terminal half turned about N-CA.
TEST(EverydayMolecules, AmideNitrogenMethylFeelsItsBarrier) {
  const double barrier = 0.226 * 4.1868;  // kJ/mol
  for (const char* name : {"n_methylacetamide", "alanine_dipeptide"}) {
    SCOPED_TRACE(name);
    const Optimised run = Optimise(ReadFixture(name));
    const model& m = *run.built.engine_model;
    std::vector<P3> p;
    for (const auto& a : m.atom_list) p.push_back(run.last.positions[a->index]);
    int bonds = 0;
    for (const auto& b : m.bond_list) {
      const atom *n = b->atmr[0], *c = b->atmr[1];
      if (Z(n) != 7) std::swap(n, c);
      if (Z(n) != 7 || Z(c) != 6 || Count(c) != 4) continue;
      bool amide = false;
      for (const connection& l : n->cr_list)
        amide = amide || (l.partner != c && Count(l.partner) == 3 && Z(l.partner) == 6);
      if (!amide) continue;
      ++bonds;
      double low = 1e9, high = -1e9;
      for (int step = 0; step < 8; ++step) {
        const double e = TorsionEnergy(TurnAbout(m, p, n, c, 15.0 * step));
        low = std::min(low, e), high = std::max(high, e);
      }
      EXPECT_NEAR(high - low, barrier, 0.1 * barrier);
    }
    EXPECT_EQ(bonds, std::string(name) == "n_methylacetamide" ? 1 : 2);
  }
}

// The oxygen is the negative end of an S=O bond (dimethyl sulfoxide's dipole of 3.96 D has its oxygen negative):
// the sulfoxide's S=O increment gives S +0.2 and O -0.2, the sulfone's S +0.4 and each O -0.2. They had the signs
// the other way round.
TEST(EverydayMolecules, SulfurOxygenBondsHaveTheirOxygenNegative) {
  for (const auto& [name, sulphur] : {std::pair{"dimethyl_sulfoxide", 0.2}, std::pair{"dimethyl_sulfone", 0.4}}) {
    SCOPED_TRACE(name);
    const BuiltModel built = BuildModel(ReadFixture(name), molData{}.elements);
    CalcEnergy(*built.engine_model);
    for (const auto& a : built.engine_model->atom_list) {
      if (Z(a.get()) == 16) {
        EXPECT_NEAR(a->charge, sulphur, 1e-12);
      }
      if (Z(a.get()) == 8) {
        EXPECT_NEAR(a->charge, -0.2, 1e-12);
      }
    }
  }
}

// A sulfonate's three S-O bonds are alike, about 1.46 A, and its oxygens one type sharing the charge; a sulfonate
// ester's S-O(C) is about 1.57 A and its C-O-S about 117 degrees (typical values, without a single source). The
// anion's O(-) was typed O.3 and its S-O took the covalent radii's 1.71 A; the ester's S-O came out 1.71 A and its
// C-O-S water's 104.5 degrees.
TEST(EverydayMolecules, SulfonatesAndTheirEsters) {
  const Optimised anion = Optimise(ReadFixture("methanesulfonate"));
  std::vector<double> lengths, charges;
  std::set<int> types;
  for (const auto& a : anion.built.engine_model->atom_list) {
    if (Z(a.get()) != 8) continue;
    const atom* s = a->cr_list[0].partner;
    lengths.push_back(Distance(anion.last.positions[a->index], anion.last.positions[s->index]));
    charges.push_back(a->charge);
    types.insert(a->atmtp);
  }
  ASSERT_EQ(lengths.size(), 3u);
  EXPECT_EQ(types.size(), 1u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lengths[k], 1.46, 0.02);
    EXPECT_NEAR(charges[k], -1.0 / 3, 1e-9);
  }
  const Optimised ester = Optimise(ReadFixture("methyl_mesylate"));
  const auto& p = ester.last.positions;
  int found = 0;
  for (const auto& o : ester.built.engine_model->atom_list) {
    if (Z(o.get()) != 8 || Count(o.get()) != 2) continue;
    const atom *s = o->cr_list[0].partner, *c = o->cr_list[1].partner;
    if (Z(s) != 16) std::swap(s, c);
    EXPECT_NEAR(Distance(p[o->index], p[s->index]), 1.57, 0.02);
    EXPECT_NEAR(Angle(p[c->index], p[o->index], p[s->index]), 117.0, 3.0);
    ++found;
  }
  EXPECT_EQ(found, 1);
}

// The C-C of a three-membered ring has its ring's measured length: oxirane's 1.466 and aziridine's 1.481 A
// (microwave), cyclopropane's 1.510 (gas electron diffraction), named with their default constant; a bond out of
// the ring (propylene oxide's methyl) keeps the alkane's. They took the alkane's 1.54 A. Oxirane's comes out some
// 0.02 A long, its C-O-C and C-C-O rows of 104.5 and 109.5 degrees pulling the ring's apex open.
TEST(EverydayMolecules, ThreeMemberedRingsHaveTheirOwnCarbonBonds) {
  const struct {
    const char* name;
    double ring, tolerance;
    const char* row;
  } kRings[] = {{"oxirane", 1.466, 0.025, "bond C.3-C.3 S in a three-ring with O.3 (1)"},
                {"propylene_oxide", 1.466, 0.025, "bond C.3-C.3 S in a three-ring with O.3 (1)"},
                {"aziridine", 1.481, 0.01, "bond C.3-C.3 S in a three-ring with N.3 (1)"},
                {"cyclopropane", 1.510, 0.01, "bond C.3-C.3 S in a three-ring with C.3 (3)"}};
  for (const auto& ring : kRings) {
    SCOPED_TRACE(ring.name);
    const Optimised run = Optimise(ReadFixture(ring.name));
    const auto& p = run.last.positions;
    int in_ring = 0, outside = 0;
    for (const auto& b : run.built.engine_model->bond_list) {
      const atom *x = b->atmr[0], *y = b->atmr[1];
      if (Z(x) != 6 || Z(y) != 6) continue;
      const bool closed = ThreeRingApex(x, y) != nullptr;
      EXPECT_NEAR(Distance(p[x->index], p[y->index]), closed ? ring.ring : 1.54, closed ? ring.tolerance : 0.01);
      ++(closed ? in_ring : outside);
    }
    EXPECT_EQ(in_ring, std::string(ring.name) == "cyclopropane" ? 3 : 1);
    EXPECT_EQ(outside, std::string(ring.name) == "propylene_oxide" ? 1 : 0);
    EXPECT_NE(run.energy.message.find(ring.row), std::string::npos) << run.energy.message;
  }
}

// A four-bonded phosphorus has its own angles: trimethylphosphine oxide's C-P-C about 104 and O=P-C about 114
// degrees (gas electron diffraction); the others at such a centre 109.5, named with their default constant, as
// the C-P-C is. They took the phosphine's C-P-C of 98.5, and the C-P-C was not named. Trimethylphosphine keeps its
// own 98.6. Its P-C bonds are trimethylphosphine oxide's 1.809 A (gas electron diffraction), the phosphine's
// 1.843, which they took before, by a row for a four-bonded phosphorus, named with its default constant.
TEST(EverydayMolecules, FourBondedPhosphorusHasItsOwnAnglesAndBonds) {
  const Optimised oxide = Optimise(ReadFixture("trimethylphosphine_oxide"));
  const auto& p = oxide.last.positions;
  for (const auto& centre : oxide.built.engine_model->atom_list) {
    if (Z(centre.get()) != 15) continue;
    const auto& l = centre->cr_list;
    ASSERT_EQ(l.size(), 4u);
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (Z(l[i].partner) == 6) {
        EXPECT_NEAR(Distance(p[l[i].partner->index], p[centre->index]), 1.809, 0.01);
      }
      for (std::size_t k = i + 1; k < l.size(); ++k) {
        const bool oxygen = Z(l[i].partner) == 8 || Z(l[k].partner) == 8;
        EXPECT_NEAR(Angle(p[l[i].partner->index], p[centre->index], p[l[k].partner->index]), oxygen ? 114.0 : 104.0,
                    2.0);
      }
    }
  }
  EXPECT_NE(oxide.energy.message.find("angle C.3-P.3-C.3 at 4 bonds (3)"), std::string::npos) << oxide.energy.message;
  EXPECT_NE(oxide.energy.message.find("bond P.3-C.3 S, P.3 of 4 bonds (3)"), std::string::npos)
      << oxide.energy.message;
  EXPECT_NE(oxide.energy.message.find("angle O.2-P.3-C.3 (3)"), std::string::npos) << oxide.energy.message;
  const EnergyResult aryl =
      CalcEnergy(*BuildModel(ReadFixture("triphenylphosphine_oxide"), molData{}.elements).engine_model);
  EXPECT_NE(aryl.message.find("angle *-P.3-* at 4 bonds (6)"), std::string::npos) << aryl.message;
  const Optimised phosphine = Optimise(ReadFixture("trimethylphosphine"));
  for (const auto& centre : phosphine.built.engine_model->atom_list) {
    if (Z(centre.get()) != 15) continue;
    const auto& l = centre->cr_list;
    const auto& q = phosphine.last.positions;
    EXPECT_NEAR(Angle(q[l[0].partner->index], q[centre->index], q[l[1].partner->index]), 98.6, 1.5);
    EXPECT_NEAR(Distance(q[l[0].partner->index], q[centre->index]), 1.843, 0.01);
  }
  EXPECT_EQ(phosphine.energy.message.find("-P.3-"), std::string::npos) << phosphine.energy.message;
}

// About the bond from a ring carbon to an aryl amine's or anilide's nitrogen, a thioether's sulphur or an azo
// nitrogen, a conjugation term holds the planar form that the measured structures have (thioanisole by electron
// diffraction and microwave, trans-azobenzene by X-ray, aryl amines near planar): without one the nonbonded pairs
// turned them all to 90 degrees. The anilides keep some 50 degrees: their ring's ortho hydrogen meets the amide's
// C=O and N-H, and the force field's hydrogen radius pushes harder than the shared barrier holds.
TEST(EverydayMolecules, ArylAminesAnilidesAndThioethersLeanToTheirRingsPlane) {
  struct Case {
    const char* name;
    double within;  // degrees off planar
  };
  for (const Case& c :
       {Case{"thioanisole", 5}, Case{"azobenzene", 5}, Case{"methylaniline", 35}, Case{"acetanilide", 60},
        Case{"formanilide", 60}, Case{"benzanilide", 60}, Case{"paracetamol", 60}}) {
    SCOPED_TRACE(c.name);
    const auto [twist, other] = WorstArylTwist(Optimise(ReadFixture(c.name)));
    ASSERT_NE(other, nullptr);
    EXPECT_LT(twist, c.within);
  }
}

// A charged nitrogen takes its charged type: anilinium's NH3+, with four neighbours, is N.4 (it was N.pl3, the
// type of an aniline's flat nitrogen, and took the aryl amines' planar torsion row), and pyridinium's NH+, in a
// six-membered aromatic ring, N.ar with pyridine's ring C-N of 1.338 A (it was N.pl3, the planar nitrogen of a
// five-ring, with pyrrole's 1.370); its C-N-C keeps the aromatic nitrogen's 120, not pyridine's 116. Aniline and
// pyrrole keep N.pl3.
// The nitrogens conjugated with a C=N or C=C are planar, a ring nitrogen double-bonded to carbon beside a C=O is no
// amide's, a five-ring NH between two ring nitrogens is planar, a phosphate anion's bare oxygens are alike, and an
// isonitrile read without bonds keeps its triple bond.
TEST(EverydayMolecules, ConjugatedNitrogensPhosphateOxygensAndIsonitriles) {
  auto types = [](const std::string& name) {
    const BuiltModel built = BuildModel(ReadFixture(name), molData{}.elements);
    CalcEnergy(*built.engine_model);
    std::multiset<int> nitrogens, oxygens;
    std::multiset<int> orders;
    for (const auto& a : built.engine_model->atom_list) {
      if (Z(a.get()) == 7) nitrogens.insert(a->atmtp);
      if (Z(a.get()) == 8 && Count(a.get()) == 1) oxygens.insert(a->atmtp);
    }
    for (const auto& b : built.engine_model->bond_list)
      if (Z(b->atmr[0]) + Z(b->atmr[1]) == 13) orders.insert(b->bt.GetValue());
    return std::tuple{nitrogens, oxygens, orders};
  };
  EXPECT_EQ(std::get<0>(types("acetamidine")), (std::multiset<int>{0x0701, 0x0706}));
  EXPECT_EQ(std::get<0>(types("dimethylvinylamine")), (std::multiset<int>{0x0706}));
  EXPECT_EQ(std::get<0>(types("cytosine")), (std::multiset<int>{0x0701, 0x0705, 0x0706}));
  EXPECT_EQ(std::get<0>(types("methyltetrazole")), (std::multiset<int>{0x0703, 0x0703, 0x0703, 0x0706}));
  EXPECT_EQ(std::get<1>(types("dimethyl_phosphate")), (std::multiset<int>{0x0802, 0x0802}));
  {  // the anion's charge shared by its two bare oxygens
    const BuiltModel built = BuildModel(ReadFixture("dimethyl_phosphate"), molData{}.elements);
    CalcEnergy(*built.engine_model);
    std::vector<double> charges;
    double total = 0;
    for (const auto& a : built.engine_model->atom_list) {
      total += a->charge;
      if (Z(a.get()) == 8 && Count(a.get()) == 1) charges.push_back(a->charge);
    }
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_NEAR(charges[0], charges[1], 1e-9);
    EXPECT_NEAR(total, -1.0, 1e-9);
  }
  EXPECT_EQ(std::get<1>(types("trimethyl_phosphate")), (std::multiset<int>{0x0801}));
  const auto isonitrile = types("methyl_isocyanide");
  EXPECT_EQ(std::get<0>(isonitrile), (std::multiset<int>{0x0702}));
  EXPECT_EQ(std::get<2>(isonitrile), (std::multiset<int>{kSingle, kTriple}));
}

TEST(EverydayMolecules, ChargedNitrogensTakeChargedTypes) {
  for (const auto& [name, type] : {std::pair{"anilinium", "N.4"}, std::pair{"pyridinium", "N.ar"},
                                   std::pair{"aniline", "N.pl3"}, std::pair{"pyrrole", "N.pl3"}}) {
    SCOPED_TRACE(name);
    const Optimised run = Optimise(ReadFixture(name));
    const auto& p = run.last.positions;
    for (const auto& n : run.built.engine_model->atom_list) {
      if (Z(n.get()) != 7) continue;
      EXPECT_EQ(TypeName(n->atmtp), type);
      if (std::string(name) != "pyridinium") continue;
      std::vector<const atom*> ring;
      for (const connection& l : n->cr_list)
        if (Z(l.partner) == 6) ring.push_back(l.partner);
      ASSERT_EQ(ring.size(), 2u);
      for (const atom* c : ring) EXPECT_NEAR(Distance(p[n->index], p[c->index]), 1.338, 0.02);
      EXPECT_NEAR(Angle(p[ring[0]->index], p[n->index], p[ring[1]->index]), 120.0, 3.0);
    }
  }
}

// Bonds whose stretch has a group band of its own in the infrared correlation tables, or a stretching fundamental
// of a named molecule, take their constant from it (k = mu omega^2), not the default: the log no longer names their
// rows among the default constants.
TEST(EverydayMolecules, GroupBandsGiveStretchConstants) {
  const std::vector<std::tuple<std::string, std::string, std::string>> kBonds = {
      {"methyl_acetate", "C.2", "O.3"},     {"phenol", "C.ar", "O.3"},
      {"anisole", "C.ar", "O.3"},           {"dimethyl_sulfide", "C.3", "S.3"},
      {"dimethyl_disulfide", "S.3", "S.3"}, {"pyridine", "C.ar", "N.ar"},
      {"acetate", "C.2", "O.co2"},         {"nitromethane", "N.ar", "O.co2"},
      {"dimethyl_sulfone", "O.2", "S.O2"},  {"ketene", "C.1", "O.2"},
      {"aniline", "C.ar", "N.pl3"},         {"acetone_oxime", "N.2", "O.3"},
      {"propene", "C.3", "C.2"},            {"acetonitrile", "C.3", "C.1"},
      {"butadiene", "C.2", "C.2"},          {"formamide", "C.2", "N.am"},
      {"nitromethane", "C.3", "N.ar"},      {"hydroxylamine", "N.3", "O.3"},
      {"thioacetone", "C.2", "S.2"},        {"vinyl_chloride", "C.2", "Cl"}};
  for (const auto& [name, a, b] : kBonds) {
    SCOPED_TRACE(name);
    const BuiltModel built = BuildModel(ReadFixture(name), molData{}.elements);
    CalcEnergy(*built.engine_model);
    const auto* tripos =
        dynamic_cast<const eng1_mm_tripos52_bt*>(built.engine_model->GetCurrentSetup().GetCurrentEngine());
    ASSERT_NE(tripos, nullptr);
    bool found = false;
    for (const BondTerm& t : tripos->bonded.bonds) {
      const atom* x = tripos->stp->mm_atmtab[t.atoms[0]];
      const atom* y = tripos->stp->mm_atmtab[t.atoms[1]];
      const std::string tx = TypeName(x->atmtp), ty = TypeName(y->atmtp);
      if ((tx != a || ty != b) && (tx != b || ty != a)) continue;
      found = true;
      EXPECT_GT(std::fabs(t.k - 209340.0), 1.0);  // not the default 500 kcal/mol/A^2
    }
    EXPECT_TRUE(found);
    for (const auto& [row, count] : tripos->default_constants)
      EXPECT_TRUE(!row.starts_with("bond " + a + "-" + b + " ") && !row.starts_with("bond " + b + "-" + a + " "))
          << row;
  }
}

// A single bond at an aromatic carbon, whose stretch is mixed into the ring's modes, takes the constant of the same
// atoms' bond at an sp2 carbon (the ring C-O and C-N of furan and pyrrole that of phenol's and aniline's C(ar)-O and
// C(ar)-N): not the default, and the same constant as the bond it shares.
TEST(EverydayMolecules, BondsAtAromaticCarbonsShareTheConstantsOfSp2Carbons) {
  // The constant (kJ/mol/nm^2) of the longest bond, the single one, between atoms of the two types in a molecule.
  auto constant = [](const std::string& name, const std::string& a, const std::string& b) {
    const BuiltModel built = BuildModel(ReadFixture(name), molData{}.elements);
    CalcEnergy(*built.engine_model);
    const auto* tripos =
        dynamic_cast<const eng1_mm_tripos52_bt*>(built.engine_model->GetCurrentSetup().GetCurrentEngine());
    EXPECT_NE(tripos, nullptr);
    if (!tripos) return 0.0;
    const BondTerm* single = nullptr;
    for (const BondTerm& t : tripos->bonded.bonds) {
      const std::string tx = TypeName(tripos->stp->mm_atmtab[t.atoms[0]]->atmtp);
      const std::string ty = TypeName(tripos->stp->mm_atmtab[t.atoms[1]]->atmtp);
      if (((tx == a && ty == b) || (tx == b && ty == a)) && (!single || t.r0 > single->r0)) single = &t;
    }
    EXPECT_NE(single, nullptr) << "no bond " << a << "-" << b << " in " << name;
    return single ? single->k : 0.0;
  };
  struct Case {
    const char *name, *a, *b;           // the bond at an aromatic carbon
    const char *from = nullptr, *from_a = nullptr, *from_b = nullptr;  // the bond whose constant it shares
  };
  for (const Case& c : {Case{"toluene", "C.3", "C.ar", "propene", "C.3", "C.2"},
                                                Case{"benzaldehyde", "C.ar", "C.2", "butadiene", "C.2", "C.2"},
                        Case{"biphenyl", "C.ar", "C.ar", "butadiene", "C.2", "C.2"},
                        Case{"fluorobenzene", "C.ar", "F"},  // vinyl fluoride's: no fixture
                        Case{"chlorobenzene", "C.ar", "Cl", "vinyl_chloride", "C.2", "Cl"},
                        Case{"furan", "C.ar", "O.3", "phenol", "C.ar", "O.3"},
                        Case{"pyrrole", "C.ar", "N.pl3", "aniline", "C.ar", "N.pl3"}}) {
    SCOPED_TRACE(c.name);
    const double k = constant(c.name, c.a, c.b);
    EXPECT_GT(std::fabs(k - 209340.0), 1.0);  // not the default 500 kcal/mol/A^2
    if (c.from) {
      EXPECT_NEAR(k, constant(c.from, c.from_a, c.from_b), 1e-6 * k);
    }
  }
}

// Angle rows with a bending fundamental of a named molecule (propene's C=C-C, acetaldehyde's C-C=O, formamide's
// NH2 scissor, pyridine's ring deformation, nitromethane's NO2 and formate's O-C-O deformations, the ammonium ion's
// bends, methanol's C-O-H bend and dimethyl ether's C-O-C deformation at the oxygens of acids, phenols, esters,
// anisoles and furan) take their constant from it: these molecules' angles are no longer among the default
// constants.
TEST(EverydayMolecules, BendingFundamentalsGiveBendingConstants) {
  for (const char* name : {"propene", "acetaldehyde", "acetone", "crotonaldehyde", "formamide", "pyridine",
                           "nitromethane", "acetate", "ammonium", "methylammonium", "acetic_acid", "benzoic_acid",
                           "phenol", "methyl_acetate", "methyl_formate", "anisole", "furan"}) {
    SCOPED_TRACE(name);
    const BuiltModel built = BuildModel(ReadFixture(name), molData{}.elements);
    const EnergyResult energy = CalcEnergy(*built.engine_model);
    const auto* tripos =
        dynamic_cast<const eng1_mm_tripos52_bt*>(built.engine_model->GetCurrentSetup().GetCurrentEngine());
    ASSERT_NE(tripos, nullptr);
    for (const auto& [row, count] : tripos->default_constants) EXPECT_FALSE(row.starts_with("angle ")) << row;
    EXPECT_EQ(energy.missing.find("Default angle parameters"), std::string::npos) << energy.missing;
  }
}

// The torsions about the ring C-O, C-S and C-N(H) bonds of furan, thiophene and pyrrole have rows without a barrier:
// the ring's C-C torsion rows and the out-of-plane terms of its carbons and planar nitrogens hold it flat. Each such
// ring, bent by some 0.1 A into a twisted boat, comes back flat, imidazole and oxazole too, with one C-C bond in
// the ring; pyridine and pyrimidine, whose ring C-N bonds take the aromatic C-C row, as flat as benzene.
TEST(EverydayMolecules, BentHeteroaromaticRingsComeBackFlat) {
  for (const char* name : {"furan", "thiophene", "pyrrole", "imidazole", "oxazole", "pyridine", "pyrimidine"}) {
    SCOPED_TRACE(name);
    const BuiltModel start = BuildModel(ReadFixture(name), molData{}.elements);
    molData bent;
    bent.steps.resize(1);
    for (const auto& a : start.engine_model->atom_list) {
      const float* x = a->GetCRD(0);  // nm; the fixtures lie in the xy plane
      const double px = x[0] * 10.0, py = x[1] * 10.0;
      bent.AddAtom(Z(a.get()), Vector3{px, py, x[2] * 10.0 + 0.08 * (px * px - py * py) + 0.08 * px * py});
    }
    BuildBonds(bent);
    const Optimised run = Optimise(bent);
    const model& m = *run.built.engine_model;
    const auto& p = run.last.positions;
    double worst = 0;
    for (const auto& b : m.bond_list) {
      const atom *x = b->atmr[0], *y = b->atmr[1];
      if (!InRing(x, 5) && !InRing(x, 6)) continue;
      for (const connection& cx : x->cr_list)
        for (const connection& cy : y->cr_list) {
          if (cx.partner == y || cy.partner == x || cx.partner == cy.partner) continue;
          const double phi = std::fabs(Dihedral(p[cx.partner->index], p[x->index], p[y->index], p[cy.partner->index]));
          worst = std::max(worst, std::min(phi, 180.0 - phi));
        }
    }
    EXPECT_LT(worst, 1.0);
  }
}

// A structure of more than 99 atoms whose file gives no bonds is shown without them; the force field still bonds
// it: 125 waters, every atom typed, two O-H bonds each.
TEST(EverydayMolecules, LargeStructureWithoutBondsIsBonded) {
  molData record;
  record.steps.resize(1);
  for (int i = 0; i < 125; ++i) {
    const Vector3 o{3.1 * (i % 5), 3.1 * (i / 5 % 5), 3.1 * (i / 25)};
    record.AddAtom(8, o);
    record.AddAtom(1, o + Vector3{0.757, 0.586, 0});
    record.AddAtom(1, o + Vector3{-0.757, 0.586, 0});
  }
  BuildBonds(record);
  ASSERT_TRUE(record.CurrentStep().bonds.empty());
  const BuiltModel built = BuildModel(record, record.elements);
  EXPECT_EQ(built.engine_model->bond_list.size(), 250u);
  EXPECT_EQ(built.bonds_from_distances, 250);
  const EnergyResult energy = CalcEnergy(*built.engine_model);
  EXPECT_TRUE(energy.missing.empty()) << energy.missing;
  EXPECT_EQ(energy.default_terms, 0);
}

// A calcium ion among three waters, 2.3 A from each oxygen, read without bonds: every water keeps both its O-H,
// which the force field types, and the calcium, which it cannot, takes what the oxygens have left (the Ca-O came
// first and left each water a hydrogen without a bond).
TEST(EverydayMolecules, ReadWithoutBondsWatersBesideAMetalIonAndAPerchlorateKeepTheirBonds) {
  molData record;
  record.steps.resize(1);
  record.AddAtom(20, Vector3{0, 0, 0});
  for (int k = 0; k < 3; ++k) {
    const double phi = 2 * std::numbers::pi * k / 3;
    const Vector3 out{std::cos(phi), std::sin(phi), 0};
    const Vector3 o = out * 2.3;
    record.AddAtom(8, o);
    record.AddAtom(1, o + out * 0.586 + Vector3{0, 0, 0.757});
    record.AddAtom(1, o + out * 0.586 - Vector3{0, 0, 0.757});
  }
  const BuiltModel built = BuildModel(record, record.elements);
  CalcEnergy(*built.engine_model);
  int oh = 0;
  for (const auto& b : built.engine_model->bond_list) oh += Z(b->atmr[0]) + Z(b->atmr[1]) == 9;
  EXPECT_EQ(oh, 6);
  for (const auto& a : built.engine_model->atom_list)
    if (Z(a.get()) != 20) EXPECT_EQ(TypeName(a->atmtp), Z(a.get()) == 1 ? "H" : "O.3");
  // A perchlorate's chlorine holds its four oxygens, 1.44 A away, where it took one and left three unbonded.
  molData perchlorate;
  perchlorate.steps.resize(1);
  perchlorate.AddAtom(17, Vector3{0, 0, 0});
  for (const Vector3& d : {Vector3{1, 1, 1}, Vector3{1, -1, -1}, Vector3{-1, 1, -1}, Vector3{-1, -1, 1}})
    perchlorate.AddAtom(8, d * (1.44 / std::sqrt(3.0)));
  EXPECT_EQ(BuildModel(perchlorate, perchlorate.elements).engine_model->bond_list.size(), 4u);
}

// A bond that no row covers (C-Se: selenium has no atom type) keeps the default constant but takes the length of
// the two covalent radii, 0.76 + 1.20 A, not 1.1 A; the message names the types as the force field does.
TEST(EverydayMolecules, DefaultBondTakesTheCovalentRadii) {
  molData record;
  record.steps.resize(1);
  record.AddAtom(6, Vector3{0, 0, 0});
  record.AddAtom(34, Vector3{1.95, 0, 0});
  record.AddAtom(1, Vector3{2.3, 1.4, 0});
  for (int k = 0; k < 3; ++k) {
    const double phi = 2 * std::numbers::pi * k / 3;
    record.AddAtom(1, Vector3{-0.36, 1.03 * std::cos(phi), 1.03 * std::sin(phi)});
  }
  const BuiltModel built = BuildModel(record, record.elements);
  const EnergyResult energy = CalcEnergy(*built.engine_model);
  EXPECT_NE(energy.missing.find("Default bond parameters for C.3-untyped (1)"), std::string::npos) << energy.missing;
  EXPECT_EQ(energy.default_terms, 1 + 1 + 3);  // the bond, the angle at selenium, the three torsions
  const auto* tripos =
      dynamic_cast<const eng1_mm_tripos52_bt*>(built.engine_model->GetCurrentSetup().GetCurrentEngine());
  ASSERT_NE(tripos, nullptr);
  int checked = 0;
  for (const BondTerm& t : tripos->bonded.bonds)
    if (std::fabs(t.r0 - 0.196) < 1e-9) ++checked;
  EXPECT_EQ(checked, 1);
}

// What the message says of the molecules the force field met later. A carboxylate's carbon is C.2 with its O.co2
// (it was C.ar, whose free-rotor row turned propanoate's C-C-C-O without a word): the torsions about its C-C bond
// have no row and are named. The N(amide)-C(sp3) bond of N-alkyl amides and peptides has its row (N-methylacetamide's
// methyl barrier), so no phi of the dipeptide is named. The angles at a sulfonamide's sulphur that have its N take
// the sulfone's row, set for other atoms: counted and named as such. A row for bonds of any
// type is named without "??". The window shows the same words as the log.
TEST(EverydayMolecules, MessageNamesWhatRestsOnDefaults) {
  auto engine_of = [](const BuiltModel& built) {
    return dynamic_cast<const eng1_mm_tripos52_bt*>(built.engine_model->GetCurrentSetup().GetCurrentEngine());
  };
  for (const char* name : {"acetate", "propanoate"}) {
    SCOPED_TRACE(name);
    const BuiltModel built = BuildModel(ReadFixture(name), molData{}.elements);
    const EnergyResult energy = CalcEnergy(*built.engine_model);
    for (const auto& a : built.engine_model->atom_list) {
      if (Z(a.get()) == 6 && Terminal(a.get(), 8) == 2) {
        EXPECT_EQ(TypeName(a->atmtp), "C.2");
      }
    }
    EXPECT_NE(energy.message.find("-C.3-C.2-O.co2 ("), std::string::npos) << energy.message;
  }
  for (const char* name : {"alanine_dipeptide", "n_methylacetamide"}) {
    const EnergyResult energy = CalcEnergy(*BuildModel(ReadFixture(name), molData{}.elements).engine_model);
    for (const char* phi : {"C.2-N.am-C.3-", "H-N.am-C.3-", "-C.3-N.am-"})
      EXPECT_EQ(energy.message.find(phi), std::string::npos) << energy.message;
  }
  // The message of each fixture holds or lacks each of the texts.
  const auto expectMessage = [](const char* fixture, std::initializer_list<std::pair<const char*, bool>> texts) {
    const std::string message = CalcEnergy(*BuildModel(ReadFixture(fixture), molData{}.elements).engine_model).message;
    for (const auto& [text, held] : texts)
      EXPECT_EQ(message.find(text) != std::string::npos, held) << text << "\n" << message;
  };
  // A phosphate has its own P=O, P-O, O-P-O and C-O-P rows, with their measured lengths and angles and the default
  // constant: named as such, and no longer as rows set for other atoms.
  expectMessage("trimethyl_phosphate", {{"Default constants for angle C.3-O.3-P.3 (3), angle O.2-P.3-O.3 (3), angle "
                                         "O.3-P.3-O.3 (3), bond P.3-O.2 D (1), bond P.3-O.3 S (3)",
                                         true},
                                        {"Rows set for other atoms", false},
                                        {"Barriers of a like bond", false}});
  // The ring bond of an aryl amine takes phenol's barrier, which is named: it is no measurement of the bond itself.
  expectMessage("methylaniline",
                {{"Barriers of a like bond, none of their own being at hand, for torsion *-C.ar-N.pl3-*", true}});
  // The sulfonamide's N at the sulphur takes the sulfone's row, set for C and O.
  expectMessage("sulfanilamide", {{"Rows set for other atoms for angle *-S.O2-* (set for C, O) (3)", true},
                                  {", 3 the angle of a row set for other atoms,", true},
                                  {"bond C.ar-S.O2 S (1), bond S.O2-N.3 S (1)", true}});
  const BuiltModel sulfone = BuildModel(ReadFixture("dimethyl_sulfone"), molData{}.elements);
  const EnergyResult energy = CalcEnergy(*sulfone.engine_model);
  EXPECT_NE(energy.message.find("angle *-S.O2-* (5)"), std::string::npos) << energy.message;
  EXPECT_EQ(energy.message.find("??"), std::string::npos) << energy.message;
  ASSERT_NE(engine_of(sulfone), nullptr);
  EXPECT_EQ(engine_of(sulfone)->DefaultsText(), "Tripos 5.2: " + energy.message);  // no centre held flat
  // The bonds the force field made: said while the view shows none, not once it shows them.
  molData record = ReadFixture("dimethyl_sulfone");  // the view's bonds from distances
  EXPECT_EQ(MadeBondsMessage(record, BuildModel(record, record.elements)), "");
  record.CurrentStep().bonds.clear();
  EXPECT_NE(MadeBondsMessage(record, BuildModel(record, record.elements)).find("made 10 bonds of its own"),
            std::string::npos);
}

// A molecule of each kind, typed as the Mechanics window types it (from an XYZ file's view bonds, or a MOL file's
// bonds and formal charges): the types of its heavy atoms in the file's order, as scripts/mm_typing_judge.py
// compares them with another program's and the guide decides where the two differ.
TEST(EverydayMolecules, KindsOfMoleculesTakeTheirTypes) {
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"histidine", "N.3 C.3 C.3 C.ar C.ar N.pl3 C.ar N.ar C.2 O.2 O.3"},
      {"arginine_zwitterion", "N.4 C.3 C.3 C.3 C.3 N.pl3 C.cat N.pl3 N.pl3 C.2 O.co2 O.co2"},
      {"alanine_dipeptide", "C.3 C.2 O.2 N.am C.3 C.3 C.2 O.2 N.am C.3"},
      {"cytosine", "N.pl3 C.2 C.2 C.2 N.am C.2 O.2 N.2"},
      {"adenosine", "N.pl3 C.ar N.ar C.ar N.ar C.ar N.pl3 C.ar N.ar C.ar C.3 O.3 C.3 C.3 O.3 C.3 O.3 C.3 O.3"},
      {"amp_dianion",
       "N.pl3 C.ar N.ar C.ar N.ar C.ar N.pl3 C.ar N.ar C.ar C.3 O.3 C.3 C.3 O.3 P.3 O.co2 O.co2 O.co2 C.3 O.3 C.3 O.3"},
      {"alpha_glucopyranose", "O.3 C.3 C.3 O.3 C.3 O.3 C.3 O.3 C.3 O.3 C.3 O.3"},
      {"thiazole", "C.ar C.ar S.3 C.ar N.ar"},
      {"methyltetrazolate", "C.3 C.ar N.ar N.ar N.ar N.ar"},
      {"pyrylium", "C.ar C.ar C.ar O.3 C.ar C.ar"},
      {"purine", "C.ar N.ar C.ar C.ar N.pl3 C.ar N.ar C.ar N.ar"},
      {"zolpidem",
       "C.3 C.ar C.ar C.ar C.ar C.ar C.ar C.ar N.ar C.ar C.ar C.ar C.ar C.3 C.ar N.ar C.ar C.3 C.2 O.2 N.am C.3 C.3"},
      {"azulene", "C.ar C.ar C.ar C.ar C.ar C.ar C.ar C.ar C.ar C.ar"},
      {"tropylium", "C.ar C.ar C.ar C.ar C.ar C.ar C.ar"},
      {"thioacetamide", "C.3 C.2 N.am S.2"},
      {"triazolopyrimidine", "C.ar C.ar N.ar C.ar N.ar C.ar N.ar N.ar C.ar"},
      {"phenyl_azide", "N.2 N.2 N.2 C.ar C.ar C.ar C.ar C.ar C.ar"},
      {"acetamidinium", "C.3 C.2 N.pl3 N.pl3"},
      {"nitrobenzene", "O.co2 N.ar O.co2 C.ar C.ar C.ar C.ar C.ar C.ar"},
      {"sulfanilamide", "N.pl3 C.ar C.ar C.ar C.ar C.ar C.ar S.O2 N.3 O.2 O.2"},
      {"n_nitrosodimethylamine", "C.3 N.pl3 C.3 N.2 O.2"},
  };
  for (const auto& [name, expected] : kinds) {
    const BuiltModel built = BuildModel(ReadFixture(name), molData{}.elements);
    CalcEnergy(*built.engine_model);
    std::string types;
    for (const auto& a : built.engine_model->atom_list)
      if (Z(a.get()) != 1) types += (types.empty() ? "" : " ") + TypeName(a->atmtp);
    EXPECT_EQ(types, expected) << name;
  }
  // An amidinium's charge is shared by its two nitrogens, as a guanidinium's by its three; an imidazolium's by its
  // two NH, a tetrazolate's by its four nitrogens and the tropylium's by its seven carbons, which the MOL file's one
  // resonance form gave to one.
  for (const auto& [name, element, count, total] :
       {std::tuple{"acetamidinium", 7, 2u, 1.0}, std::tuple{"methylimidazolium", 7, 2u, 1.0},
        std::tuple{"methyltetrazolate", 7, 4u, -1.0}, std::tuple{"tropylium", 6, 7u, 1.0}}) {
    const BuiltModel ion = BuildModel(ReadFixture(name), molData{}.elements);
    CalcEnergy(*ion.engine_model);
    std::vector<double> charges;
    double sum = 0;
    for (const auto& a : ion.engine_model->atom_list) {
      sum += a->charge;
      if (Z(a.get()) == element) charges.push_back(a->charge);
    }
    ASSERT_EQ(charges.size(), count) << name;
    for (const double q : charges) EXPECT_NEAR(q, charges[0], 1e-9) << name;
    EXPECT_NEAR(sum, total, 1e-9) << name;
  }
  // The same ions read without their charges, as from an XYZ file, whose rings hold one pi electron more or fewer
  // and one carbon or nitrogen no double bond: their rings are aromatic all the same, as from the MOL file (the
  // pyrylium's carbons were C.2 and one C.3, the tetrazolate's nitrogens N.2 and N.3). An amidinium's carbon keeps
  // its spare valence for its nitrogens, not its ring (benzamidinium's ring lost its aromatic carbons), and an
  // iminium's carbon takes its C=N (it was C.3, its nitrogen N.3). A flavylium's or 2,2'-bipyridinium's odd double
  // bond fell on the bond between its two rings, and both rings lost their aromatic carbons. A diazo compound's end
  // nitrogen was left with a single bond (N.3), and a diazonium's N#N was an N=N (N.2). A phosphonium's phosphorus
  // took a P=C to one of its rings, as a phosphine oxide's takes its P=O, and that ring lost its aromatic carbons;
  // so too a nitrone's C=N, for which its nitrogen had no valence (one ring carbon was C.3).
  for (const char* name : {"pyrylium", "methylimidazolium", "methyltetrazolate", "tropylium", "benzamidinium",
                           "dimethylmethaniminium", "flavylium", "bipyridinium", "ethyl_diazoacetate",
                           "benzenediazonium", "tetraphenylphosphonium", "phenyl_tert_butylnitrone"}) {
    const molData file = ReadFixture(name);
    const molData view = AsFromTheView(file);
    const BuiltModel from_file = BuildModel(file, molData{}.elements), from_view = BuildModel(view, molData{}.elements);
    CalcEnergy(*from_file.engine_model);
    CalcEnergy(*from_view.engine_model);
    for (std::size_t i = 0; i < from_file.engine_model->atom_list.size(); ++i)
      EXPECT_EQ(TypeName(from_view.engine_model->atom_list[i]->atmtp),
                TypeName(from_file.engine_model->atom_list[i]->atmtp))
          << name << " atom " << i + 1;
  }
  // A sulfone or phosphine oxide that the file gives charge-separated, S+2 with two O- or P+ with O-, is typed and
  // charged as its S=O and P=O, the same as from the view's bonds: it was a thioether (S.3) with two alkoxide
  // oxygens (O.3), charged +2 and -1.
  for (const char* name : {"dimethyl_sulfone_dative", "trimethylphosphine_oxide_dative"}) {
    const molData file = ReadFixture(name);
    const molData view = AsFromTheView(file);
    const BuiltModel from_file = BuildModel(file, molData{}.elements), from_view = BuildModel(view, molData{}.elements);
    CalcEnergy(*from_file.engine_model);
    CalcEnergy(*from_view.engine_model);
    for (std::size_t i = 0; i < from_file.engine_model->atom_list.size(); ++i) {
      const atom &f = *from_file.engine_model->atom_list[i], &v = *from_view.engine_model->atom_list[i];
      EXPECT_EQ(TypeName(f.atmtp), TypeName(v.atmtp)) << name << " atom " << i + 1;
      EXPECT_NEAR(f.charge, v.charge, 1e-9) << name << " atom " << i + 1;
    }
  }
  // Its C-N bonds take the guanidinium's length and barrier: 1.33 A and flat, where a row for neither left them at
  // the covalent radii's 1.44 A and the NH2 groups turned across the plane.
  const Optimised run = Optimise(ReadFixture("acetamidinium"));
  const auto& p = run.last.positions;
  for (const auto& n : run.built.engine_model->atom_list) {
    if (Z(n.get()) != 7) continue;
    const atom *c = nullptr, *other = nullptr;
    for (const connection& l : n->cr_list)
      if (Z(l.partner) == 6) c = l.partner;
    ASSERT_NE(c, nullptr);
    for (const connection& l : c->cr_list)
      if (Z(l.partner) == 7 && l.partner != n.get()) other = l.partner;
    ASSERT_NE(other, nullptr);
    EXPECT_NEAR(Distance(p[n->index], p[c->index]), 1.33, 0.02);
    for (const connection& l : n->cr_list) {
      if (Z(l.partner) != 1) continue;
      const double phi = std::fabs(Dihedral(p[other->index], p[c->index], p[n->index], p[l.partner->index]));
      EXPECT_LT(std::min(phi, 180 - phi), 10.0);
    }
  }
}

// With OSPREY_MM_TYPES set to a folder of MOL files, each is typed twice, as the Mechanics window types it from the
// file's own bonds and charges and from the view's bonds of its atoms alone, and NAME.types is written beside it:
// a line an atom with the two type names, then the window's list of what rests on defaults
// (scripts/mm_typing_judge.py compares them with another program's types).
TEST(EverydayMolecules, TypesOfFilesForComparison) {
  const char* folder = std::getenv("OSPREY_MM_TYPES");
  if (!folder) GTEST_SKIP() << "OSPREY_MM_TYPES names no folder";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".mol") continue;
    std::ifstream in(entry.path());
    const molData from_file = ReadMol(in);
    const molData from_view = AsFromTheView(from_file);
    const BuiltModel file = BuildModel(from_file, molData{}.elements);
    const BuiltModel view = BuildModel(from_view, molData{}.elements);
    // The types are set before the energy, which a 3D guess with atoms on one another has none of.
    std::string missing;
    try {
      missing = CalcEnergy(*file.engine_model).missing;
    } catch (const Error& error) {
      missing = error.what();
    }
    try {
      CalcEnergy(*view.engine_model);
    } catch (const Error&) {
    }
    std::ofstream out(std::filesystem::path(entry.path()).replace_extension(".types"));
    for (std::size_t i = 0; i < file.engine_model->atom_list.size(); ++i)
      out << TypeName(file.engine_model->atom_list[i]->atmtp) << ' '
          << TypeName(view.engine_model->atom_list[i]->atmtp) << '\n';
    out << "missing\n" << missing << '\n';
  }
}

}  // namespace
}  // namespace osprey::mm
