#include "mm/forcefield/tripos52_tables.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "base/error.h"
#include "base/constants.h"
#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "mm/model/model.h"

namespace osprey::mm {
namespace {

// Blank-separated tokens; a tab is no separator.
std::vector<std::string> Tokens(std::string_view line) {
  std::vector<std::string> out;
  for (std::string_view piece : Split(line, ' '))
    if (!piece.empty()) out.emplace_back(piece);
  return out;
}

bool Matches(int row, int type) { return row == kAnyType || row == type; }

// The constants of a term that no row covers, in engine units: 500 kcal/mol/A^2 and 0.02 kcal/mol/deg^2.
constexpr double kDefaultBondK = 209340.0;
constexpr double kDefaultAngleK = 274.89;

// "bond 0x0600-0x0800 S", as the row is written.
template <std::size_t N, std::size_t B>
std::string RowName(const char* kind, const int (&types)[N], const bondtype (&bt)[B]) {
  std::string name = kind;
  for (std::size_t i = 0; i < N; ++i) name += (i ? "-" : " ") + TypeName(types[i]);
  // A row for bonds of any type says nothing more; one for given bonds names them, "*" for any.
  bool any = true;
  for (const bondtype b : bt) any = any && b.GetValue() < 0;
  if (any) return name;
  name += ' ';
  for (const bondtype b : bt) name += b.GetValue() < 0 ? '*' : b.GetSymbol2();
  return name;
}

// A built-in row without wildcards wins, then a loaded one without wildcards, then the first of the others.
template <class Row, class Test>
const Row* Lookup(const std::vector<Row>& rows, Test matches) {
  const Row* best = nullptr;
  int best_rank = 3;
  for (const Row& row : rows) {
    if (!matches(row)) continue;
    bool wild = false;
    for (int t : row.types) wild = wild || t == kAnyType;
    const int rank = wild ? 2 : (row.loaded ? 1 : 0);
    if (rank < best_rank) best = &row, best_rank = rank;
    if (rank == 0) break;
  }
  return best;
}

void ReadRow(tripos52_tables& tables, int kind, const std::vector<std::string>& t, const std::string& line,
             bool loaded) {
  // The rows of a file have passed ReadFileRow, and those of the built-in tables are whole.
  auto id = [&](int i) { return RequireTypedInteger(t[i], "a type"); };
  auto real = [&](int i) { return RequireDouble(t[i]); };
  auto letter = [&](int i, std::size_t k) { return bondtype(k < t[i].size() ? t[i][k] : '\0'); };
  switch (kind) {
    case 0: {
      const std::size_t colon = line.rfind(':');
      tables.AddAtomType(id(0), t[1], colon == std::string::npos ? line : line.substr(colon + 1), loaded);
      break;
    }
    case 1: tables.AddBondStretch({{id(0), id(1)}, letter(2, 0), real(3), real(4), loaded}); break;
    case 2:
      tables.AddAngleBend({{id(0), id(1), id(2)}, {letter(3, 0), letter(3, 1)}, real(4), real(5), loaded});
      break;
    case 3:
      tables.AddTorsion(
          {{id(0), id(1), id(2), id(3)}, {letter(4, 0), letter(4, 1), letter(4, 2)}, real(5), real(6), loaded});
      break;
    case 4: tables.AddVDW({id(0), real(1), real(2)}); break;
    case 5: tables.AddChargeIncrement({{id(0), id(1)}, letter(2, 0), real(3)}); break;
  }
}

constexpr std::size_t kMinimumTokens[] = {2, 5, 6, 7, 3, 4};
constexpr const char* kRowNames[] = {"atom type", "bond", "angle", "torsion", "van der Waals", "charge increment"};

// The fields of a row of a parameter file: how many types lead it, and where its reals stand.
struct RowFields {
  int types;
  std::vector<int> reals;
};
const RowFields kRowFields[] = {{1, {}}, {2, {3, 4}}, {3, {4, 5}}, {4, {5, 6}}, {1, {1, 2}}, {2, {3}}};

bool IsTypeId(const std::string& token) {
  if (token.size() < 3 || token.size() > 6 || token[0] != '0' || (token[1] != 'x' && token[1] != 'X')) return false;
  return token.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
}

// A line of a parameter file that has its row's tokens must be that row: hexadecimal types and numbers where the
// layout has them, and an atom type of a known element. Anything else is refused, so that a file of another kind
// adds nothing.
void ReadFileRow(tripos52_tables& rows, int kind, const std::vector<std::string>& t, const std::string& line,
                 const std::string& source, std::size_t number) {
  const RowFields& fields = kRowFields[kind];
  bool whole = true;
  for (int i = 0; i < fields.types; ++i) whole = whole && IsTypeId(t[i]);
  for (int i : fields.reals) whole = whole && ParseDouble(t[i]).has_value();
  if (whole && kind == 0) {
    const int element = *ReadTypedInteger(t[0]) >> 8;
    whole = element >= 1 && element <= 110;
  }
  if (!whole)
    throw Error(Sprintf("%s, line %d: \"%s\" is no %s row. Nothing of the file was loaded.", source,
                        static_cast<int>(number), line, kRowNames[kind]));
  try {
    ReadRow(rows, kind, t, line, true);
  } catch (const Error& error) {
    throw Error(Sprintf("%s, line %d: %s Nothing of the file was loaded.", source, static_cast<int>(number),
                        error.what()));
  }
}

}  // namespace

const tripos52_tables& tripos52_tables::Standard() {
  static const tripos52_tables tables = Builtin();
  return tables;
}

namespace {

// One field "key=value" after a built-in row's values (see ReadTriposRows).
void ReadField(tripos52_tables& tables, int kind, const std::string& field, const std::string& row) {
  const std::size_t eq = field.find('=');
  const std::string key = field.substr(0, eq), value = eq == std::string::npos ? "" : field.substr(eq + 1);
  auto fail = [&] {
    throw Error("The row \"" + row + "\" has the field \"" + field + "\", which is no field of its kind.");
  };
  if (kind == 1) {
    tripos52_bond& bond = tables.bonds.back();
    if (key == "k" && value == "default") {
      bond.default_constant = true;
    } else if (key == "first") {
      bond.first_bonds = RequireTypedInteger(value, "a number of bonds");
    } else if (key == "ring" && value == "3") {
      bond.three_ring = true;
    } else if (key == "apex" && bond.three_ring) {
      bond.apex = RequireTypedInteger(value, "a type");
    } else {
      fail();
    }
    return;
  }
  if (key == "barrier" && value == "like" && kind == 3) {
    tables.torsions.back().like_barrier = true;
    return;
  }
  if (kind != 2) fail();
  tripos52_angle& angle = tables.angles.back();
  if (key == "k" && value == "default") {
    angle.default_constant = true;
  } else if (key == "for" && !value.empty()) {
    for (std::string_view symbol : Split(value, ',')) {
      const element e{std::string(symbol)};
      if (!e.IsDefined()) fail();
      angle.serves.push_back(e.GetAtomicNumber());
    }
  } else if (key == "ring" && value == "5") {
    angle.five_ring = true;
  } else if (key == "beside") {
    angle.beside = RequireDouble(value);
  } else if (key == "centre") {
    angle.centre_bonds = RequireTypedInteger(value, "a number of bonds");
  } else {
    fail();
  }
}

}  // namespace

void ReadTriposRows(tripos52_tables& tables, int kind, const std::string& text) {
  for (std::string_view line : Split(text, '\n')) {
    const std::string row(Trim(StripComment(line, "/")));
    const std::vector<std::string> t = Tokens(row);
    if (t.size() < kMinimumTokens[kind]) continue;
    ReadRow(tables, kind, t, row, false);
    // An atom type's description follows its rule.
    if (kind != 0)
      for (std::size_t i = kMinimumTokens[kind]; i < t.size(); ++i) ReadField(tables, kind, t[i], row);
  }
}

void tripos52_tables::AddAtomType(int id, const std::string& rule, const std::string& description, bool loaded) {
  atomtypes.push_back({id, typerule(rule), description, loaded});
}

// Every row of the atom's element is tested; the last that matches decides.
int tripos52_tables::DoAtomTyping(model& m) const {
  int untyped = 0;
  for (auto& a : m.atom_list) {
    const int z = a->el.GetAtomicNumber();
    const tripos52_atomtype* chosen = nullptr;
    for (const auto& row : atomtypes)
      if ((row.id >> 8) == z && row.rule.Check(m, *a, 0)) chosen = &row;
    a->charge = 0.0;
    if (chosen) {
      a->atmtp = chosen->id;
    } else {
      a->atmtp = -1;
      a->flags |= kSelected;
      ++untyped;
    }
  }
  return untyped;
}

double tripos52_tables::GetBondChargeIncrement(const bond& b) const {
  const int ta = b.atmr[0]->atmtp, tb = b.atmr[1]->atmtp;
  for (const auto& row : charges) {
    if (row.bt != b.bt) continue;
    if (row.types[0] == ta && row.types[1] == tb) return row.delta;
    if (row.types[0] == tb && row.types[1] == ta) return -row.delta;
  }
  return 0.0;
}

void tripos52_tables::SetPartialCharges(model& m) const {
  for (auto& b : m.bond_list) {
    const double d = GetBondChargeIncrement(*b);
    b->atmr[0]->charge -= d;
    b->atmr[1]->charge += d;
  }
}

namespace {

// Whether a bond row serves the bond of atoms of types `first` and `second` (its own order) with `bonds_first`
// bonds at the first; the ring's apex is the same either way round.
bool ServesBond(const tripos52_bond& r, int first, int second, int bonds_first, const std::optional<int>& apex) {
  return Matches(r.types[0], first) && Matches(r.types[1], second) &&
         (r.first_bonds == 0 || r.first_bonds == bonds_first) &&
         (!r.three_ring || (apex.has_value() && Matches(r.apex, *apex)));
}

// A row for one kind of bond says which: "bond P.3-C.3 S, P.3 of 4 bonds", "bond C.3-C.3 S in a three-ring with
// O.3".
std::string BondRowName(const tripos52_bond& r) {
  std::string name = RowName("bond", r.types, {r.bt});
  if (r.first_bonds > 0) name += Sprintf(", %s of %d bonds", TypeName(r.types[0]), r.first_bonds);
  if (r.three_ring) name += " in a three-ring" + (r.apex == kAnyType ? std::string{} : " with " + TypeName(r.apex));
  return name;
}

}  // namespace

BondParameters tripos52_tables::GetBondStretchParams(int t1, int t2, bondtype bt, const BondSite& site) const {
  const tripos52_bond* row = Lookup(bonds, [&](const tripos52_bond& r) {
    return r.bt == bt &&
           (ServesBond(r, t1, t2, site.bonds[0], site.apex) || ServesBond(r, t2, t1, site.bonds[1], site.apex));
  });
  if (!row) return {0.11, kDefaultBondK, false};
  if (row->default_constant) return {row->r0 * 0.1, kDefaultBondK, true, BondRowName(*row)};
  return {row->r0 * 0.1, row->k * 418.68, true};
}

AngleParameters tripos52_tables::GetAngleBendParams(int t1, int t2, int t3, bool in_five_ring, int centre_bonds) const {
  const tripos52_angle* row = Lookup(angles, [&](const tripos52_angle& r) {
    return r.types[1] == t2 && (in_five_ring || !r.five_ring) &&
           (r.centre_bonds == 0 || r.centre_bonds == centre_bonds) &&
           ((Matches(r.types[0], t1) && Matches(r.types[2], t3)) ||
            (Matches(r.types[0], t3) && Matches(r.types[2], t1)));
  });
  if (!row) return {2.0943951023931953, kDefaultAngleK, false};
  AngleParameters p{kPi * row->theta0 / 180.0, row->k * 13744.5, true};
  // A row for one kind of centre says which ("angle C.3-P.3-C.3 at 4 bonds").
  const std::string name =
      RowName("angle", row->types, row->bt) + (row->centre_bonds > 0 ? Sprintf(" at %d bonds", row->centre_bonds) : "");
  if (row->default_constant) p.k = kDefaultAngleK, p.default_constant = name;
  // The ends that a wildcard took: t1 and t3 in the row's order or the other.
  const bool forwards = Matches(row->types[0], t1) && Matches(row->types[2], t3);
  const int ends[2] = {forwards ? t1 : t3, forwards ? t3 : t1};
  bool borrowed = false;
  for (int k = 0; k < 2; ++k)
    if (row->types[2 * k] == kAnyType && !row->serves.empty() &&
        std::find(row->serves.begin(), row->serves.end(), ends[k] >> 8) == row->serves.end())
      borrowed = true;
  if (borrowed) {
    std::string elements;
    for (const int z : row->serves) elements += std::string(elements.empty() ? "" : ", ") + element(z).GetSymbol();
    p.borrowed = name + " (set for " + elements + ")";
  }
  return p;
}

double tripos52_tables::AngleBeside(int first, int centre, int end) const {
  for (const tripos52_angle& r : angles)
    if (r.beside > 0 && r.types[0] == first && r.types[1] == centre && r.types[2] == end) return r.beside;
  return 0;
}

TorsionParameters tripos52_tables::GetTorsionParams(int t1, int t2, int t3, int t4, bondtype middle) const {
  const tripos52_torsion* row = Lookup(torsions, [&](const tripos52_torsion& r) {
    if (r.bt[1] != middle) return false;
    const bool forwards = r.types[1] == t2 && r.types[2] == t3 && Matches(r.types[0], t1) && Matches(r.types[3], t4);
    const bool backwards = r.types[1] == t3 && r.types[2] == t2 && Matches(r.types[0], t4) && Matches(r.types[3], t1);
    return forwards || backwards;
  });
  if (!row) return {0.0, 1.0, false};
  return {row->V * 4.1868, row->n, true, row->like_barrier ? RowName("torsion", row->types, row->bt) : std::string{}};
}

bool tripos52_tables::HasVDWRow(int type) const {
  for (const auto& row : vdw)
    if (row.type == type) return true;
  return false;
}

PairParameters tripos52_tables::GetVDWParams(const atom& a, const atom& b, bool is14) const {
  auto row_of = [&](int type) -> const tripos52_vdw& {
    for (const auto& row : vdw)
      if (row.type == type) return row;
    return vdw.front();
  };
  const tripos52_vdw& ra = row_of(a.atmtp);
  const tripos52_vdw& rb = row_of(b.atmtp);
  double eps = std::sqrt(ra.eps * rb.eps) * 4.1868;
  const double r0 = (ra.r + rb.r) * 0.1;
  float qq = static_cast<float>(138.9354518 * a.charge * b.charge);
  if (is14) eps *= 0.5, qq *= 0.5f;
  return {static_cast<float>(std::pow(eps, 1.0 / 12.0) * r0), static_cast<float>(std::pow(2.0 * eps, 1.0 / 6.0) * r0),
          qq};
}

std::ostream& tripos52_tables::PrintAtomTypes(std::ostream& out) const {
  for (std::size_t i = 0; i < atomtypes.size(); ++i)
    out << Sprintf("%d: 0x%04x (", static_cast<int>(i + 1), atomtypes[i].id) << atomtypes[i].rule << ") \""
        << atomtypes[i].description << "\"" << std::endl;
  return out << atomtypes.size() << " entries." << std::endl;
}

// The names by which the force field's own descriptions know its types; a type of a parameter file that has none
// is shown by its number.
std::string TypeName(int type) {
  static const std::map<int, const char*> kNames = {
      {0x0100, "H"},     {0x0600, "C.3"},   {0x0601, "C.2"},   {0x0602, "C.1"},  {0x0603, "C.ar"},
      {0x0604, "C.cat"}, {0x0700, "N.3"},   {0x0701, "N.2"},   {0x0702, "N.1"},  {0x0703, "N.ar"},
      {0x0704, "N.4"},   {0x0705, "N.am"},  {0x0706, "N.pl3"}, {0x0800, "O.3"},  {0x0801, "O.2"},
      {0x0802, "O.co2"}, {0x0900, "F"},     {0x0F00, "P.3"},   {0x1000, "S.3"},  {0x1001, "S.2"},
      {0x1002, "S.O"},   {0x1003, "S.O2"},  {0x1100, "Cl"},    {0x2300, "Br"},   {0x3500, "I"},
      {kAnyType, "*"}};
  if (type < 0) return "untyped";
  const auto it = kNames.find(type);
  return it != kNames.end() ? it->second : Sprintf("0x%04X", type);
}

std::string DefaultsSentence(int defaults, int terms) {
  return defaults > 0 ? Sprintf("%d of %d bonded terms rest on default parameters.", defaults, terms)
                      : Sprintf("None of the %d bonded terms rests on default parameters.", terms);
}

void AppendMissingLine(std::string& text, const char* what, const std::map<std::string, int>& items) {
  if (items.empty()) return;
  text += text.empty() ? "" : "\n";
  text += what;
  bool first = true;
  for (const auto& [name, count] : items) {
    text += Sprintf("%s %s (%d)", first ? "" : ",", name, count);
    first = false;
  }
}

std::string MissingParameters::Text() const {
  std::string text;
  const auto list = [&](const char* what, const std::map<std::string, int>& items) {
    AppendMissingLine(text, what, items);
  };
  list("No atom type for", untyped);
  list("Default bond parameters for", bonds);
  list("Default angle parameters for", angles);
  list("No torsion parameters for", torsions);
  return text;
}

std::string ReadTriposFile(const std::string& text, const std::string& source, tripos52_tables& tables) {
  tripos52_tables rows;
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, '\n')) {
    std::string cut(line.substr(0, std::min<std::size_t>(line.size(), 199)));
    if (!cut.empty() && (cut.back() == '\r' || cut.back() == '\n')) cut.pop_back();
    lines.push_back(cut);
  }
  if (lines.empty() || Tokens(lines[0]).size() < 2)
    throw Error(source + ": the first line must hold an atom type and its typing rule.");
  ReadFileRow(rows, 0, Tokens(lines[0]), lines[0], source, 1);
  for (const std::string& warning : rows.atomtypes.back().rule.warnings)
    ShowMessage(Sprintf("%s, line 1: %s", source, warning));
  const std::string description = rows.atomtypes.back().description;
  // Line 2 is a title. A line with fewer tokens than its row needs (a header word) is passed over, as is an angle
  // line of another length than six; but one that begins with a type is a row cut short. A line of blanks and tabs
  // ends a block as an empty one does: it looks empty, and the rows after it would be read as rows of this block.
  std::size_t n = 2;
  for (int kind = 1; kind <= 5 && n < lines.size(); ++kind) {
    for (; n < lines.size() && !IsBlank(lines[n]); ++n) {
      const std::vector<std::string> t = Tokens(lines[n]);
      const bool fits = kind == 2 ? t.size() == 6 : t.size() >= kMinimumTokens[kind];
      if (fits) {
        ReadFileRow(rows, kind, t, lines[n], source, n + 1);
      } else if (t.size() < kMinimumTokens[kind] && IsTypeId(t[0])) {
        throw Error(Sprintf("%s, line %d: \"%s\" is cut short: a %s row has %d words. Nothing of the file was loaded.",
                            source, static_cast<int>(n + 1), lines[n], kRowNames[kind],
                            static_cast<int>(kMinimumTokens[kind])));
      }
    }
    ++n;  // past the empty line
  }
  for (auto& row : rows.atomtypes) tables.atomtypes.push_back(std::move(row));
  tables.bonds.insert(tables.bonds.end(), rows.bonds.begin(), rows.bonds.end());
  tables.angles.insert(tables.angles.end(), rows.angles.begin(), rows.angles.end());
  tables.torsions.insert(tables.torsions.end(), rows.torsions.begin(), rows.torsions.end());
  tables.vdw.insert(tables.vdw.end(), rows.vdw.begin(), rows.vdw.end());
  tables.charges.insert(tables.charges.end(), rows.charges.begin(), rows.charges.end());
  return description;
}

}  // namespace osprey::mm
