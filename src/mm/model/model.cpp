#include "mm/model/model.h"

#include <algorithm>
#include <iostream>

#include "mm/engine/setup.h"
#include "mm/engine/setup1_mm.h"
#include "mm/protein/sequence_builder.h"

namespace osprey::mm {

model::model() : current_setup(std::make_unique<setup1_mm>(*this)), identify_chains(IdentifyChains) {
  cs_vector.push_back(coordinate_set{.visible = true});
}

model::~model() {
  if (current_setup) current_setup->DiscardEngine();
  current_setup.reset();
  companion.reset();
  if (trajfile) PrintToLog("Warning : trajectory file was not closed!");
}

bool model::ReportProgress(const Progress& progress, int, double fraction, double) {
  return progress && !progress(fraction);
}

void model::PrintToLog(const std::string& text) {
  if (log)
    log(text);
  else
    std::cerr << text << std::endl;
}
void model::ShowWarning(const std::string& text) { PrintToLog(text); }
void model::ShowError(const std::string& text) { PrintToLog(text); }

void model::DiscardCurrentEngine() {
  if (current_setup) current_setup->DiscardEngine();
}

void model::ReplaceCurrentSetup(std::unique_ptr<setup> replacement) {
  if (!replacement || replacement->GetModel() != this)
    throw Error("ReplaceCurrentSetup() ; bad setup passed as parameter.");
  if (!current_setup) throw Error("FIXME : current_setup was NULL at ReplaceCurrentSetup().");
  current_setup = std::move(replacement);
}

void model::SystemWasModified() {
  if (batch_depth_ > 0) {
    if (batch_changed_) return;
    batch_changed_ = true;
  }
  DiscardCurrentEngine();
  current_setup->DropTables();
  companion.reset();
  if (current_setup->IsReplacedOnChange()) ReplaceCurrentSetup(std::make_unique<setup1_mm>(*this));
  InvalidateGroups();
}

void model::InvalidateGroups() {
  is_index_clean = is_groups_clean = is_groups_sorted = false;
  nmol = -1;
  ref_civ.reset();
}

atom& model::AddAtom(const atom& a) {
  SystemWasModified();
  is_index_clean = is_groups_clean = is_groups_sorted = false;
  auto copy = std::make_unique<atom>(a);
  // An atom made with the sets in use after sets were removed again still gets every set the other atoms hold, so
  // that adding those sets once more reaches it too.
  if (copy->crd_table.size() < static_cast<std::size_t>(crd_table_size_glob))
    copy->crd_table.resize(static_cast<std::size_t>(crd_table_size_glob), Position{0, 0, 0});
  copy->index = static_cast<int>(atom_list.size());
  copy->owner = this;
  atom_list.push_back(std::move(copy));
  return *atom_list.back();
}

void model::RemoveAtom(std::size_t position) {
  SystemWasModified();
  is_index_clean = is_groups_clean = is_groups_sorted = false;
  atom* doomed = atom_list.at(position).get();
  while (!doomed->cr_list.empty()) {
    const bond* link = doomed->cr_list.back().link;
    auto it = std::find_if(bond_list.begin(), bond_list.end(), [&](const auto& b) { return *b == *link; });
    if (it == bond_list.end()) throw Error("BUG: a bond of the removed atom is not in the model.");
    RemoveBond(static_cast<std::size_t>(it - bond_list.begin()));
  }
  for (std::size_t i = constr_D_list.size(); i-- > 0;)
    if (constr_D_list[i].atmr[0] == doomed || constr_D_list[i].atmr[1] == doomed) RemoveConstraint(i);
  const int removed_index = doomed->index;
  atom_list.erase(atom_list.begin() + static_cast<std::ptrdiff_t>(position));
  for (auto& a : atom_list)
    if (a->index >= removed_index) --a->index;
}

bond& model::AddBond(const bond& b) {
  if (b.atmr[0] == b.atmr[1]) throw Error("BUG1: tried to add an invalid bond at model::AddBond()!");
  SystemWasModified();
  is_index_clean = is_groups_clean = is_groups_sorted = false;
  bond_list.push_back(std::make_unique<bond>(b));
  bond* stored = bond_list.back().get();
  stored->atmr[0]->cr_list.push_back({stored->atmr[1], stored});
  stored->atmr[1]->cr_list.push_back({stored->atmr[0], stored});
  return *stored;
}

void model::RemoveBond(std::size_t position) {
  SystemWasModified();
  is_index_clean = is_groups_clean = is_groups_sorted = false;
  bond* doomed = bond_list.at(position).get();
  const std::array<const char*, 2> texts = {"BUG: find #1 failed in RemoveBond()", "BUG: find #2 failed in RemoveBond()"};
  for (int end = 0; end < 2; ++end) {
    auto& list = doomed->atmr[end]->cr_list;
    auto it = std::find(list.begin(), list.end(), connection{nullptr, doomed});
    if (it == list.end()) throw Error(texts[end]);
    list.erase(it);
  }
  bond_list.erase(bond_list.begin() + static_cast<std::ptrdiff_t>(position));
}

void model::AddConstraint(const DistanceConstraint& c) {
  if (!c.atmr[0] || !c.atmr[1] || c.atmr[0]->owner != this || c.atmr[1]->owner != this || c.atmr[0] == c.atmr[1])
    throw Error("BUG1: tried to add an invalid constraint at model::AddConstraint()!");
  SystemWasModified();
  is_index_clean = is_groups_clean = is_groups_sorted = false;
  auto it = std::find(constr_D_list.begin(), constr_D_list.end(), c);
  if (it == constr_D_list.end()) {
    constr_D_list.push_back(c);
    return;
  }
  it->type = c.type;
  it->mindist = c.mindist;
  it->minFC = c.minFC;
  it->maxdist = c.maxdist;
  it->maxFC = c.maxFC;
}

void model::RemoveConstraint(std::size_t position) {
  SystemWasModified();
  is_index_clean = is_groups_clean = is_groups_sorted = false;
  constr_D_list.erase(constr_D_list.begin() + static_cast<std::ptrdiff_t>(position));
}

void model::UpdateIndex() {
  for (std::size_t i = 0; i < atom_list.size(); ++i) atom_list[i]->index = static_cast<int>(i);
  is_index_clean = true;
}

void model::UpdateGroups() {
  InvalidateGroups();
  UpdateIndex();
  nmol = 0;
  for (auto& a : atom_list) a->id = {-1, -1, -1};
  std::vector<atom*> stack;
  for (auto& start : atom_list) {
    if (start->id[0] != -1) continue;
    const int group = nmol++;
    start->id[0] = group;
    stack.push_back(start.get());
    while (!stack.empty()) {
      atom* a = stack.back();
      stack.pop_back();
      for (const connection& c : a->cr_list)
        if (c.partner->id[0] == -1) {
          c.partner->id[0] = group;
          stack.push_back(c.partner);
        }
    }
  }
  is_index_clean = is_groups_clean = true;
}

void model::SortGroupsPlain() {
  if (!is_groups_clean)
    throw Error("callEXIT : model::SortGroups() was called while model::IsGroupsClean() is false!");
  std::stable_sort(atom_list.begin(), atom_list.end(), [](const auto& a, const auto& b) { return a->CompareIds(*b); });
  UpdateIndex();
  std::stable_sort(bond_list.begin(), bond_list.end(),
                   [](const auto& a, const auto& b) { return a->atmr[0]->id[0] < b->atmr[0]->id[0]; });
  is_groups_sorted = true;
}

void model::SortGroups(bool amino_acids_only) {
  if (!is_groups_clean) UpdateGroups();
  if (!is_groups_sorted) SortGroupsPlain();
  ref_civ.emplace();
  if (identify_chains) identify_chains(*this, amino_acids_only);
  SortGroupsPlain();
}

}  // namespace osprey::mm
