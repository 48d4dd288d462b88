// The all-MM setup that every model starts with, and the base of every molecular-mechanics engine: the map from
// MM atoms to engine coordinates, the 1-2/1-3 and 1-4 neighbour lists, the distance restraints, and one evaluation
// as five term operations whose eight partial energies are summed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mm/engine/setup.h"

namespace osprey::mm {

class setup1_mm;

// Engine ids of the all-MM setup's list.
enum EngineId : int { kTripos52Bp = 80, kDefaultBp = 1, kDefaultMim = 257, kPrmfit = 241 };

class setup1_mm : public virtual setup {
 public:
  explicit setup1_mm(model& m) : setup(m) {}

  void MarkAtoms() override;
  unsigned int GetEngineCount() const override;
  int GetEngineIDNumber(int index) const override;
  std::string GetEngineDescription(int index) const override;
  std::string GetClassName() const override { return "allmm"; }
  std::unique_ptr<engine> CreateEngineByIndex(int index) override;

  bool use_residue_parameters = false;
};

// Builds one engine of the list for a setup whose tables are ready; registered beside the engine's code.
using EngineFactory = std::function<std::unique_ptr<engine>(setup1_mm&)>;
struct EngineRow {
  int id;
  const char* description;
  EngineFactory make;  // empty where the engine is not part of this build
};
const std::vector<EngineRow>& AllMmEngines();

struct dst_term {
  std::array<int, 2> atmi;  // index fields of the two atoms
  double mindist = -1, minFC = -1;  // nm, kJ/(mol nm^2); -1 when the kind sets no lower limit
  double maxdist = -1, maxFC = -1;
  int bt_index = -1;  // the bond term of the same pair, where one exists
  bool skipNB = false;
};

// The van der Waals surface function over `atoms`, whose coordinates start at e.crd[3 * l2g[i]]: the sum of
// (r / R)^-12 and its direction.
float VDWSurfaceSum(const engine& e, const std::vector<int>& l2g, const std::vector<atom*>& atoms, const float* point,
                    float* vector);

class eng1_mm : public virtual engine {
 public:
  eng1_mm();  // after the engine part: builds l2g, the neighbour lists and dst_terms

  void Compute(int gradient_level, bool want_virial) override;
  float GetVDWSurf(const float* point, float* vector) override;
  float GetESP(const float* point, float* vector) override;

  virtual void ComputeBT1(int gradient_level) = 0;  // bond stretch (and the wall of sphere engines)
  virtual void ComputeBT2(int gradient_level) = 0;  // angle bend
  virtual void ComputeBT3(int gradient_level) = 0;  // torsion
  virtual void ComputeBT4(int gradient_level) = 0;  // out-of-plane
  virtual void ComputeNBT1(int gradient_level) = 0;  // nonbonded

  // Coordinates of local atom i start at crd[3 * l2g[i]].
  std::vector<int> l2g;
  std::vector<atom*> list_12_13;
  std::vector<int> start_12_13;
  std::vector<atom*> list_14;
  std::vector<int> start_14;
  std::vector<dst_term> dst_terms;
  bool want_virial = false;
  double energy_bt1 = 0, energy_bt2 = 0, energy_bt3 = 0, energy_bt4 = 0;
  double energy_nbt1a = 0, energy_nbt1b = 0, energy_nbt1c = 0, energy_nbt1d = 0;
};

}  // namespace osprey::mm
