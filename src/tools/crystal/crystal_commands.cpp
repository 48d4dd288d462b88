#include "tools/crystal/crystal_commands.h"

#include "base/error.h"
#include "base/text.h"
#include "geometry/measure.h"
#include "geometry/reduce.h"
#include "geometry/supercell.h"
#include "spacegroup/asymmetric_unit.h"
#include "tools/building/present_atoms_z_matrix.h"
#include "tools/crystal/cell_rules.h"

namespace osprey {
namespace {

constexpr double kBoundsRounding = 1e9;    // steps a unit of fractional coordinates
constexpr double kSiteTolerance = 0.0001;  // fractional

}  // namespace

molData MakeP1Structure(molData record, bool useShownPositions) {
  for (AtomRecord& atom : record.atoms) {
    if (useShownPositions && atom.HasPosition(record.Frame())) {
      atom.SetPosition(record.Frame(), ShownPosition(record, atom));
    }
    atom.ResetExtra(&AtomExtras::displacement);
  }
  return ConvertToP1Crystal(record);
}

void TakeShownAtomsAsSites(molData& record) {
  const Error undefined{"No definitions yet.\nFirst open the Density Dialog!"};
  if (!record.cell) throw undefined;
  std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  if (sites.empty()) sites = CopyAtomsToFractional(record, *record.cell, record.Frame(), {.tolerance = kSiteTolerance});
  if (sites.empty()) throw undefined;
}

void ConvertShownAtomsToZMatrix(molData& record) {
  const int current = record.currentZMatrix;
  BuildShownAtomsZMatrix(record, ZMatrixReferences::FirstAtoms);
  if (current < 0 || current + 1 >= std::ssize(record.zMatrices)) return;  // it had none: the new one stays
  record.zMatrices[current] = std::move(record.zMatrices.back());
  record.zMatrices.pop_back();
  record.currentZMatrix = current;
}

std::string AsymmetricUnitReport(const molData& record) {
  if (!record.cell) throw Error{"No crystallographic data found!"};
  std::vector<Vector3> positions;
  for (const AtomRecord& atom : CopyAtomsToFractional(record, *record.cell, record.Frame(), {.keepOnes = true})) {
    // Rounding must not carry an atom on a bounding plane outside.
    positions.push_back(Round(atom.GetPosition(0) * kBoundsRounding) / kBoundsRounding);
  }
  const std::optional<int> inside = TestAtomsInAsymmetricUnit(positions, record.cell->setting);
  if (!inside)
    return Sprintf("No bounds of the asymmetric unit are stored for %s.", SpaceGroupText(record.cell->setting));
  return Sprintf("%d of the %d atoms shown lie inside the asymmetric unit.", *inside, positions.size());
}

}  // namespace osprey
