// The parameter tables of the default force field and of the parameter-fitting engine: atom types with typing
// rules, van der Waals values, formal charges and flags, and bond-stretch (with charge increments), angle, torsion and
// out-of-plane rows, all in engine units (nm, rad, kJ/mol, elementary charges). The parameter-fitting tables are the
// same store left empty.
//
// The built-in default set holds all 54 atom types but only 18 bonded rows: the rest of the set it was fitted with
// is not known, so terms without a row take the fallback values of the lookups and the engines report them by atom
// type. Real energies come out only for alkanes (sp3 carbon and hydrogen), whose rows are all present.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "mm/forcefield/tripos52_tables.h"
#include "mm/forcefield/typerule.h"
#include "mm/model/element.h"

namespace osprey::mm {

class setup;
class atom;

// Atom-type flags: bits 0-1 equal to 1 mark a linear centre, bit 4 a planar centre with out-of-plane terms.
inline constexpr int kLinearMask = 0x3, kLinearCentre = 0x1, kPlanarCentre = 0x10;

struct default_atomtype {
  int id;         // high byte the atomic number
  int secondary;  // the coarser type that replaces it at a positive secondary depth
  double vdw_r;   // nm, half the contact distance
  double vdw_e;   // kJ/mol, well depth
  double charge;  // formal charge
  int flags;
  typerule rule;
  std::string description;
};
struct default_bond {
  int types[2];
  bondtype bt;
  double r0, k, delta;  // nm, kJ/(mol nm^2), charge moved from atom 1 to atom 2
};
struct default_angle {
  int types[3];
  bondtype bt[2];
  double theta0, k;  // rad, kJ/(mol rad^2)
};
struct default_torsion {
  int types[4];
  bondtype bt[3];
  double k[3];  // kJ/mol, of cos phi, cos 2 phi, cos 3 phi
};
struct default_oop {
  int types[4];   // in-plane, centre, in-plane, out-of-plane
  bondtype bt[3];  // centre to each of the others
  double psi0, k;  // rad, kJ/(mol rad^2)
};

// Answers of the lookups: the row's index (-1 none), whether it matched the other way round, and its values or
// the fallbacks.
struct BondRow { int index = -1; bool reversed = false; double r0 = 0.14, k = 60000.0, delta = 0.0; };
struct AngleRow { int index = -1; bool reversed = false; double theta0 = 2.1, k = 250.0; };
struct TorsionRow { int index = -1; bool reversed = false; double k[3] = {0, 0, 0}; };
struct OopRow { int index = -1; double psi0 = 0.0, k = 0.0; };

class default_tables {
 public:
  default_tables() = default;
  virtual ~default_tables() = default;
  static default_tables Builtin();
  static const default_tables& GetInstance();  // one unchanging copy of the built-in tables

  const default_atomtype* FindAtomType(int id) const;
  bool IsLinear(int type) const;
  bool IsPlanar(int type) const;
  BondRow Query_bt1(int a, int b, bondtype bt) const;
  // `exact`: a wildcard row end matches only a wildcard in the query.
  AngleRow Query_bt2(int a, int b, int c, bondtype ab, bondtype bc, bool exact = false) const;
  TorsionRow Query_bt3(int a, int b, int c, int d, bondtype ab, bondtype bc, bondtype cd, bool exact = false) const;
  OopRow Query_bt4(int a, int b, int c, int d, bondtype ba, bondtype bc, bondtype bd, bool exact = false) const;

  // Types every atom of the setup's model (the last matching row of its element wins) and sets its charge to the
  // type's formal charge; an atom that no row fits gets -1, charge 0 and the selected flag. With the setup's residue
  // option the residue codes are set too. Answers the number of untyped atoms.
  int GetAtomType(setup& s) const;
  // Moves the bond charge increments across every MM bond; answers the number of bonds without a row.
  int SetBondCharges(setup& s) const;
  std::ostream& PrintAtomTypes(std::ostream& out) const;

  int secondary_depth = -1;
  bool use_strict_query = false;
  bool use_generic_query = false;
  std::vector<default_atomtype> atomtypes;
  std::vector<default_bond> bonds;
  std::vector<default_angle> angles;
  std::vector<default_torsion> torsions;
  std::vector<default_oop> oops;

 private:
  bool Preamble(int& end1, int& end2, bool& exact) const;
  void StrictFailure() const;
};

// The parameter-fitting engine's tables: nothing reads them in, so every atom stays untyped and every term takes
// the fallback values.
class prmfit_tables : public default_tables {
 public:
  explicit prmfit_tables(const std::string& path = {});
};

// "0x0600": the name of a type in messages; "untyped" for -1.
std::string DefaultTypeName(int type);

// The van der Waals and Coulomb factors of a pair from the residue atom-type names the two atoms carry (r* in
// Angstrom and epsilon in kcal/mol of the 46 residue types, 1-4 pairs with 0.83 times the charge product and half
// the well depth). Answers false when either atom has no name; a name not in the table is refused.
bool ResiduePairParameters(const atom& a, const atom& b, bool is14, PairParameters& out);

}  // namespace osprey::mm
