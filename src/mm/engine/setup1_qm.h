// The frame of quantum-chemical treatment: an all-QM setup, the base of QM engines, and a setup that joins the
// QM and MM setups. This program has no QM engine: the all-QM setup lists none, so every engine request fails after
// its checks, and the joined setup is not ready to mark its atoms. A QM engine would derive from eng1_qm and be
// listed by a setup derived from setup1_qm.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mm/engine/setup.h"
#include "mm/engine/setup1_mm.h"

namespace osprey::mm {

// The electrons of a system whose nuclei sum to `atomic_numbers`, with the model's QM total charge: their count and
// the sum go to the log, and a count below one or an odd count goes to the model's error message (false).
bool CheckElectronCount(model& m, int atomic_numbers);

class setup1_qm : public virtual setup {
 public:
  explicit setup1_qm(model& m) : setup(m) {}

  void MarkAtoms() override;  // every atom QM
  unsigned int GetEngineCount() const override { return 0; }
  int GetEngineIDNumber(int) const override { return -1; }
  std::string GetEngineDescription(int) const override { return {}; }
  std::string GetClassName() const override { return "allqm"; }
  // Always none: "setup1_qm::CreateEngineByIndex() failed!" for an index outside the (empty) list.
  std::unique_ptr<engine> CreateEngineByIndex(int index) override;

  // The electron count of the setup's QM atoms.
  bool CheckElectrons();

 protected:
  // The checks before a QM engine is built: an index in the list (else "<name>::CreateEngineByIndex() failed!"),
  // the tables rebuilt, and the electron count.
  bool PrepareEngine(int index, const std::string& class_name);
};

// QM and MM parts in one setup. Marking its atoms is not ready ("not yet ready!"), so it builds no tables.
class setup2_qm_mm : public setup1_qm, public setup1_mm {
 public:
  explicit setup2_qm_mm(model& m) : setup(m), setup1_qm(m), setup1_mm(m) { use_residue_parameters = false; }

  void MarkAtoms() override;
  unsigned int GetEngineCount() const override { return 0; }
  int GetEngineIDNumber(int) const override { return -1; }
  std::string GetEngineDescription(int) const override { return {}; }
  std::string GetClassName() const override { return "qm_mm"; }
  std::unique_ptr<engine> CreateEngineByIndex(int index) override;
};

// The base part of a QM engine. l2g maps the setup's QM atoms to their setup indices. The restraint fields serve the
// transition-state search: an engine adds restraint_force_constant times its own measure of the distance to the
// coordinates at restraint_target (one triple per setup atom, nm) and leaves that measure in restraint_value.
class eng1_qm : public virtual engine {
 public:
  eng1_qm();  // after the engine part

  // Not available for QM engines: says so in the log and answers true.
  bool SetTorsionConstraint(atom* a, atom* b, atom* c, atom* d, double target, double k, bool whole_bond) override;
  // The van der Waals surface function of the MM engines, over the QM atoms.
  float GetVDWSurf(const float* point, float* vector) override;

  std::vector<int> l2g;
  const double* restraint_target = nullptr;
  double restraint_force_constant = 0;
  double restraint_value = 0;
};

}  // namespace osprey::mm
