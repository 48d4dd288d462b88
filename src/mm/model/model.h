// The engine's molecular system: atoms, bonds and distance constraints at stable addresses, coordinate sets, the
// current setup with its engine, identified chains, boundary and box settings and an open trajectory. Every change
// of atoms, bonds or constraints goes through the model, which then drops every derived state together.
#pragma once

#include <array>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "mm/model/atom.h"

namespace osprey::mm {

class setup;
class engine;
class moldyn;
class tripos52_tables;
struct GeomOptSettings;
struct MolDynSettings;

struct coordinate_set {
  std::optional<std::string> description;
  bool visible = false;
  void SetDescription(std::optional<std::string> text) { description = std::move(text); }
};

// [first, last) positions in the atom list, or in the bond list for GetBondRange.
struct atom_range {
  std::size_t first = 0, last = 0;
  bool empty() const { return first == last; }
};

// An optional object that lives beside the model until the next change.
class ModelCompanion {
 public:
  explicit ModelCompanion(model& owner) : owner(owner) {}
  virtual ~ModelCompanion() = default;
  model& owner;
};

// One atom of a reader's list, found by its name when bonds are made from residue templates.
struct NamedAtom {
  std::string name;
  atom* engine_atom = nullptr;
};

class model {
 public:
  model();
  virtual ~model();
  model(const model&) = delete;
  model& operator=(const model&) = delete;

  // Hooks of the runs and messages. ReportProgress answers true to cancel.
  virtual void EnterCritical() {}
  virtual void LeaveCritical() {}
  virtual bool ReportProgress(const Progress& progress, int step, double fraction, double value);
  // The log, warning and error lines go to `log` when it is set, else to standard error.
  virtual void PrintToLog(const std::string& text);
  virtual void ShowWarning(const std::string& text);
  virtual void ShowError(const std::string& text);
  virtual void UpdateViews(bool) {}
  virtual void DiscardCurrentEngine();
  virtual atom& AddAtom(const atom& a);
  virtual void RemoveAtom(std::size_t position);
  virtual bond& AddBond(const bond& b);
  virtual void RemoveBond(std::size_t position);
  virtual void AddConstraint(const DistanceConstraint& c);
  virtual void RemoveConstraint(std::size_t position);
  virtual void InvalidateGroups();
  virtual void SortGroups(bool amino_acids_only);
  virtual void GetGeomOptOptions(GeomOptSettings& settings);
  virtual void GetMolDynOptions(MolDynSettings& settings);

  setup& GetCurrentSetup() const { return *current_setup; }
  void ReplaceCurrentSetup(std::unique_ptr<setup> replacement);
  void SystemWasModified();  // the change hook
  void UpdateIndex();
  void UpdateGroups();
  void SortGroupsPlain();
  bool IsIndexClean() const { return is_index_clean; }
  bool IsGroupsClean() const { return is_groups_clean; }
  bool IsGroupsSorted() const { return is_groups_sorted; }

  // Coordinate sets.
  int GetCRDSetCount() const { return static_cast<int>(cs_vector.size()); }
  bool GetCRDSetVisible(int set) const;
  void SetCRDSetVisible(int set, bool on);
  void PushCRDSets(int count);
  void PopCRDSets(int count);
  void CopyCRDSet(int from, int to);
  void CopyCRDSet10() { CopyCRDSet(1, 0); }
  void CenterCRDSet(int set, bool all_atoms);
  void CenterCRDSet0(bool all_atoms) { CenterCRDSet(0, all_atoms); }
  void OrientCRDSet(int set, bool all_atoms, std::array<float, 3>* extents);
  atom_range GetRange(int level, atom_range within, int value) const;
  atom_range GetRangeInModel(int level, int value) const;
  atom_range GetBondRange(int molecule) const;

  // Whole-model operations.
  void DoEnergy();  // one evaluation of the current engine, created when needed
  void ClearModel();
  void RemoveHydrogens();
  int AddEnergyComponentGroup(const std::optional<std::string>& name);
  void ClearEnergyComponentGroups();
  atom* FindAtomByPosition(int position) const;
  const DistanceConstraint* FindConstraintOfAtom(const atom* a) const;
  atom* FindAtomByBuilderId(atom_range range, int id_byte) const;
  ModelCompanion& CreateCompanion();
  void DestroyCompanion() { companion.reset(); }
  ModelCompanion* GetCompanion() const { return companion.get(); }
  void ForwardToEngineHook();

  // The open trajectory (the file itself is described in run/trajectory.h).
  std::ifstream* GetTrajectoryFile() const { return trajfile.get(); }
  int GetTotalFrames() const { return total_traj_frames; }
  int GetCurrentFrame() const { return current_traj_frame; }
  void SetCurrentFrame(int frame) { current_traj_frame = frame; }
  void CloseTrajectory();

  // Bonds of a reader's atoms named in residue templates; a missing name adds nothing.
  void AddDoubleBondByNames(const std::vector<NamedAtom>& records, atom_range range, const std::string& name1,
                            const std::string& name2);
  void AddSingleBondByNames(const std::vector<NamedAtom>& records, atom_range range, const std::string& name1,
                            const std::string& name2);
  void AddBondByNames(const std::vector<NamedAtom>& records, atom_range range, const std::string& name1,
                      const std::string& name2, char bond_character);
  static int FindRecordByName(const std::vector<NamedAtom>& records, atom_range range, const std::string& name);

  std::size_t GetAtomCount() const { return atom_list.size(); }
  std::size_t GetBondCount() const { return bond_list.size(); }

  std::function<void(const std::string&)> log;
  std::unique_ptr<setup> current_setup;
  std::unique_ptr<ModelCompanion> companion;
  std::vector<std::unique_ptr<atom>> atom_list;  // the order of every engine
  std::vector<std::unique_ptr<bond>> bond_list;
  std::vector<DistanceConstraint> constr_D_list;
  std::vector<coordinate_set> cs_vector;
  int crd_table_size_glob = 1;  // sets that every atom's table holds
  int qm_total_charge = 0;
  bool use_boundary_potential = false;
  double boundary_potential_radius1 = 1.0;  // nm, solute
  double boundary_potential_radius2 = 1.0;  // nm, atoms flagged solvent
  bool use_periodic_boundary_conditions = false;
  std::array<double, 3> periodic_box_HALFdim = {1.0, 1.0, 1.0};  // nm
  int nmol = -1;
  std::optional<std::vector<chain_info>> ref_civ;
  std::unique_ptr<std::ifstream> trajfile;
  int traj_num_atoms = -1;
  int total_traj_frames = -1;
  int current_traj_frame = -1;
  bool use_ecomp = false;
  std::vector<std::string> ecomp_grp_names = {"default"};
  // The Tripos 5.2 tables the engines use; the built-in ones when none is given. Not owned.
  const tripos52_tables* tripos52 = nullptr;
  // Identifies protein and nucleic-acid chains for SortGroups: the program's two sequence builders (IdentifyChains)
  // from the start; a caller may put another in their place, or none.
  std::function<void(model&, bool amino_acids_only)> identify_chains;

 private:
  friend class ChangeBatch;
  bool is_index_clean = false;
  bool is_groups_clean = false;
  bool is_groups_sorted = false;
  int batch_depth_ = 0;
  bool batch_changed_ = false;
};

// Lets a series of additions and removals run the change hook once, at the first of them.
class ChangeBatch {
 public:
  explicit ChangeBatch(model& m) : model_(m) { ++model_.batch_depth_; }
  ~ChangeBatch() {
    if (--model_.batch_depth_ == 0) model_.batch_changed_ = false;
  }
  ChangeBatch(const ChangeBatch&) = delete;
  ChangeBatch& operator=(const ChangeBatch&) = delete;

 private:
  model& model_;
};

}  // namespace osprey::mm
