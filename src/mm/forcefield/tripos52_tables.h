// The Tripos 5.2 parameter tables: atom types with their typing rules, bond-stretch, angle-bend, torsion and van der
// Waals rows, and bond charge increments. Rows hold the values as written (Angstrom, degrees, kcal/mol); the lookups
// hand out nm, radians and kJ/mol. A table is a value: the program keeps one, a test makes its own.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mm/forcefield/typerule.h"
#include "mm/model/element.h"

namespace osprey::mm {

class model;
class atom;
class bond;
class setup;

inline constexpr int kAnyType = 0xFFFF;

struct tripos52_atomtype {
  int id;  // high byte the atomic number
  typerule rule;
  std::string description;
  bool loaded = false;  // appended from a parameter file
};
struct tripos52_bond {
  int types[2];
  bondtype bt;
  double r0, k;  // A, kcal/mol/A^2
  bool loaded = false;
  bool default_constant = false;  // its length from a source, its constant the default
  int first_bonds = 0;      // serves only a bond whose atom of the row's first type has this many bonds; 0 for any
  bool three_ring = false;  // serves only a bond whose two atoms lie in one three-membered ring
  int apex = kAnyType;      // with `three_ring`: the type of that ring's third atom
};
// What a bond row may ask of a bond beyond its types: the two atoms' numbers of bonds, in the order of the types
// asked for, and the type of the atom that closes a three-membered ring with them (none when no ring does; a bond
// in two such rings names either apex).
struct BondSite {
  int bonds[2] = {0, 0};
  std::optional<int> apex;
};
struct tripos52_angle {
  int types[3];
  bondtype bt[2];
  double theta0, k;  // degrees, kcal/mol/degree^2
  bool loaded = false;
  bool default_constant = false;  // its angle from a source, its constant the default
  std::vector<int> serves;  // the elements its wildcards were set for; empty for any
  bool five_ring = false;   // serves only an angle whose three atoms lie in one five-membered ring
  double beside = 0;        // degrees; at a three-bonded centre, the angle between the row's third atom and the
                            // centre's other neighbour, as measured beside the row's angle; 0 for none
  int centre_bonds = 0;     // serves only a centre of this many bonds; 0 for any
};
struct tripos52_torsion {
  int types[4];
  bondtype bt[3];
  double V, n;  // kcal/mol; periodicity with the phase in its sign
  bool loaded = false;
  bool like_barrier = false;  // the barrier is a like bond's measured one, not the bond's own
};
struct tripos52_vdw {
  int type;
  double r, eps;  // A, kcal/mol
};
struct tripos52_charge {
  int types[2];
  bondtype bt;
  double delta;  // taken from the first type's atom and given to the second's: F-H +0.5 gives F -0.5, H +0.5
};

// Parameters in engine units; `found` false when the defaults were taken. `default_constant` names the row when
// it gives a length or angle but no constant of its own, so that the term takes the default constant
// ("bond C.3-N.3 S"), and is empty otherwise.
struct BondParameters { double r0, k; bool found; std::string default_constant = {}; };
// `borrowed` names a wildcard row that serves an element it was not set for ("angle *-P.3-* (set for H, C)").
struct AngleParameters { double theta0, k; bool found; std::string default_constant = {}; std::string borrowed = {}; };
// `like_barrier` names a row whose barrier is that of a like bond ("torsion *-C.ar-N.pl3-*").
struct TorsionParameters { double V, n; bool found; std::string like_barrier = {}; };
struct PairParameters { float A, B, qq; };

class tripos52_tables {
 public:
  tripos52_tables() = default;
  static tripos52_tables Builtin();      // from the rows compiled in
  static const tripos52_tables& Standard();  // one unchanging copy of the built-in tables

  int DoAtomTyping(model& m) const;  // answers the number of untyped atoms
  void SetPartialCharges(model& m) const;
  double GetBondChargeIncrement(const bond& b) const;
  BondParameters GetBondStretchParams(int t1, int t2, bondtype bt, const BondSite& site = {}) const;
  // `in_five_ring`: the three atoms lie in one five-membered ring; `centre_bonds`: the centre's number of bonds.
  AngleParameters GetAngleBendParams(int t1, int t2, int t3, bool in_five_ring = false, int centre_bonds = 0) const;
  // The angle (degrees) that a row gives beside its own at a three-bonded centre: from the neighbour of type
  // `other` to the one of type `end`, the centre's third neighbour being of type `first` (exactly the row's types,
  // in its order); 0 when no row gives one.
  double AngleBeside(int first, int centre, int end) const;
  TorsionParameters GetTorsionParams(int t1, int t2, int t3, int t4, bondtype middle) const;
  PairParameters GetVDWParams(const atom& a, const atom& b, bool is14) const;
  bool HasVDWRow(int type) const;
  std::ostream& PrintAtomTypes(std::ostream& out) const;

  void AddAtomType(int id, const std::string& rule, const std::string& description, bool loaded = true);
  void AddBondStretch(const tripos52_bond& row) { bonds.push_back(row); }
  void AddAngleBend(const tripos52_angle& row) { angles.push_back(row); }
  void AddTorsion(const tripos52_torsion& row) { torsions.push_back(row); }
  void AddVDW(const tripos52_vdw& row) { vdw.push_back(row); }
  void AddChargeIncrement(const tripos52_charge& row) { charges.push_back(row); }

  std::vector<tripos52_atomtype> atomtypes;
  std::vector<tripos52_bond> bonds;
  std::vector<tripos52_angle> angles;
  std::vector<tripos52_torsion> torsions;
  std::vector<tripos52_vdw> vdw;
  std::vector<tripos52_charge> charges;
};

// Reads the rows of one kind from text, one row a line; "//" starts a comment, which changes nothing. After a
// row's values stand its fields, each "key=value": "k=default" on a bond or angle row (a length or angle from a
// source, the default constant: its terms are counted with the defaults), on a bond row "first=4" (`first_bonds`),
// "ring=3" (`three_ring`) and "apex=0x0800" (`apex`, after "ring=3"), on an angle row "for=H,C" (the elements its
// wildcards were set for, `serves`), "ring=5" (`five_ring`), "beside=133.4" (`beside`) and "centre=4"
// (`centre_bonds`), and on a torsion row "barrier=like" (a like bond's barrier, `like_barrier`). A field that is no
// such one throws an Error naming it.
void ReadTriposRows(tripos52_tables& tables, int kind, const std::string& text);

// Reads a ".t52" parameter file: line 1 an atom type, line 2 ignored, then blocks of bond, angle, torsion, van der
// Waals and charge-increment rows separated by empty lines. `source` names the file in messages. A line that has
// its row's tokens but is no such row (a type that is no hexadecimal id, a number that is none, a rule that cannot
// be read) refuses the whole file with an Error naming the file and line, and `tables` is left as it was. Answers
// the new atom type's description.
std::string ReadTriposFile(const std::string& text, const std::string& source, tripos52_tables& tables);

// Names the atoms and terms that took default parameters, with their counts; empty when there are none.
struct MissingParameters {
  std::map<std::string, int> untyped;  // by element
  std::map<std::string, int> bonds, angles, torsions;  // by type pair, triple or quadruple
  bool empty() const { return untyped.empty() && bonds.empty() && angles.empty() && torsions.empty(); }
  std::string Text() const;
};
// "C.ar", "N.3", "*" for the wildcard, "untyped" for -1, the number for a type without a name.
std::string TypeName(int type);
// "N of M bonded terms rest on default parameters." or "None of the M bonded terms rests on default parameters.":
// the window's and the log's first words on the defaults.
std::string DefaultsSentence(int defaults, int terms);
// A line "what name (count), name (count)" after any text already there; nothing for no items.
void AppendMissingLine(std::string& text, const char* what, const std::map<std::string, int>& items);

}  // namespace osprey::mm
