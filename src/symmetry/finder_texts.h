// What the space-group finder says, in its window and in a batch run.
#pragma once

#include <functional>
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
// Picks one of these texts, such as "P2_1/c (14)", by its index.
using SettingChooser = std::function<int(const std::vector<std::string>&)>;
// A candidate is offered when its group's number is above those before it. `choose` is asked only when several are;
// without it the first is taken. Throws when there is no candidate.
SettingChoice ChooseAmongSettings(std::span<const CellContent> candidates, const SettingChooser& choose = {});

}  // namespace osprey
