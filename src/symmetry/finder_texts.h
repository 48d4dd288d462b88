// What the space-group finder says, in its window and in a batch run.
#pragma once

#include <span>
#include <string>

#include "symmetry/space_group_finder.h"

namespace osprey {

// The cell as it stands before a search, with these fractional sites.
std::string StartValuesText(const CellRecord& cell, std::span<const AtomRecord> sites);

// "Suggested Spacegroup: Fd-3m (227)\nOrigin: 2 "
std::string SuggestionLabel(const SpaceGroupSetting& setting);
// The group and the cell constants.
std::string FoundValuesText(const SpaceGroupSuggestion& suggestion);
std::string FoundAtomsText(std::span<const AtomRecord> sites);

// The report of the "-c" option, which compares the cell's own group with the one found.
std::string SpaceGroupCheckText(const molData& record);

// The report on a cell's own setting, for callers that go on to apply that setting to that cell.
struct SettingChoice {
  int foundGroup = 0;
  std::string label;
  std::vector<AtomRecord> sites;  // the asymmetric unit; empty unless the group is one of the 230
};
SettingChoice ChooseAmongSettings(const CellContent& content);

}  // namespace osprey
