// A crystal as a file with a space group must hold it: a cell, its setting, and the asymmetric unit.
//
// The record's group is given only when its operations turn the record's sites into exactly the atoms shown. Otherwise,
// as after an atom was moved, hidden or deleted, the contents are all atoms of the spanned cell, in P1.
#pragma once

#include <vector>

#include "export/periodic_contents.h"

namespace osprey {

struct SymmetricContents {
  CellRecord cell;                // right-handed; its setting is the group to write
  std::vector<SymOp> operations;  // all of that setting
  ExportAtoms sites;

  const SpaceGroupSetting& setting() const { return cell.setting; }
  // The distinct images of a position, not folded into the cell, itself first.
  std::vector<Vector3> Orbit(const Vector3& fractional) const;
  // Moves a position that its few decimals leave beside a symmetry element exactly onto it: 0.3333 becomes 1/3.
  Vector3 OnSpecialPosition(const Vector3& fractional) const;
};

using SettingTest = bool (*)(const SpaceGroupSetting&);

// A setting that the format cannot state, as `canWrite` tells, gives P1 too. Both throw for a record without a cell.
SymmetricContents CollectSymmetricContents(const molData& record, SettingTest canWrite = nullptr);
SymmetricContents CollectP1Contents(const molData& record);

// For formats that cannot state the origin. Changes nothing unless the group has two and the first is in use.
SymmetricContents InSecondOrigin(SymmetricContents contents);

// The axes and the monoclinic cell choice are those that the group's number implies. The origin may be either.
bool HasStandardAxes(const SpaceGroupSetting& setting);
// The setting's symbol, with the shape of the cell, tells it from all others of the second origin.
bool IsToldBySymbol(const SpaceGroupSetting& setting);

}  // namespace osprey
