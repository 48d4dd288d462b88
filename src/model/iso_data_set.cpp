#include "model/iso_data_set.h"

#include <algorithm>

namespace osprey {

std::string_view DataSetTypeName(GridType type) {
  switch (type) {
    case GridType::Elfcar: return "ELFCAR";
    case GridType::Chgcar: return "CHGCAR";
    case GridType::Chg: return "CHG";
    case GridType::JanaDensity: return "JANA Dens";
    case GridType::Locpot: return "LOCPOT";
    case GridType::AdfT41: return "ADF T41";
    case GridType::GaussianCheckpoint: return "Gauss FCHK";
    case GridType::LmtoCharge: return "LMTO CHAGRE";
    case GridType::LmtoElf: return "LMTO ELF";
    case GridType::CpmdCube: return "CPMD Cube";
    case GridType::GaussianCube: return "Gaussian Cube";
    case GridType::Parchg: return "PARCHG";
    case GridType::Lobster: return "LOBSTER 3D Data";
    default: return "Unkwn";
  }
}

void IsoDataSet::UpdateRange() {
  minValue = maxValue = 0;
  if (values.empty()) return;
  const auto [lowest, highest] = std::ranges::minmax(values);
  minValue = lowest;
  maxValue = highest;
}

}  // namespace osprey
