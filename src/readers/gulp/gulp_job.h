// The GULP job that a record read from a GULP file keeps in source.inputSettings, and from which the GULP window
// starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/atom.h"

namespace osprey {

enum class GulpJobType { SinglePoint = 0, Optimization = 1, MolecularDynamics = 2 };

// One potential. The values stay text, as typed: the cutoffs (inner, outer) for kinds with cutoffs, then the variant
// marker "%d CH" and the check marker "%d CB" where the kind has them, then every parameter of the kind.
struct GulpPotential {
  int bodyCount = 2;   // 1 to 4
  int kindIndex = 0;   // within the kinds of that body count
  int valueCount = 0;  // parameters, plus 2 with cutoffs; the markers are not counted
  std::vector<std::string> values;
  std::vector<int> options;            // (GulpPotentialOption, value) pairs
  std::vector<std::string> atomTypes;  // as the atom-type choices name them, "O/core" or "O/shel"; one for each body

  bool operator==(const GulpPotential&) const = default;
};

// A species: the name of the atoms, core or shell, and its charge.
struct GulpSpecies {
  std::string name;
  AtomKind kind = AtomKind::Core;
  double charge = 0;  // e
  int element = 0;    // the atomic number where the atoms give it; 0 for a species read from a file

  bool operator==(const GulpSpecies&) const = default;
};

// What a GULP input says beyond the structure. The dynamics and optimiser settings of the window are not written:
// GULP takes its own defaults for them. The potentials of a read input are not kept: they are the user's to enter.
struct GulpJob {
  GulpJobType type = GulpJobType::Optimization;
  std::string library;  // the full path of a potential library; empty: the potentials below
  std::vector<GulpPotential> potentials;
  std::string outputLines;           // kept from a read input, written at the end as they stand
  std::string keywords;              // the keyword line as read
  std::vector<GulpSpecies> species;  // of the "species" blocks, in their order

  bool operator==(const GulpJob&) const = default;
};

// The job type that a keyword line asks for: "opti..." or "md"; a single point otherwise, as "sing..." asks.
GulpJobType GulpJobTypeOfKeywords(std::string_view keywords);

}  // namespace osprey
