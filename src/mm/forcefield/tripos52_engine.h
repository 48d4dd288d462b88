// The Tripos 5.2 engines: atom types and charges from the tables (formal charges added), bond-stretch, angle and
// torsion terms, out-of-plane terms that keep sp2, aromatic and planar-nitrogen centres flat, and van der Waals and
// Coulomb pairs, inside a spherical wall or, without an engine id, in a periodic box under the minimum image. The box engine's virial, like the default periodic engine's, holds the
// bond-stretch and pair terms.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "mm/engine/boundary.h"
#include "mm/forcefield/bonded.h"
#include "mm/forcefield/out_of_plane.h"
#include "mm/forcefield/pairs.h"
#include "mm/forcefield/tripos52_tables.h"

namespace osprey::mm {

// Names the torsions whose row takes a like bond's barrier, in the window and the log.
inline constexpr const char* kLikeBarriersLine = "Barriers of a like bond, none of their own being at hand, for";

// The bonded half shared by both engines.
class eng1_mm_tripos52_bt : public virtual eng1_mm {
 public:
  eng1_mm_tripos52_bt();  // types the atoms, sets their charges and builds the terms

  bool SetTorsionConstraint(atom* a, atom* b, atom* c, atom* d, double target, double k, bool whole_bond) override;
  void ComputeBT1(int gradient_level) override;
  void ComputeBT2(int gradient_level) override;
  void ComputeBT3(int gradient_level) override;
  void ComputeBT4(int gradient_level) override;

  // How many bonded terms rest on defaults (a row's length or angle with the default constant, the angle of a
  // row set for other atoms, or the defaults of a term that no row covers) and which, the untyped atoms too: the
  // words of the Mechanics window.
  std::string DefaultsMessage() const;
  // The same after "Tripos 5.2: ", then what the out-of-plane terms rest on: written to the model's log once when
  // the engine is built, unless nothing rests on defaults and no centre is held flat.
  std::string DefaultsText() const;
  int DefaultTerms() const;  // bonded terms with a default constant, a borrowed row or no row at all
  // The lines that name the rows with the default constant, the rows set for other atoms, the like bonds' barriers
  // and then the terms that no row covers, each line only when it names something.
  std::string MissingLines() const;

  const tripos52_tables& tables;
  BondedTerms bonded;
  std::vector<OutOfPlaneTerm> oop;
  MissingParameters missing;              // atoms and terms that took default values
  std::map<std::string, int> default_constants;  // terms by the row that gives no constant of its own
  std::map<std::string, int> borrowed_rows;      // terms by the wildcard row set for other elements
  std::map<std::string, int> like_barriers;      // torsions by the row that gives them a like bond's barrier (not
                                                 // counted with the defaults: the barrier is a measured one)
};

class eng1_mm_tripos52_bp : public eng1_mm_tripos52_bt, public engine_bp {
 public:
  eng1_mm_tripos52_bp(setup& s, int gradient_level);
  void ComputeNBT1(int gradient_level) override;

  PairTable pairs;  // every pair: no cut-off inside the wall
};

class eng1_mm_tripos52_mim : public eng1_mm_tripos52_bt, public engine_pbc {
 public:
  eng1_mm_tripos52_mim(setup& s, int gradient_level);
  void ComputeNBT1(int gradient_level) override;
  void UpdateTerms();

  MinimumImage box;  // follows box_HALFdim, cut-offs included
  std::vector<PairTerm> pairs;
};

// The engine of the all-MM setup's first row.
std::unique_ptr<engine> CreateTripos52Engine(setup1_mm& s);

}  // namespace osprey::mm
