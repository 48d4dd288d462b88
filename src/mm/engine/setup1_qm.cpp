#include "mm/engine/setup1_qm.h"

#include <algorithm>

#include "base/text.h"

namespace osprey::mm {

bool CheckElectronCount(model& m, int atomic_numbers) {
  const int charge = m.qm_total_charge;
  const int electrons = atomic_numbers - charge;
  m.PrintToLog(Sprintf("%d = %d - %d", electrons, atomic_numbers, charge));
  if (electrons < 1) {
    m.ShowError("Less than one electron in the system!\nPlease check the \"total charge\" setting.");
    return false;
  }
  if (electrons % 2) {
    m.ShowError(
        "Odd number of electrons in the system!\nOnly singlet states with an even number\nof electrons are supported "
        "at the moment.\nPlease check the \"total charge\" setting.");
    return false;
  }
  return true;
}

void setup1_qm::MarkAtoms() {
  for (auto& a : mdl->atom_list) a->flags |= kQmAtom;
}

bool setup1_qm::CheckElectrons() {
  int sum = 0;
  for (const atom* a : qm_atmtab) sum += a->el.GetAtomicNumber();
  return CheckElectronCount(*mdl, sum);
}

bool setup1_qm::PrepareEngine(int index, const std::string& class_name) {
  if (index < 0 || index >= static_cast<int>(GetEngineCount())) {
    mdl->PrintToLog(class_name + "::CreateEngineByIndex() failed!");
    return false;
  }
  mdl->UpdateIndex();
  UpdateSetupInfo();
  return CheckElectrons();
}

std::unique_ptr<engine> setup1_qm::CreateEngineByIndex(int index) {
  if (!PrepareEngine(index, "setup1_qm")) return nullptr;
  mdl->PrintToLog("fatal error at setup1_qm::CreateEngineByIndex()");  // no engine id is known
  return nullptr;
}

void setup2_qm_mm::MarkAtoms() { throw Error("not yet ready!"); }

std::unique_ptr<engine> setup2_qm_mm::CreateEngineByIndex(int index) {
  if (!PrepareEngine(index, "setup2_qm_mm")) return nullptr;
  mdl->PrintToLog("fatal error at setup2_qm_mm::CreateEngineByIndex()");
  return nullptr;
}

eng1_qm::eng1_qm() {
  const setup& s = *stp;
  for (const atom* a : s.qm_atmtab) {
    const auto found = std::find(s.atmtab.begin(), s.atmtab.end(), a);
    if (found == s.atmtab.end()) throw Error("BUG: eng1_qm ctor failed to create the l2g lookup table.");
    l2g.push_back(static_cast<int>(found - s.atmtab.begin()));
  }
}

bool eng1_qm::SetTorsionConstraint(atom*, atom*, atom*, atom*, double, double, bool) {
  stp->GetModel()->PrintToLog("callEXIT : SetTorsionConstraint() is not yet implemented at eng1_qm!");
  return true;
}

float eng1_qm::GetVDWSurf(const float* point, float* vector) {
  return VDWSurfaceSum(*this, l2g, stp->qm_atmtab, point, vector);
}

}  // namespace osprey::mm
