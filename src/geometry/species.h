// The distinct elements of a structure, in the order in which they first occur.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

struct Species {
  int element = 0;
  int count = 0;
  AtomKind kind = AtomKind::Core;
  bool operator==(const Species&) const = default;
};

// Counts one atom into the list.
void CountSpecies(std::vector<Species>& species, int element, AtomKind kind = AtomKind::Core);
// Of the atoms shown, ghosts aside. Pass the result for one record as `earlier` to go on with the next.
std::vector<Species> CollectSpecies(const molData& record, std::vector<Species> earlier = {});
// Cores and shells apart; a shown atom's chain of partners counts too.
std::vector<Species> CollectSpeciesByCharge(const molData& record, int frame);

// The first eight characters without blanks, capitalised: "CL" gives "Cl".
std::string NormalizeSymbolText(std::string_view text);

}  // namespace osprey::inline GeometryTools
