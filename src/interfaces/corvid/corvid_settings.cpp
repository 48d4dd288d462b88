#include "interfaces/corvid/corvid_settings.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "document/osprey_molecule.h"
#include "geometry/species.h"
#include "interfaces/corvid/corvid_output.h"

namespace osprey {
namespace {

using enum CorvidPotentialType;

constexpr std::array<std::string_view, 9> kNumbered{"1:", "2:", "3:", "4:", "5:", "6:", "7:", "8:", "9:"};

std::vector<int> Elements(const std::vector<Species>& species) {
  std::vector<int> elements;
  for (const Species& each : species) elements.push_back(each.element);
  return elements;
}

// The box edge along one axis: the cell length over the displayed range.
std::string Edge(double length, double low, double high) { return Sprintf("%.3f", length * high - length * low); }

}  // namespace

const std::vector<CorvidPotentialKind>& CorvidPotentialKinds() {
  static const std::vector<CorvidPotentialKind> kKinds{
      {None, "NONE", "", kNumbered, {}, {}, {}},
      {Lj126, "LJ126", "LJ126", {"Rho:", "Sig:", "3:", "4:", "5:", "6:", "7:", "8:", "9:"}, {1, 2}, {}, {}},
      // The fourth value, the cutoff, is typed in field 8 and the fifth, cn, in field 7.
      {Uber2,
       "UBER2",
       "UBER2",
       {"Dist1:", "l1:", "Epot1:", "Dist1:", "l1:", "Epot1:", "cn:", "cut:", "9:"},
       {1, 2, 3, 8, 7, 4, 5, 6},
       {4, 3, 6, 3, 3, 4, 3, 6},
       {{'=', '=', {4, 0, 1, 2}}, {'>', '=', {3, 5, 6, 7}}}},
      {Blbs, "BLBS", "BLBS", {"r_0:", "2:", "3:", "4:", "5:", "6:", "7:", "8:", "9:"}, {1}, {4}, {}},
      {Coulomb, "COULOMB", "COULOMB", kNumbered, {}, {}, {}},
      {Uber, "UBER", "UBER", {"Dist:", "l:", "Epot:", "4:", "5:", "6:", "7:", "8:", "9:"}, {1, 2, 3}, {4, 3, 6},
       {{'=', '=', {0, 1, 2}}}},
      {BlbsRep, "BLBS_REP", "BLBS_REP", {"r_0:", "d_0:", "3:", "4:", "5:", "6:", "7:", "8:", "9:"}, {1, 2}, {4, 4},
       {{':', ':', {0, 1}}}},
      {ExpRep, "EXPREP", "EXPREP", kNumbered, {}, {}, {}, false},
  };
  return kKinds;
}

const CorvidPotentialKind& CorvidKindOf(CorvidPotentialType type) {
  const auto& kinds = CorvidPotentialKinds();
  const auto code = static_cast<std::size_t>(type);
  if (code >= kinds.size()) throw Error{Sprintf("There is no Corvid potential type %d.", static_cast<int>(type))};
  return kinds[code];
}

CorvidCharge CorvidSettings::ChargeOf(int element) const {
  const auto found = charges.find(element);
  return found == charges.end() ? CorvidCharge{} : found->second;
}

std::vector<int> CorvidSorts(const OspreyMolecule& document) {
  std::vector<Species> species;
  for (const molData& record : document.records) species = CollectSpecies(record, std::move(species));
  return Elements(species);
}

CorvidSettings CorvidSettingsFromStructure(const molData& record) {
  CorvidSettings settings;
  if (record.source.formatCode == Format::Corvid) {
    try {
      settings = ReadCorvidSettings(record.source.fileName);
    } catch (const Error& error) {
      ShowMessage(std::string{error.what()} + "\nThe settings of that Corvid run are not read back.");
    }
    settings.stepSize = Sprintf("%f", record.mdTimeStep);
  } else {
    settings.algorithm = 1;  // velocity
  }
  settings.sorts = Elements(CollectSpecies(record));
  if (record.cell) {
    const CellConstants& cell = record.cell->Constants();
    const CellRange& range = record.cell->range;
    settings.boxX = Edge(cell.a, range.min.x, range.max.x);
    settings.boxY = Edge(cell.b, range.min.y, range.max.y);
    settings.boxZ = Edge(cell.c, range.min.z, range.max.z);
  }
  return settings;
}

void InsertTemperatureRow(std::vector<CorvidTemperatureRow>& program, CorvidTemperatureRow row) {
  const auto smaller = std::ranges::find_if(program, [&](const CorvidTemperatureRow& each) { return each.step < row.step; });
  program.insert(smaller, row);
}

}  // namespace osprey
