// Finds the space group of a cell's atoms, and makes a crystal in that group.
//
//   const int number = FindSpaceGroup(record).Setting().number;
#pragma once

#include <optional>
#include <string>

#include "symmetry/cell_content.h"

namespace osprey {

struct SpaceGroupSuggestion {
  // The whole cell, which carries the setting found.
  CellContent content;
  // Set when the group does not show in the cell as given (it is primitive, a supercell, or its origin is shifted):
  // `content` is then the group's standard cell.
  bool isStandardCell = false;
  // From the fractional coordinates of `content` to the Cartesian ones of the structure that was searched.
  Matrix4 toStructure;

  const SpaceGroupSetting& Setting() const { return content.cell.setting; }
};

// The accuracy is in angstrom. These throw when there is no cell or no atom.
SpaceGroupSuggestion FindSpaceGroup(const CellContent& content, double accuracy = kDefaultSymmetryAccuracy);
SpaceGroupSuggestion FindSpaceGroup(const molData& record, double accuracy = kDefaultSymmetryAccuracy);

// Only tries the settings of the database in the cell as given. They are ranked by their number of operations,
// centring included, then by their group number; the result is the first that holds, after `below` if that is given.
std::optional<SpaceGroupSuggestion> FindSettingInCell(const CellContent& content, double accuracy,
                                                      const std::optional<SpaceGroupSetting>& below = {});

// One fractional site for each orbit of the cell's setting. Throws when two elements fill one place.
std::vector<AtomRecord> AsymmetricUnitOf(const CellContent& content);

// A crystal of one step in the suggested setting, named and displayed after `source`.
molData ConvertToCrystal(const molData& source, const SpaceGroupSuggestion& suggestion);

}  // namespace osprey
