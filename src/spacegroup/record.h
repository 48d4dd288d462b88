// The constant database: one record for each setting, with the texts that International Tables give for it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "spacegroup/setting.h"

namespace osprey {

inline constexpr int kCellCornerCount = 8;

struct SpaceGroupRecord {
  int key = 0;  // SpaceGroupSetting::Key
  // The cell corners, then the centring vectors.
  std::vector<Vector3> translations;
  // When set, `operations` holds one of each pair that the inversion through the origin relates.
  bool centrosymmetric = false;
  int cubicZoneClass = 0;  // 2 for groups 196 to 206, 1 for 207 to 230
  std::vector<SymOp> operations;
  std::vector<std::string> generalConditions;  // "h0l l=2n"
  std::vector<std::string> specialConditions;  // "(0.0,0.5,0.0) hkl l=2n"; not in every group that has them
  // "0 <= x <= 1/2", "y <= x". Where no bounds are stored: empty, or the bound lines without bounds (" <= x <= ")
  // and an empty text; HasAsymmetricUnitBounds tells the two apart.
  std::vector<std::string> asymmetricUnit;
  std::vector<std::string> specialKPoints;     // "B 1/4 1/2 0"
};

// Ordered by group number, from the placeholder 0 to the bare lattices 231 to 234.
std::vector<SpaceGroupRecord> BuildSpaceGroupList();
// The same, built once, on first use.
std::span<const SpaceGroupRecord> SpaceGroupRecords();

// Null when there is none.
const SpaceGroupRecord* FindSpaceGroupRecord(int key);

// A record always has the standard order of axes, whatever the setting's. Throws when there is none.
const SpaceGroupRecord& GetSpaceGroupRecord(const SpaceGroupSetting& setting);

}  // namespace osprey
