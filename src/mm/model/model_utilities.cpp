// Operations on the whole model beside its core: one energy, clearing, hydrogens, energy-component groups,
// lookups, the companion and the bonds that a reader makes by atom names.
#include <algorithm>
#include <cmath>

#include "mm/engine/setup.h"
#include "mm/model/model.h"
#include "mm/run/settings.h"

namespace osprey::mm {

void model::GetGeomOptOptions(GeomOptSettings& settings) {
  settings.confirmed = true;
  settings.ask_settings = false;
}

void model::GetMolDynOptions(MolDynSettings& settings) {
  settings.confirmed = true;
  settings.ask_settings = false;
}

void model::DoEnergy() {
  setup& s = *current_setup;
  if (!s.GetCurrentEngine()) s.CreateEngine();
  engine* e = s.GetCurrentEngine();
  if (!e) return;
  CopyCRD(*this, *e, 0);
  e->Compute(0, false);
  e->AfterCopyCRDToModel(*this, 0);
  e->Hook();
  if (!std::isfinite(e->energy)) throw Error("The energy is not finite: two atoms may lie on one another.");
}

void model::ClearModel() {
  ChangeBatch batch(*this);
  while (!bond_list.empty()) RemoveBond(bond_list.size() - 1);
  while (!atom_list.empty()) RemoveAtom(atom_list.size() - 1);
  while (!constr_D_list.empty()) {
    PrintToLog("WARNING : constr_D_list was not empty!");
    ShowMessage("WARNING : constr_D_list was not empty!");
    RemoveConstraint(constr_D_list.size() - 1);
  }
}

void model::RemoveHydrogens() {
  ChangeBatch batch(*this);
  auto is_h = [](const atom* a) { return a->el.GetAtomicNumber() == 1; };
  for (std::size_t i = bond_list.size(); i-- > 0;)
    if (is_h(bond_list[i]->atmr[0]) || is_h(bond_list[i]->atmr[1])) RemoveBond(i);
  for (std::size_t i = atom_list.size(); i-- > 0;)
    if (is_h(atom_list[i].get())) RemoveAtom(i);
}

int model::AddEnergyComponentGroup(const std::optional<std::string>& name) {
  if (!name) return -1;
  ecomp_grp_names.push_back(*name);
  return static_cast<int>(ecomp_grp_names.size()) - 1;
}

void model::ClearEnergyComponentGroups() { ecomp_grp_names.resize(1); }

atom* model::FindAtomByPosition(int position) const {
  if (position < 0 || position >= static_cast<int>(atom_list.size())) return nullptr;
  return atom_list[position].get();
}

const DistanceConstraint* model::FindConstraintOfAtom(const atom* a) const {
  for (const auto& c : constr_D_list)
    if (c.atmr[0] == a || c.atmr[1] == a) return &c;
  return nullptr;
}

atom* model::FindAtomByBuilderId(atom_range range, int id_byte) const {
  for (std::size_t i = range.first; i < range.last && i < atom_list.size(); ++i)
    if ((atom_list[i]->builder_id & 0xFF) == (id_byte & 0xFF)) return atom_list[i].get();
  return nullptr;
}

ModelCompanion& model::CreateCompanion() {
  if (!companion) companion = std::make_unique<ModelCompanion>(*this);
  return *companion;
}

void model::ForwardToEngineHook() {
  if (engine* e = current_setup->GetCurrentEngine()) e->Hook();
}

void model::CloseTrajectory() {
  if (trajfile) trajfile->close();
  trajfile.reset();
}

int model::FindRecordByName(const std::vector<NamedAtom>& records, atom_range range, const std::string& name) {
  for (std::size_t i = range.first; i < range.last && i < records.size(); ++i)
    if (records[i].name == name) return static_cast<int>(i);
  return -1;
}

void model::AddBondByNames(const std::vector<NamedAtom>& records, atom_range range, const std::string& name1,
                           const std::string& name2, char bond_character) {
  const int i = FindRecordByName(records, range, name1);
  const int j = FindRecordByName(records, range, name2);
  if (i < 0 || j < 0) return;
  AddBond(bond(records[i].engine_atom, records[j].engine_atom, bondtype(bond_character)));
}

void model::AddDoubleBondByNames(const std::vector<NamedAtom>& records, atom_range range, const std::string& name1,
                                 const std::string& name2) {
  AddBondByNames(records, range, name1, name2, 'D');
}

void model::AddSingleBondByNames(const std::vector<NamedAtom>& records, atom_range range, const std::string& name1,
                                 const std::string& name2) {
  AddBondByNames(records, range, name1, name2, 'S');
}

}  // namespace osprey::mm
