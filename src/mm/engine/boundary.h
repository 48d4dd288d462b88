// The two ways an engine confines a system: a spherical wall about the origin (engine_bp) and a rectangular
// periodic box with whole molecules moved back into it (engine_pbc); and the two samplers that hang on the wall.
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "mm/engine/setup.h"

namespace osprey::mm {

class number_density_evaluator;
class radial_density_function_evaluator;

class engine_bp : public virtual engine {
 public:
  engine_bp();  // takes the switch and both radii from the model
  ~engine_bp() override;

  bool use_bp;
  double bp_rad_solute;          // nm
  double bp_fc_solute = 0.0;     // kJ/(mol nm^2), set by the nonbonded part
  double bp_rad_solvent;         // nm, atoms flagged solvent
  double bp_fc_solvent = 0.0;
  std::unique_ptr<number_density_evaluator> nd_eval;
  std::unique_ptr<radial_density_function_evaluator> rdf_eval;
};

class engine_pbc : public virtual engine {
 public:
  engine_pbc();  // the model's groups must be sorted
  void CheckLocations();

  std::array<double, 3> box_HALFdim;  // nm; the box spans [-h, h]
  int num_mol = 0;
  std::vector<int> mrange;  // molecule m owns setup atoms [mrange[m], mrange[m+1])
};

class number_density_evaluator {
 public:
  number_density_evaluator(engine_bp& e, bool linear, int classes);
  void ResetCounters();
  void PrintResults(std::ostream& out);

  engine_bp* eng;
  bool linear;
  int classes;
  std::vector<double> upper_limits;  // nm
  std::vector<double> class_volumes;  // nm^3
  int cycles = 0;
  std::vector<int> counter;  // the last counts atoms beyond every shell
};

class radial_density_function_evaluator {
 public:
  // A window from win_min to win_max about the origin; win_min at or below -0.5 means none.
  radial_density_function_evaluator(engine_bp& e, int classes, double rdf_min, double rdf_max, double win_min,
                                    double win_max);
  void ResetCounters();
  void PrintResults(std::ostream& out);

  engine_bp* eng;
  int classes;
  double graph_begin, graph_end;
  double count_begin, count_end;
  std::vector<double> upper_limits;
  std::vector<double> class_volumes;
  int cycles = 0;
  std::vector<int> counter;
};

}  // namespace osprey::mm
