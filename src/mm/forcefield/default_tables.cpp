#include "mm/forcefield/default_tables.h"

#include <cmath>
#include <ios>
#include <ostream>

#include "base/error.h"
#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "mm/engine/setup1_mm.h"
#include "mm/forcefield/residue_typing.h"

namespace osprey::mm {
namespace {

// id, secondary id, van der Waals radius (nm), well depth (kJ/mol), formal charge, flags, rule :description.
constexpr const char* kAtomTypeRows[] = {
    "0x0100 0x0100 0.100000 0.065500 +0.0000 0 (bS=1,vl=2) :general hydrogen",
    "0x0101 0x0101 0.100000 0.065500 +0.0000 32 (-N,vl=2) :hydrogen bonded to nitrogen",
    "0x0102 0x0102 0.100000 0.065500 +0.0000 32 (-O,vl=2) :hydrogen bonded to oxygen",
    "0x0103 0x0101 0.100000 0.065500 +0.0000 0 (-N(-C(=O)),vl=2) :hydrogen in amides",
    "0x0104 0x0100 0.100000 0.065500 +0.0000 0 (-C(=O),vl=2) :hydrogen in aldehydes",
    "0x0105 0x0102 0.100000 0.065500 +0.0000 0 (-O(-H),vl=2) :hydrogen in water",
    "0x0600 0x0600 0.190000 0.360000 +0.0000 3 (bS=4,vl=8) :general sp3 carbon",
    "0x0601 0x0601 0.190000 0.360000 +0.0000 18 (bC=2,vl=8) :aromatic sp2 carbon",
    "0x0602 0x0602 0.190000 0.360000 +0.0000 18 (bD=1,bS=2,vl=8) :general sp2 carbon",
    "0x0603 0x0603 0.190000 0.360000 +0.0000 35 ([-*?*?*-],bS=4,vl=8) :sp3 carbon in a 4-membered ring",
    "0x0604 0x0602 0.190000 0.360000 +0.0000 18 (=O,bS=2,vl=8) :sp2 carbon in carboxyl group",
    "0x0605 0x0605 0.190000 0.360000 +0.0000 35 ([-*?*-],bS=4,vl=8) :sp3 carbon in a 3-membered ring",
    "0x0606 0x0604 0.190000 0.360000 +0.0000 18 (nX=2,bD=1,bS=2,vl=8) :sp2 carbon bonded to 2 halogens/oxygens",
    "0x0607 0x0607 0.190000 0.360000 +0.0000 18 (bC=3,vl=9) :aromatic sp2 carbon (as in naphtalene)",
    "0x0608 0x0608 0.190000 0.360000 +0.0000 1 (bT=1,bS=1,vl=8) :general sp carbon",
    "0x0609 0x0600 0.190000 0.360000 +0.0000 3 (nX=2,bS=4,vl=8) :sp3 carbon bonded to 2 halogens/oxygens",
    "0x060a 0x060a 0.190000 0.360000 +0.0000 1 (bD=2,vl=8) :allenic sp carbon",
    "0x060b 0x0601 0.190000 0.360000 -1.0000 18 (~O,~O,bS=1,vl=8) :sp2 carbon in carboxylate anion",
    "0x060c 0x060c 0.190000 0.360000 +0.0000 50 ([-*?*-],bD=1,vl=8) :sp2 carbon in a 3-membered ring",
    "0x060d 0x060d 0.190000 0.360000 +0.0000 50 ([-*?*?*-],bD=1,vl=8) :sp2 carbon in a 4-membered ring",
    "0x0700 0x0700 0.185000 0.712000 +0.0000 3 (bS=3,vl=6) :general sp3 nitrogen",
    "0x0701 0x0701 0.185000 0.712000 +0.0000 2 (bD=1,bS=1,vl=6) :general sp2 nitrogen",
    "0x0702 0x0702 0.185000 0.712000 +0.0000 2 (bC=2,vl=6) :aromatic sp2 nitrogen (as in pyridine)",
    "0x0703 0x0700 0.185000 0.712000 +0.0000 18 (-C(=O)) :amide nitrogen",
    "0x0704 0x0704 0.185000 0.712000 +1.0000 3 (bS=4,vl=8) :nitrogen in ammonium cation",
    "0x0705 0x0705 0.185000 0.712000 +0.0000 18 (-H,bC=2,vl=8) :aromatic sp2 nitrogen bonded to H (as in imidazole)",
    "0x0706 0x0701 0.185000 0.712000 +0.0000 18 (-C([~*~*~*~*~*~]),vl=6) :aromatic sp3 nitrogen (as in aniline)",
    "0x0707 0x0707 0.185000 0.712000 +1.0000 18 (bD=1,bS=2,vl=8) :nitrogen in iminium cation",
    "0x0708 0x0708 0.185000 0.712000 +0.0000 18 (~O,~O,bS=1,vl=8) :nitro group nitrogen",
    "0x0709 0x0709 0.185000 0.712000 +0.0000 33 (bS=1,bD=1,vl=6,=N(vl=4)) :nitrogen #1 in diazonium cation",
    "0x070a 0x070a 0.185000 0.712000 +1.0000 32 (bD=1,vl=4,=N(-*)) :nitrogen #2 in diazonium cation",
    "0x070b 0x070b 0.185000 0.712000 +0.0000 1 (bT=1,vl=6) :general sp nitrogen",
    "0x070c 0x070c 0.185000 0.712000 +0.0000 33 (bD=2,vl=8,=N(vl=4)) :nitrogen #1 in diazo group",
    "0x070d 0x070d 0.185000 0.712000 +0.0000 32 (bD=1,vl=4,=N(=*)) :nitrogen #2 in diazo group",
    "0x0800 0x0800 0.166000 0.879000 +0.0000 3 (bS=2,vl=4) :general sp3 oxygen",
    "0x0801 0x0801 0.166000 0.879000 +0.0000 2 (bD=1,vl=4) :general sp2 oxygen",
    "0x0802 0x0802 0.166000 0.879000 +0.0000 2 (~N,vl=3) :nitro group oxygen",
    "0x0803 0x0803 0.166000 0.879000 +0.0000 2 (~C(~O),vl=3) :sp2 oxygen in carboxylate anion",
    "0x0804 0x0804 0.166000 0.879000 +0.0000 35 ([-*?*-],vl=4) :epoxide oxygen",
    "0x0805 0x0805 0.166000 0.879000 +0.0000 2 (bC=2,vl=6) :aromatic sp2 oxygen (as in furan)",
    "0x0806 0x0800 0.166000 0.879000 +0.0000 3 (-H,-H,vl=4) :oxygen in water",
    "0x0900 0x0900 0.175000 0.255000 +0.0000 0 (bS=1,vl=2) :general fluorine",
    "0x0901 0x0901 0.175000 0.255000 -1.0000 0 (vl=0) :fluoride anion",
    "0x0b00 0x0b00 0.185000 0.012000 +1.0000 0 (vl=0) :sodium cation",
    "0x0f00 0x0f00 0.210000 0.840000 +0.0000 3 (=O,bS=3,vl=10) :phosphorus in phosphate group",
    "0x1000 0x1000 0.200000 1.050000 +0.0000 0 (bC=2,vl=6) :aromatic sp2 sulphur (as in thiophene)",
    "0x1001 0x1001 0.200000 1.050000 +0.0000 3 (bS=2,vl=4) :general sp3 sulphur",
    "0x1002 0x1002 0.200000 1.050000 +0.0000 0 (=O,=O,-O,-O,vl=12) :sulphur in sulfate group",
    "0x1003 0x1003 0.200000 1.050000 +0.0000 0 (=O,=O,-C,-O,vl=12) :sulphur in sulfonate group",
    "0x1004 0x1004 0.200000 1.050000 -1.0000 3 (bS=1,vl=2) :sulphur in sulfide anion",
    "0x1005 0x1005 0.200000 1.050000 +0.0000 0 (=O,-C,-C,vl=8) :sulphur in sulfoxide group",
    "0x1006 0x1006 0.200000 1.050000 +0.0000 0 (=O,=O,-C,-C,vl=12) :sulphur in sulfone group",
    "0x1100 0x1100 0.185000 0.735000 +0.0000 0 (bS=1,vl=2) :general chlorine",
    "0x1101 0x1101 0.185000 0.735000 -1.0000 0 (vl=0) :chloride anion",
};

constexpr int W = kAnyType;
const bondtype S{kSingle}, C{kConjugated}, D{kDouble}, T{kTriple};

// The bonded rows whose values are known (of the original set of some 1,500 fitted rows). Each table keeps the
// order of the set: grouped by its central key, specific ends before wildcard ends.
std::vector<default_bond> BondRows() {
  return {
      {{0x0100, 0x0600}, S, 0.1083023, 189663.2, -0.06267098},
      {{0x0600, 0x0600}, S, 0.1534469, 143021.8, 0.0},
      {{0x0601, 0x0601}, C, 0.1382409, 288617.7, 0.0},
      {{0x0602, 0x0602}, S, 0.148117, 155617.5, 0.0},
      {{0x0602, 0x0602}, D, 0.13149, 379070.2, 0.0},
      {{0x0801, 0x1006}, D, 0.1438182, 377696.7, 0.6201765},
  };
}
std::vector<default_angle> AngleRows() {
  return {
      {{0x0100, 0x0600, 0x0100}, {S, S}, 1.896869, 189.5218},
      {{W, 0x0600, W}, {S, S}, 1.910348, 301.3702},
      {{W, 0x0601, W}, {C, C}, 2.071681, 50.0},
      {{W, 0x0601, W}, {S, C}, 2.105738, 234.5615},
      {{W, 0x1006, W}, {D, D}, 2.08589, 540.5258},
  };
}
std::vector<default_torsion> TorsionRows() {
  return {
      {{0x0100, 0x0600, 0x0600, 0x0100}, {S, S, S}, {0.446963, 0.1056054, 0.7640167}},
      {{W, 0x0600, 0x0600, W}, {S, S, S}, {0.02340807, 0.07547313, 0.929823}},
      {{W, 0x0600, 0x0601, W}, {S, S, C}, {0.0, -2.058406, 0.0}},
      {{W, 0x0800, 0x1003, W}, {S, S, D}, {-1.725047, -0.5690092, 0.4913478}},
  };
}
std::vector<default_oop> OopRows() {
  return {
      {{0x0100, 0x0601, 0x0601, 0x0601}, {S, C, C}, 0.0, 13.71611},
      {{W, 0x0601, W, 0x0100}, {C, C, S}, 0.0, 16.31068},
      {{W, 0x0708, W, 0x0802}, {C, S, C}, 0.0, 56.97105},
  };
}

int Whole(std::string_view token) {
  const std::optional<int> value = ReadTypedInteger(token);  // decimal, or hexadecimal as "0x0100"
  if (!value) throw Error(Sprintf("A built-in atom-type row holds the bad number \"%s\".", std::string(token)));
  return *value;
}

double Real(std::string_view token) {
  if (token.starts_with('+')) token.remove_prefix(1);
  const std::optional<double> value = ParseDouble(token);
  if (!value) throw Error(Sprintf("A built-in atom-type row holds the bad number \"%s\".", std::string(token)));
  return *value;
}

bool End(int row, int query, bool exact) { return row == query || (!exact && row == kAnyType); }

}  // namespace

default_tables default_tables::Builtin() {
  default_tables t;
  for (const char* text : kAtomTypeRows) {
    const std::string line(text);
    std::vector<std::string> tokens;
    for (std::string_view piece : Split(line, ' '))
      if (!piece.empty()) tokens.emplace_back(piece);
    const std::size_t colon = line.rfind(':');
    t.atomtypes.push_back({Whole(tokens[0]), Whole(tokens[1]), Real(tokens[2]), Real(tokens[3]),
                           Real(tokens[4]), Whole(tokens[5]), typerule(tokens[6]),
                           colon == std::string::npos ? line : line.substr(colon + 1)});
  }
  t.bonds = BondRows();
  t.angles = AngleRows();
  t.torsions = TorsionRows();
  t.oops = OopRows();
  return t;
}

const default_tables& default_tables::GetInstance() {
  static const default_tables tables = Builtin();
  return tables;
}

prmfit_tables::prmfit_tables(const std::string&) {}

std::string DefaultTypeName(int type) { return type < 0 ? "untyped" : Sprintf("0x%04x", type); }

const default_atomtype* default_tables::FindAtomType(int id) const {
  for (const default_atomtype& row : atomtypes)
    if (row.id == id) return &row;
  return nullptr;
}

bool default_tables::IsLinear(int type) const {
  const default_atomtype* row = FindAtomType(type);
  return row && (row->flags & kLinearMask) == kLinearCentre;
}

bool default_tables::IsPlanar(int type) const {
  const default_atomtype* row = FindAtomType(type);
  return row && (row->flags & kPlanarCentre);
}

BondRow default_tables::Query_bt1(int a, int b, bondtype bt) const {
  for (std::size_t n = 0; n < bonds.size(); ++n) {
    const default_bond& row = bonds[n];
    if (row.bt != bt) continue;
    const bool forward = row.types[0] == a && row.types[1] == b;
    if (forward || (row.types[0] == b && row.types[1] == a))
      return {static_cast<int>(n), !forward, row.r0, row.k, row.delta};
  }
  return {};
}

bool default_tables::Preamble(int& end1, int& end2, bool& exact) const {
  if (use_strict_query) {
    exact = true;
    if (use_generic_query) end1 = end2 = kAnyType;
  } else if (use_generic_query) {
    throw Error("callEXIT : bad flags set!");
  }
  return use_strict_query;
}

void default_tables::StrictFailure() const { throw Error("callEXIT : search failed with use_strict_query set!"); }

AngleRow default_tables::Query_bt2(int a, int b, int c, bondtype ab, bondtype bc, bool exact) const {
  const bool strict = Preamble(a, c, exact);
  for (std::size_t n = 0; n < angles.size(); ++n) {
    const default_angle& row = angles[n];
    if (row.types[1] != b) continue;
    for (int way = 0; way < 2; ++way) {
      const bool rev = way == 1;
      if (row.bt[0] != (rev ? bc : ab) || row.bt[1] != (rev ? ab : bc)) continue;
      if (End(row.types[0], rev ? c : a, exact) && End(row.types[2], rev ? a : c, exact))
        return {static_cast<int>(n), rev, row.theta0, row.k};
    }
  }
  if (strict) StrictFailure();
  return {};
}

TorsionRow default_tables::Query_bt3(int a, int b, int c, int d, bondtype ab, bondtype bc, bondtype cd,
                                     bool exact) const {
  const bool strict = Preamble(a, d, exact);
  for (std::size_t n = 0; n < torsions.size(); ++n) {
    const default_torsion& row = torsions[n];
    if (row.bt[1] != bc) continue;
    for (int way = 0; way < 2; ++way) {
      const bool rev = way == 1;
      if (row.bt[0] != (rev ? cd : ab) || row.bt[2] != (rev ? ab : cd)) continue;
      if (row.types[1] != (rev ? c : b) || row.types[2] != (rev ? b : c)) continue;
      if (End(row.types[0], rev ? d : a, exact) && End(row.types[3], rev ? a : d, exact))
        return {static_cast<int>(n), rev, {row.k[0], row.k[1], row.k[2]}};
    }
  }
  if (strict) StrictFailure();
  return {};
}

OopRow default_tables::Query_bt4(int a, int b, int c, int d, bondtype ba, bondtype bc, bondtype bd,
                                 bool exact) const {
  const bool strict = Preamble(a, c, exact);
  for (std::size_t n = 0; n < oops.size(); ++n) {
    const default_oop& row = oops[n];
    if (row.types[1] != b || row.types[3] != d || row.bt[2] != bd) continue;
    for (int way = 0; way < 2; ++way) {
      const bool rev = way == 1;
      if (row.bt[0] != (rev ? bc : ba) || row.bt[1] != (rev ? ba : bc)) continue;
      if (End(row.types[0], rev ? c : a, exact) && End(row.types[2], rev ? a : c, exact))
        return {static_cast<int>(n), row.psi0, row.k};
    }
  }
  if (strict) StrictFailure();
  return {};
}

int default_tables::GetAtomType(setup& s) const {
  model& m = *s.GetModel();
  int untyped = 0;
  for (auto& a : m.atom_list) {
    const default_atomtype* chosen = nullptr;
    std::size_t first = 0;
    while (first < atomtypes.size() && (atomtypes[first].id >> 8) != a->el.GetAtomicNumber()) ++first;
    for (std::size_t n = first; n < atomtypes.size() && (atomtypes[n].id >> 8) == a->el.GetAtomicNumber(); ++n)
      if (atomtypes[n].rule.Check(m, *a, 0)) chosen = &atomtypes[n];
    if (chosen && secondary_depth > 0) {
      int t = chosen->id;
      for (int step = 0; step < secondary_depth; ++step) {
        const default_atomtype* row = FindAtomType(t);
        if (!row) throw Error("callEXIT : GetAtomType() failed!!! (sec types)");
        t = row->secondary;
      }
      chosen = FindAtomType(t);
      if (!chosen) throw Error("callEXIT : GetAtomType() failed!!! (sec types)");
    }
    if (chosen) {
      a->atmtp = chosen->id;
      a->charge = chosen->charge;
    } else {
      a->atmtp = -1;
      a->charge = 0.0;
      a->SetSelected(true);
      ++untyped;
    }
  }
  const auto* mm = dynamic_cast<const setup1_mm*>(&s);
  if (mm && mm->use_residue_parameters) untyped += DoResidueTyping(m);
  return untyped;
}

int default_tables::SetBondCharges(setup& s) const {
  int missing = 0;
  for (bond* b : s.mm_bndtab) {
    const BondRow row = Query_bt1(b->atmr[0]->atmtp, b->atmr[1]->atmtp, b->bt);
    if (row.index < 0) ++missing;
    const double d = row.reversed ? -row.delta : row.delta;
    b->atmr[0]->charge -= d;
    b->atmr[1]->charge += d;
  }
  return missing;
}

std::ostream& default_tables::PrintAtomTypes(std::ostream& out) const {
  for (std::size_t n = 0; n < atomtypes.size(); ++n) {
    const default_atomtype& row = atomtypes[n];
    out << n + 1 << ": 0x" << Sprintf("%04x", row.id) << " (" << row.rule << ") \"" << row.description << "\""
        << std::endl;
  }
  out << atomtypes.size() << " entries." << std::endl;
  return out;
}

namespace {
struct ResidueVdw {
  const char* name;
  double r, eps;  // Angstrom, kcal/mol
};
constexpr ResidueVdw kResidueVdw[] = {
    {"Hw", 0.9, 0.0157},   {"Ow", 1.55, 0.152},  {"C", 1.908, 0.086},   {"CA", 1.908, 0.086}, {"CB", 1.908, 0.086},
    {"CC", 1.908, 0.086},  {"CD", 1.908, 0.086}, {"CK", 1.908, 0.086},  {"CM", 1.908, 0.086}, {"CN", 1.908, 0.086},
    {"CQ", 1.908, 0.086},  {"CR", 1.908, 0.086}, {"CT", 1.908, 0.1094}, {"CV", 1.908, 0.086}, {"CW", 1.908, 0.086},
    {"C*", 1.908, 0.086},  {"CY", 1.908, 0.086}, {"CZ", 1.908, 0.086},  {"F", 1.75, 0.061},   {"H", 0.6, 0.0157},
    {"H1", 1.387, 0.0157}, {"H2", 1.287, 0.0157}, {"H3", 1.187, 0.0157}, {"H4", 1.409, 0.015}, {"H5", 1.359, 0.015},
    {"HA", 1.459, 0.015},  {"HC", 1.487, 0.0157}, {"HO", 0.9, 0.0157},  {"HP", 1.1, 0.0157},  {"HS", 0.6, 0.0157},
    {"N", 1.824, 0.17},    {"NA", 1.824, 0.17},  {"NB", 1.824, 0.17},   {"NC", 1.824, 0.17},  {"N2", 1.824, 0.17},
    {"N3", 1.875, 0.17},   {"NT", 1.875, 0.17},  {"N*", 1.875, 0.17},   {"NY", 1.875, 0.17},  {"O", 1.6612, 0.21},
    {"O2", 1.6612, 0.21},  {"OH", 1.721, 0.2104}, {"OS", 1.6837, 0.17}, {"P", 2.1, 0.2},      {"S", 2.0, 0.25},
    {"SH", 2.0, 0.25},
};

std::string NameOf(const atom& a) { return std::string(a.type_name.data(), strnlen(a.type_name.data(), 3)); }

const ResidueVdw& FindResidueVdw(const std::string& name) {
  for (const ResidueVdw& row : kResidueVdw)
    if (name == row.name) return row;
  throw Error("callEXIT : ERROR e_Init(nbt1) : no params found for " + name + ".");
}
}  // namespace

bool ResiduePairParameters(const atom& a, const atom& b, bool is14, PairParameters& out) {
  const std::string na = NameOf(a), nb = NameOf(b);
  if (na.empty() || nb.empty()) return false;
  const ResidueVdw& ra = FindResidueVdw(na);
  const ResidueVdw& rb = FindResidueVdw(nb);
  double eps = std::sqrt(ra.eps * rb.eps) * 4.1868;
  float qq = static_cast<float>(138.9354518 * a.charge * b.charge);
  if (is14) {
    qq = static_cast<float>(qq * 0.83);
    eps *= 0.5;
  }
  const double r0 = (ra.r + rb.r) * 0.1;
  out.A = static_cast<float>(std::pow(eps, 0.08333333333333333) * r0);
  out.B = static_cast<float>(std::pow(2 * eps, 0.16666666666666666) * r0);
  out.qq = qq;
  return true;
}

}  // namespace osprey::mm
