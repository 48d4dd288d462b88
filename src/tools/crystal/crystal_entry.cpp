#include "tools/crystal/crystal_entry.h"

#include <utility>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"
#include "geometry/reduce.h"
#include "tools/crystal/site_line.h"

namespace osprey {
namespace {

constexpr std::array kConstantNames{"a", "b", "c", "alpha", "beta", "gamma"};
constexpr double kSmallestConstant = 0.001;  // as the cell rules take it

// The rows are the new axes in terms of the old ones, in the obverse setting.
constexpr Matrix3 kToHexagonal{{1, -1, 0}, {0, 1, -1}, {1, 1, 1}};
constexpr Matrix3 kToRhombohedral = Matrix3{{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}} * (1.0 / 3);

void ChangeRhombohedralAxes(molData& record, AxisChoice choice) {
  const bool toRhombohedral = choice == AxisChoice::Second;
  const Matrix3& axes = toRhombohedral ? kToRhombohedral : kToHexagonal;
  const Matrix3& inverse = toRhombohedral ? kToHexagonal : kToRhombohedral;
  record.cell->SetVectors(axes * record.cell->Vectors());
  record.cell->setting.axisChoice = choice;
  for (StepData& step : record.steps) {
    if (step.lattice) step.lattice = axes * *step.lattice;
    for (AtomRecord& site : step.baseAtoms) site.SetPosition(0, WrapIntoCell(site.GetPosition(0) * inverse));
  }
}

// The cyclic relabelling of the axes that takes the unique axis `from` to `to`: row i of the result names the old
// axis that becomes axis i. A cyclic relabelling keeps the cell right-handed and maps each monoclinic cell choice
// onto the one of the same number.
Matrix3 CyclicAxes(int from, int to) {
  const int shift = (to - from + 3) % 3;
  Matrix3 axes{};
  for (int row = 0; row < 3; ++row) axes[row][(row - shift + 3) % 3] = 1;
  return axes;
}

CellConstants RelabelledConstants(const CellConstants& constants, const Matrix3& axes) {
  CellConstants relabelled = constants;
  for (int row = 0; row < 3; ++row) {
    for (int old = 0; old < 3; ++old) {
      if (axes[row][old] == 0) continue;
      relabelled.*kCellConstants[row] = constants.*kCellConstants[old];
      relabelled.*kCellConstants[AngleConstant(row)] = constants.*kCellConstants[AngleConstant(old)];
    }
  }
  return relabelled;
}

// Lengths, angles and sites follow the axes, so the crystal itself does not change.
void ChangeMonoclinicAxes(molData& record, const Matrix3& axes, AxisChoice choice) {
  const Matrix3 inverse = axes.Transposed();  // a permutation
  record.cell->SetVectors(axes * record.cell->Vectors());
  record.cell->setting.axisChoice = choice;
  for (StepData& step : record.steps) {
    if (step.lattice) step.lattice = axes * *step.lattice;
    for (AtomRecord& site : step.baseAtoms) site.SetPosition(0, site.GetPosition(0) * inverse);
  }
}

}  // namespace

bool IsBlankCrystal(const molData& record) {
  return record.CurrentStep().baseAtoms.empty() && record.cell.value_or(CellRecord{}) == CellRecord{};
}

int AddBlankCrystal(OspreyMolecule& document, const PreferenceSet& preferences) {
  molData record;
  record.source = {.title = document.records.front().source.title, .formatCode = Format::New};
  record.source.dataKind = Kind::Crystal;
  record.cell.emplace();
  InitRecordFromPrefs(record, preferences);
  const int current = document.currentRecord;
  molData& added = document.AddRecord(std::move(record));
  const int index = std::exchange(document.currentRecord, current);
  document.CopyRecordSettings(0, index);
  added.display.showCell = false;
  return index;
}

CrystalEntry::CrystalEntry(OspreyMolecule& document, int recordIndex) : document_{document}, recordIndex_{recordIndex} {
  if (!record().cell) record().cell.emplace();
  TakeCell();
}

bool CrystalEntry::FillFromRecord() {
  if (record().cell == cellSeen_) return false;
  TakeCell();
  return true;
}

void CrystalEntry::TakeCell() {
  cellSeen_ = record().cell;
  const bool blank = !cellSeen_ || IsBlankCrystal(record());
  setting_ = blank ? std::nullopt : std::optional{cellSeen_->setting};
  constants_ = blank ? CellConstants{0, 0, 0, 0, 0, 0} : cellSeen_->Constants();
  range = blank ? CellRange{} : cellSeen_->range;
}

bool CrystalEntry::CanEnter(int constant) const {
  return setting_ && IsFreeConstant(*setting_, constant) &&
         constant <= FirstMissingConstant(constants_).value_or(constant);
}

void CrystalEntry::SetConstant(int constant, double value) {
  constants_.*kCellConstants.at(constant) = value;
  if (setting_) constants_ = ImposeCrystalSystem(constants_, *setting_);
}

void CrystalEntry::CheckConstant(int constant) const {
  const double value = constants_.*kCellConstants.at(constant);
  const char* name = kConstantNames.at(constant);
  if (value == 0) return;
  if (constant < AngleConstant(0)) {
    if (!(value > kSmallestConstant)) throw Error{Sprintf("The length %s must be more than 0.001 Angstrom.", name)};
  } else if (!(value > kSmallestConstant && value < 180)) {
    throw Error{Sprintf("The angle %s must lie between 0.001 and 180 degrees.", name)};
  }
}

void CrystalEntry::SetSpaceGroup(std::string_view text) {
  SpaceGroupSetting typed = RequireSpaceGroup(text);
  // A bare number, or the text as it is shown, says nothing against the origin and axes in use.
  if (setting_ && (ParseInt(text) == setting_->number || Trim(text) == SpaceGroupText(*setting_))) typed = *setting_;

  if (IsRhombohedralGroup(typed.number) && IsComplete()) {
    // The sites are on the axes that the cell has now. Other axes, when asked for, are reached by conversion.
    CellRecord cell{constants_};
    ApplySpaceGroupSetting(cell, typed);
    setting_ = cell.setting;
    constants_ = ImposeCrystalSystem(constants_, *setting_);
    if (Contains(text, ":") && typed != *setting_) return SetAxisChoice(typed.axisChoice);
  } else if (typed != setting_) {
    if (setting_ && UniqueAxis(*setting_) && UniqueAxis(typed)) {
      std::swap(constants_.*kCellConstants[AngleConstant(*UniqueAxis(*setting_))],
                constants_.*kCellConstants[AngleConstant(*UniqueAxis(typed))]);
    }
    setting_ = typed;
    constants_ = ImposeCrystalSystem(constants_, typed);
  }
  ApplyCellFields();
}

void CrystalEntry::SetAxisChoice(AxisChoice choice) {
  if (!setting_ || choice == setting_->axisChoice || GetSpaceGroupInfo(setting_->number).axisSettingCount == 0) return;
  if (IsRhombohedralGroup(setting_->number)) {
    if (IsComplete()) return Edit([choice](molData& record) { ChangeRhombohedralAxes(record, choice); });
    setting_->axisChoice = choice;
    constants_.alpha = 0;
  } else {
    const SpaceGroupSetting target{.number = setting_->number, .originChoice = setting_->originChoice, .axisChoice = choice};
    const Matrix3 axes = CyclicAxes(UniqueAxis(*setting_).value(), UniqueAxis(target).value());
    if (IsComplete()) {
      return Edit([&](molData& record) {
        ChangeMonoclinicAxes(record, axes, choice);
        record.cell->setting = target;
      });
    }
    setting_ = target;
    constants_ = RelabelledConstants(constants_, axes);
  }
  constants_ = ImposeCrystalSystem(constants_, *setting_);
  ApplyCellFields();
}

void CrystalEntry::ConvertOrigin(bool transformAtoms) {
  if (IsComplete()) return Edit([=](molData& record) { CycleOriginChoice(record, transformAtoms); });
  if (!setting_) return;
  if (!sites().empty()) throw Error{"Please complete the cell first."};
  setting_ = NextOriginChoice(*setting_);
}

void CrystalEntry::ApplyCellFields() {
  if (IsComplete()) Edit([](molData&) {});
}

bool CrystalEntry::SetAtomLine(std::string_view line, std::optional<int> row) {
  AtomRecord site = row ? sites().at(*row) : AtomRecord{};
  if (!ReadSiteLine(line, site)) return false;
  if (!row && FindSite(sites(), site)) throw Error{"Identical line exists already!"};
  Edit([&](molData& record) {
    std::vector<AtomRecord>& all = record.CurrentStep().baseAtoms;
    (row ? all[*row] : all.emplace_back()) = site;
  });
  return true;
}

bool CrystalEntry::RemoveAtomLine(std::string_view line) {
  AtomRecord site;
  if (!ReadSiteLine(line, site)) return false;
  const std::optional<int> row = FindSite(sites(), site);
  if (!row) throw Error{"No identical line found!"};
  RemoveSite(*row);
  return true;
}

void CrystalEntry::RemoveSite(int row) {
  if (row < 0 || row >= std::ssize(sites())) throw Error{"No identical line found!"};
  Edit([row](molData& record) {
    std::vector<AtomRecord>& all = record.CurrentStep().baseAtoms;
    all.erase(all.begin() + row);
  });
}

void CrystalEntry::ReduceSites() {
  Edit([](molData& record) {
    if (!ReduceToAsymmetricUnit(record.CurrentStep().baseAtoms, *record.cell)) {
      throw Error{"Two different elements occupy the same position."};
    }
  });
}

void CrystalEntry::Edit(const std::function<void(molData&)>& change) {
  if (!IsComplete()) throw Error{"Please complete the cell first."};
  try {
    Change(change);
  } catch (...) {
    // The record stays as it was, and so the fields show it again: a refused range or group would otherwise stay
    // on show as if applied, and be refused anew with every later edit. A crystal still to be made keeps its entry.
    if (IsBlankCrystal(record())) {
      range = cellSeen_ ? cellSeen_->range : CellRange{};
    } else {
      TakeCell();
    }
    throw;
  }
}

void CrystalEntry::Change(const std::function<void(molData&)>& change) {
  document_.Change(
      [&](molData& record) {
        const CellRecord before = record.cell.value_or(CellRecord{});
        record.cell = WithConstants(before, constants_);
        record.cell->range = range;
        ApplySpaceGroupSetting(*record.cell, *setting_);
        change(record);
        if (record.cell->setting != before.setting) {
          record.cell->symbolText.clear();
          record.cell->latticeLetters.clear();
        }
        RebuildCrystal(record, molecularCrystal);
      },
      recordIndex_);
  cellSeen_ = record().cell;
  setting_ = cellSeen_->setting;
  constants_ = cellSeen_->Constants();
}

}  // namespace osprey
