// The simplified protein force field's setup: every amino-acid residue becomes one main-chain site and up to two
// side-chain sites. A site is an existing atom of the residue (CA for the main chain), moved to the site's
// position and given the site's mass and radius; every other atom is left out, except solvent water oxygens, which
// become one-site waters. The setup records disulfide bridges and each residue's secondary structure, holds the
// parameter block and creates the engine. No command creates it; a model that changes replaces it by the all-MM
// setup (the atoms moved onto sites stay where they are).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mm/engine/setup.h"
#include "mm/sf/parameters.h"

namespace osprey::mm {

class eng1_sf;

struct sf_res {
  char code = '?';
  atom* tmpl_atom0 = nullptr;   // N
  atom* tmpl_atom1 = nullptr;   // CA, which carries site 0
  atom* tmpl_atom2 = nullptr;   // C
  atom* tmpl_atom16 = nullptr;  // O
  atom* tmpl_atom17 = nullptr;  // OXT, searched for in a chain's last residue only
  int nsite = 0;
  std::array<atom*, 3> site_atom{};
  std::array<int, 3> loc_varind = {-1, -1, -1};  // setup-wide site numbers
  int state = 2;                                 // 0 helix, 1 strand, 2 other
};

struct sf_dsb {
  int chn1, chn2, res1, res2;
};

class setup1_sf : public setup {
 public:
  // Identifies the chains and their secondary structure and builds the residue model; with move_sites false the
  // site atoms keep their positions. Throws Error for a residue that the force field cannot reduce.
  setup1_sf(model& m, bool move_sites);
  ~setup1_sf() override;  // every atom gets its element's mass and radius back

  void MarkAtoms() override;
  unsigned int GetEngineCount() const override { return 1; }
  int GetEngineIDNumber(int index) const override { return index == 0 ? 1 : -1; }
  std::string GetEngineDescription(int index) const override { return index == 0 ? "simplified forcefield" : ""; }
  std::string GetClassName() const override { return "allsf"; }
  std::unique_ptr<engine> CreateEngineByIndex(int index) override;
  bool IsReplacedOnChange() const override { return true; }

  // Writes a charge-state byte per residue into the model's chain records from the atoms' charges.
  void StoreChargeStates(const eng1_sf* e);

  std::vector<std::vector<sf_res>> chn_vector;  // one list per chain record; empty for other chains
  std::vector<sf_dsb> dsb_vector;
  sf_prm prm;
  // The residue-pair and site-pair tables the engine reads; the shipped ones unless a caller passes others.
  const SfPairTables* tables = &ShippedSfPairTables();
  // Receives the engine's progress lines (the construction stages, the titration cycles and report); none by default.
  std::function<void(const std::string&)> log;
};

// Mean position of the residue atoms with the listed template numbers (the first atom of each number), coordinate
// set cs. Throws when none is present.
std::array<float, 3> AverageAtomPositions(const model& m, atom_range residue, const std::vector<int>& templates, int cs);

}  // namespace osprey::mm
