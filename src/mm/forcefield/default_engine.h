// The default force field's engines, on the shared term builder and pair loop: bond stretch, angle (the linear
// form above 165 degrees), a three-term torsion series, out-of-plane terms of planar centres, and Lennard-Jones and
// Coulomb pairs with 1-4 pairs at half the well depth and 0.75 of the charge product. Three engines join that bonded
// part with a nonbonded part: all pairs inside a spherical wall (default_bp), the minimum image in a periodic box with
// a switched Lennard-Jones and a shifted Coulomb term and the virial (default_mim), and all pairs with the empty
// parameter-fitting tables (prmfit). Distance constraints are ignored with a warning.
//
// The built-in tables lack most bonded rows (see default_tables.h): only alkanes get real energies. Every term
// without a row is named, by atom type, in one warning when an engine is built.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mm/engine/boundary.h"
#include "mm/forcefield/bonded.h"
#include "mm/forcefield/default_tables.h"
#include "mm/forcefield/out_of_plane.h"
#include "mm/forcefield/pairs.h"

namespace osprey::mm {

// Atoms without a type and terms without a row, by element or by type names, with their counts.
struct MissingRows {
  std::map<std::string, int> untyped, bonds, angles, torsions, out_of_plane;
  bool empty() const;
  std::string Text() const;
};

class eng1_mm_default_bt : public virtual eng1_mm {
 public:
  // Types the atoms, sets their charges and builds the bonded terms from the tables, which are not kept. `name`
  // ends the message that refuses a model whose atom index is stale.
  explicit eng1_mm_default_bt(const default_tables& tables, const char* name = "eng1_mm_default_bt.");

  bool SetTorsionConstraint(atom* a, atom* b, atom* c, atom* d, double target, double k, bool whole_bond) override;
  void ComputeBT1(int gradient_level) override;
  void ComputeBT2(int gradient_level) override;
  void ComputeBT3(int gradient_level) override;
  void ComputeBT4(int gradient_level) override;

  BondedTerms bonded;
  std::vector<OutOfPlaneTerm> oop;
  MissingRows missing;

 protected:
  // The pairs of the MM atoms (those `keep` accepts) with the parameters of the residue table or the atom types.
  std::vector<PairTerm> MakePairs(const std::function<bool(int, int)>& keep) const;
  PairParameters PairOf(int i, int j, bool is14) const;
  void ReportMissing();
  void ReportCoincident(const PairEnergy& e);
  bool coincident_reported = false;

  // Per MM atom: van der Waals radius (nm) and well depth (kJ/mol) of its type, or 0.15 and 0.175 without a row.
  // The pair rule eps = sqrt(eps_i eps_j) is kept as the factors eps^(1/24) and eps^(1/12) of each atom.
  struct AtomVdw { double r, eps, root24, root12; };
  std::vector<AtomVdw> vdw;
  bool residue_parameters = false;
};

class eng1_mm_default_bp : public eng1_mm_default_bt, public engine_bp {
 public:
  eng1_mm_default_bp(setup& s, int gradient_level, const default_tables& tables = default_tables::GetInstance());
  void ComputeNBT1(int gradient_level) override;

  std::vector<PairTerm> pairs;
};

class eng1_mm_default_mim : public eng1_mm_default_bt, public engine_pbc {
 public:
  eng1_mm_default_mim(setup& s, int gradient_level, const default_tables& tables = default_tables::GetInstance());
  void ComputeNBT1(int gradient_level) override;
  void UpdateTerms();  // the pairs within the smallest half edge, from the current coordinates

  MinimumImage box;  // follows box_HALFdim, cut-offs included
  std::vector<PairTerm> pairs;
};

class eng1_mm_prmfit : public eng1_mm_default_bt {
 public:
  eng1_mm_prmfit(setup& s, int gradient_level, const prmfit_tables& tables);
  void ComputeNBT1(int gradient_level) override;

  std::vector<PairTerm> pairs;
};

// The rows of the all-MM setup's engine list.
std::unique_ptr<engine> CreateDefaultBpEngine(setup1_mm& s);
std::unique_ptr<engine> CreateDefaultMimEngine(setup1_mm& s);
std::unique_ptr<engine> CreatePrmfitEngine(setup1_mm& s);

}  // namespace osprey::mm
