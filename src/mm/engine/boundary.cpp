#include "mm/engine/boundary.h"

#include <cmath>
#include <ostream>

namespace osprey::mm {

engine_bp::engine_bp() {
  const model& m = *stp->GetModel();
  use_bp = m.use_boundary_potential;
  bp_rad_solute = m.boundary_potential_radius1;
  bp_rad_solvent = m.boundary_potential_radius2;
}

engine_bp::~engine_bp() = default;

engine_pbc::engine_pbc() {
  const model& m = *stp->GetModel();
  if (!m.IsGroupsSorted()) throw Error("engine_pbc ctor ; IsGroupsSorted() returned false!");
  box_HALFdim = m.periodic_box_HALFdim;
  mrange = {0};
  const auto& table = stp->atmtab;
  int previous = -123;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i]->id[0] == previous) continue;
    if (i > 0) mrange.push_back(static_cast<int>(i));
    previous = table[i]->id[0];
  }
  if (!table.empty()) mrange.push_back(static_cast<int>(table.size()));
  num_mol = static_cast<int>(mrange.size()) - 1;
}

// One shift per axis and call, so a molecule far outside comes back only part of the way.
void engine_pbc::CheckLocations() {
  for (int m = 0; m < num_mol; ++m) {
    const int first = mrange[m], last = mrange[m + 1];
    for (int k = 0; k < 3; ++k) {
      double sum = 0;
      for (int i = first; i < last; ++i) sum += crd[3 * i + k];
      const double centre = sum / (last - first);
      double shift = 0;
      if (centre < -box_HALFdim[k]) shift = 2 * box_HALFdim[k];
      else if (centre > box_HALFdim[k]) shift = -2 * box_HALFdim[k];
      if (shift != 0)
        for (int i = first; i < last; ++i) crd[3 * i + k] += shift;
    }
  }
}

namespace {
constexpr double kFourThirdsPi = 4.1887902047863905;
}

number_density_evaluator::number_density_evaluator(engine_bp& e, bool is_linear, int n)
    : eng(&e), linear(is_linear), classes(n) {
  if (!e.use_bp) throw Error("number_density_evaluator : eng->use_bp was false!");
  const double r = e.bp_rad_solvent;
  double previous = 0;
  const double volume = kFourThirdsPi * r * r * r / n;
  for (int i = 0; i < n; ++i) {
    double limit, shell;
    if (linear) {
      limit = (i + 1) * r / n;
      shell = kFourThirdsPi * (limit * limit * limit - previous * previous * previous);
    } else {
      limit = std::pow((kFourThirdsPi * previous * previous * previous + volume) / kFourThirdsPi, 1.0 / 3.0);
      shell = volume;
    }
    upper_limits.push_back(limit);
    class_volumes.push_back(shell);
    previous = limit;
  }
  counter.assign(n + 1, 0);
}

void number_density_evaluator::ResetCounters() {
  std::fill(counter.begin(), counter.end(), 0);
  cycles = 0;
}

void number_density_evaluator::PrintResults(std::ostream& out) {
  out << "ND : ";
  for (int i = 0; i < classes; ++i) out << counter[i] / static_cast<double>(cycles) / class_volumes[i] << " ";
  out << "(outside bp_radius = " << counter[classes] / static_cast<double>(cycles) << ")." << std::endl;
  ResetCounters();
}

// The window-width test applies only to a window in use.
radial_density_function_evaluator::radial_density_function_evaluator(engine_bp& e, int n, double rdf_min,
                                                                     double rdf_max, double win_min, double win_max)
    : eng(&e), classes(n), graph_begin(rdf_min), graph_end(rdf_max), count_begin(win_min), count_end(win_max) {
  if (!e.use_bp) throw Error("radial_density_function_evaluator : eng->use_bp was false!");
  if (!e.nd_eval) throw Error("radial_density_function_evaluator : eng->nd_eval was NULL!");
  if (win_min > -0.5 && rdf_max - rdf_min > win_max - win_min)
    throw Error("radial_density_function_evaluator : too narrow counting window!");
  double previous = rdf_min;
  for (int i = 0; i < n; ++i) {
    const double limit = rdf_min + (rdf_max - rdf_min) * (i + 1) / n;
    upper_limits.push_back(limit);
    class_volumes.push_back(kFourThirdsPi * (limit * limit * limit - previous * previous * previous));
    previous = limit;
  }
  counter.assign(n, 0);
}

void radial_density_function_evaluator::ResetCounters() {
  std::fill(counter.begin(), counter.end(), 0);
  cycles = 0;
}

void radial_density_function_evaluator::PrintResults(std::ostream& out) {
  out << "RDF : ";
  for (int i = 0; i < classes; ++i) out << counter[i] / static_cast<double>(cycles) / class_volumes[i] << " ";
  out << std::endl;
  ResetCounters();
}

}  // namespace osprey::mm
