#include "mm/model/atom.h"

#include "base/error.h"

namespace osprey::mm {

atom::atom(element e, std::optional<Position> position, unsigned int sets)
    : el(e), mass(e.GetAtomicMass()), vdwr(e.GetVDWRadius()) {
  if (sets == 0) throw Error("BUG: invalid crd_table_size_loc found.");
  crd_table.assign(sets, position.value_or(Position{0, 0, 0}));
}

atom::atom(const atom& other)
    : el(other.el),
      formal_charge(other.formal_charge),
      atmtp(other.atmtp),
      secondary_type(other.secondary_type),
      type_name(other.type_name),
      charge(other.charge),
      mass(other.mass),
      vdwr(other.vdwr),
      cr_list(other.cr_list),
      crd_table(other.crd_table),
      id(other.id),
      builder_id(other.builder_id),
      index(other.index),
      setup_index(other.setup_index),
      flags(other.flags),
      ecomp_grp(other.ecomp_grp) {
  if (crd_table.empty()) throw Error("BUG: invalid crd_table_size_loc found.");
}

const float* atom::GetCRD(int set) const {
  if (set < 0 || set >= static_cast<int>(crd_table.size())) throw Error("BUG: cs overflow at atom::GetCRD().");
  return crd_table[set].data();
}

float* atom::GetCRD(int set) {
  return const_cast<float*>(static_cast<const atom&>(*this).GetCRD(set));
}

void atom::SetCRD(int set, float x, float y, float z) {
  if (set >= static_cast<int>(crd_table.size())) throw Error("BUG: cs overflow at atom::SetCRD()");
  if (set < 0) {
    for (auto& p : crd_table) p = {x, y, z};
  } else {
    crd_table[set] = {x, y, z};
  }
}

bool atom::CompareIds(const atom& other) const { return id < other.id; }

chain_info::chain_info(int kind, int n)
    : type(kind), length(n), sequence1(static_cast<std::size_t>(n + 1), '\0'), sequence3(n + 1) {}

}  // namespace osprey::mm
