// A search for a reaction path between a reactant and a product held in one model: the atoms are the reactant's
// followed, in the same order and with the same elements, by the product's. The search merges them into one
// molecule with two coordinate sets (0 reactant, 1 product), records the bonds that break and form, superimposes
// the product onto the reactant and relaxes each end with a QM engine restrained towards the other end. Run and
// UpdateTargets then push the two ends towards each other by raising their target energies step by step.
//
// It needs an all-QM setup that offers a QM engine; the engine is tried before the model is changed, so a setup
// without one (this program's own) leaves the model as it was, with the reason in the model's error message.
#pragma once

#include <array>
#include <vector>

#include "mm/engine/setup1_qm.h"

namespace osprey::mm {

class tss {
 public:
  tss(model& m, double energy_step, double initial_force_constant);

  // Relaxes each side k whose flag is not 1 towards its target energy, at most kMaxRunSteps steps a side.
  void Run(const std::array<int, 2>& flags);
  // Raises the target energy of each flagged side and moves the other side's restraint target to it.
  void UpdateTargets(const std::array<bool, 2>& flags);
  // Coordinate set `set` of every model atom into `coords` row `row`.
  void StoreCRD(int row, int set);

  static constexpr int kMaxRunSteps = 2000;

  model* mdl;
  setup1_qm* qm_setup = nullptr;
  eng1_qm* qm_engine = nullptr;
  bool init_failed = true;
  double energy_step;
  // Row 0 holds set 1 (product), row 1 set 0 (reactant): side 0 is restrained towards row 0, side 1 towards row 1.
  std::array<std::vector<double>, 2> coords;  // nm, three a model atom
  std::array<double, 2> energy{}, plain_energy{}, force_constant{}, target_energy{}, restraint{};  // kJ/mol
  std::array<bool, 2> done{};
  std::vector<int> reaction_atoms;  // model indices of the atoms whose bonds change
  std::vector<bond*> broken_bonds;  // in the reactant only
  std::vector<bond*> formed_bonds;  // added for the bonds of the product only

 private:
  bool Check();
  bool ProbeEngine();
  void MatchBonds();
  void Relax(int side);
  void Restrain(int side);
  void RequireReady() const;
};

}  // namespace osprey::mm
