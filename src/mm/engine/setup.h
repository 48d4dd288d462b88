// A setup decides which atoms and bonds a method treats (QM, MM or a simplified force field), sorts them into
// seven tables and creates the energy engine. An engine holds its own double-precision coordinates (nm), computes
// the energy (kJ/mol) and its gradient (kJ/(mol nm)) and answers a few point queries.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mm/model/model.h"

namespace osprey::mm {

class engine;

class setup {
 public:
  explicit setup(model& m) : mdl(&m) {}
  virtual ~setup();
  setup(const setup&) = delete;
  setup& operator=(const setup&) = delete;

  virtual void MarkAtoms() = 0;
  virtual unsigned int GetEngineCount() const = 0;
  virtual int GetEngineIDNumber(int index) const = 0;
  virtual std::string GetEngineDescription(int index) const = 0;
  virtual std::string GetClassName() const = 0;
  virtual std::unique_ptr<engine> CreateEngineByIndex(int index) = 0;
  // A setup that the model replaces by an all-MM setup at every change (the simplified force field's).
  virtual bool IsReplacedOnChange() const { return false; }

  void UpdateSetupInfo();
  void CreateEngine();
  void DiscardEngine();
  void DropTables();
  std::unique_ptr<engine> CreateEngineByIDNumber(int id);

  model* GetModel() const { return mdl; }
  engine* GetCurrentEngine() const { return current_engine.get(); }

  model* mdl;
  std::unique_ptr<engine> current_engine;
  int current_engine_index = 0;
  bool tables_ready = false;
  std::vector<atom*> atmtab, qm_atmtab, mm_atmtab, sf_atmtab;
  std::vector<bond*> qm_bndtab, mm_bndtab, bndtab_boundary;
  int atom_count = -1, qm_atom_count = -1, mm_atom_count = -1, sf_atom_count = -1;
  int qm_bond_count = -1, mm_bond_count = -1, boundary_bond_count = -1;
};

class engine {
 public:
  engine(setup& s, int gradient_level);
  virtual ~engine() = default;
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;

  virtual void Compute(int gradient_level, bool want_virial) = 0;
  virtual void BeforeCompute() {}
  // Restrains the torsion a-b-c-d towards target (rad) with k; with whole_bond every torsion about b-c keeps its
  // offset. Answers whether a torsion term was found.
  virtual bool SetTorsionConstraint(atom* a, atom* b, atom* c, atom* d, double target, double k, bool whole_bond) = 0;
  virtual int GetIntValue1() const { return 0; }
  virtual double GetRealValue() const { return 0.0; }
  virtual int GetIntValue2() const { return 0; }
  virtual void Hook() {}
  virtual float GetVDWSurf(const float* point, float* vector) = 0;
  virtual float GetESP(const float* point, float* vector) = 0;
  virtual float GetPointValue1(const float*, float*) { return 0.0f; }
  virtual float GetPointValue2(const float*, float*) { return 0.0f; }
  virtual float GetPointValue3(const float*, float*) { return 0.0f; }
  // Extra work after the coordinates were copied in or out (the simplified force field's peptide atoms).
  virtual void AfterCopyCRD(model&, int) {}
  // The simplified force field with implicit solvation answers its count of kept atoms; others none.
  virtual std::optional<int> ImplicitSolvationAtoms() const { return std::nullopt; }
  // The simplified protein force field's engine, the one that Langevin dynamics accepts.
  virtual bool IsSimplifiedForceField() const { return false; }
  virtual void AfterCopyCRDToModel(model&, int) {}

  setup* GetSetup() const { return stp; }
  double GetEnergy() const { return energy; }
  double GetGradientVectorLength() const;
  void ScaleCRD(double fx, double fy, double fz);
  double GetCRDValue(int i) const;
  // With `pause`, one number is read from it after each line of every fifth atom, so a developer can follow
  // the listing on a terminal.
  void CheckGradient(std::ostream& out, std::istream* pause = nullptr);

  // Energy components of group pairs: 0 bond stretch, 1 angle, 2 torsion and out-of-plane, 3 LJ, 4 Coulomb.
  bool HasEcomp() const { return !ecomp_data.empty(); }
  void ecomp_CountCycle() { ++ecomp_cycles; }
  void ecomp_AddStore(int g1, int g2, int component, double value);
  void ecomp_AddStoreGroups(const std::vector<int>& groups, int component, double value);
  double ecomp_ReadStore(int g1, int g2, int component) const;
  void ecomp_Reset();

  setup* stp;
  int atom_count;
  std::vector<double> crd;       // nm; setup index i at 3i..3i+2
  double energy = 0.0;           // kJ/mol
  std::vector<double> gradient;  // dE/dx, kJ/(mol nm); empty at level 0
  std::vector<double> hessian;   // level 2 only; no engine fills it
  std::array<double, 3> virial = {0, 0, 0};
  bool update_flag = false;
  int ecomp_cycles = 0;
  int ecomp_entry_count = 0;
  std::vector<double> ecomp_data;

 private:
  std::size_t EcompIndex(int g1, int g2) const;
};

// Model coordinate set cs into the engine, and back.
void CopyCRD(model& m, engine& e, int cs);
void CopyCRDToModel(engine& e, model& m, int cs);

}  // namespace osprey::mm
