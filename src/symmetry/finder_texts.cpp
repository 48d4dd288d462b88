#include "symmetry/finder_texts.h"

#include "base/error.h"
#include "base/text.h"
#include "geometry/lattice.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

std::string SettingText(const SpaceGroupSetting& setting, char afterOrigin) {
  const SpaceGroupInfo& group = GetSpaceGroupInfo(setting.number);
  std::string text = Sprintf("Spacegroup: %s (%d)\n", group.symbol, setting.number);
  if (setting.originChoice > 1) text += Sprintf("Origin: %d%c", setting.originChoice, afterOrigin);
  if (group.axisSettingCount > 0) {
    text += Sprintf("Axis Choice: %s\n",
                    setting.axisChoice == AxisChoice::Second ? group.secondAxisName : group.firstAxisName);
  }
  return text;
}

}  // namespace

std::string StartValuesText(const CellRecord& cell, std::span<const AtomRecord> sites) {
  const CellConstants& k = cell.Constants();
  std::string text =
      Sprintf("Spacegroup: %d ( %s )\n\n", cell.setting.number, GetSpaceGroupInfo(cell.setting.number).symbol);
  text +=
      Sprintf("Lattice data:\na/b/c: %g / %g / %g\nangles: %g / %g / %g\n", k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
  text += "\nAtoms and positions:\n";
  for (const AtomRecord& site : sites) {
    const Vector3 p = site.GetPosition(0);
    text += Sprintf("%-2.2s %8.4f %8.4f %8.4f\n", ElementSymbol(site.element), p.x, p.y, p.z);
  }
  return text;
}

std::string SuggestionLabel(const SpaceGroupSetting& setting) { return "Suggested " + SettingText(setting, ' '); }

std::string FoundValuesText(const SpaceGroupSuggestion& suggestion) {
  const CellConstants& k = suggestion.content.cell.Constants();
  return SettingText(suggestion.Setting(), '\n') + (suggestion.isStandardCell ? "In the group's standard cell\n" : "") +
         Sprintf("Lattice datta:\na/b/c:\n%.3f %.3f %.3f\nangles:\n%.2f %.2f %.2f\n", k.a, k.b, k.c, k.alpha, k.beta,
                 k.gamma);
}

std::string FoundAtomsText(std::span<const AtomRecord> sites) {
  std::string text;
  for (const AtomRecord& site : sites) {
    const auto shown = [&](int axis) { return SnapToCommonFraction(site.GetPosition(0)[axis]) + 0.0; };  // no -0.000
    text += Sprintf("%s Pos: %.3f %.3f %.3f\n", ElementSymbol(site.element), shown(0), shown(1), shown(2));
  }
  return text;
}

std::string SpaceGroupCheckText(const molData& record) {
  const SpaceGroupSetting found = FindSpaceGroup(record).Setting();
  const int start = record.cell->setting.number;
  std::string text = Sprintf("Start: %d %s\n", start, GetSpaceGroupInfo(start).symbol);
  text += Sprintf("Diff %d %d  %d\n%s\n\n", found.number, start, found.number - start, SuggestionLabel(found));
  if (found.number != start) text += "#################### ERROR ###############\n";
  return text;
}

SettingChoice ChooseAmongSettings(std::span<const CellContent> candidates, const SettingChooser& choose) {
  if (candidates.empty()) throw Error{"No cell setting was found to choose from."};
  std::vector<const CellContent*> offered;
  std::vector<std::string> texts;
  for (int highest = 0; const CellContent& candidate : candidates) {
    const int number = candidate.cell.setting.number;
    if (number <= highest) continue;
    highest = number;
    offered.push_back(&candidate);
    texts.push_back(Sprintf("%s (%d)", GetSpaceGroupInfo(number).symbol, number));
  }
  const CellContent& content =
      offered.empty() ? candidates.front() : *offered.at(offered.size() > 1 && choose ? choose(texts) : 0);
  const SpaceGroupInfo& group = GetSpaceGroupInfo(content.cell.setting.number);
  const std::string label = Sprintf("Suggested Spacegroup: %s", group.symbol);
  if (group.number < 1 || group.number > kSpaceGroupCount) return {group.number, label + " ( ? ? ? )", {}};
  return {group.number, label + Sprintf(" (%d)", group.number), AsymmetricUnitOf(content)};
}

}  // namespace osprey
