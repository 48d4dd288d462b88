// One page of the crystal editor: the space group, cell, sites and display range of one record.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "gui/app/tool_window.h"
#include "tools/crystal/crystal_entry.h"

namespace osprey {

class CrystalPage {
 public:
  // Only a further crystal can be shifted and turned against the first.
  enum class Role { First, Further };

  CrystalPage(const ToolContext& context, Form form, int recordIndex, Role role);
  CrystalPage(const CrystalPage&) = delete;
  CrystalPage& operator=(const CrystalPage&) = delete;

  CrystalEntry& entry() { return entry_; }
  // After the record has changed.
  void FillFromRecord();
  // Moves the focus to what is to be entered next.
  void StepCellEntry();

 private:
  void AddSpaceGroup(Form& form);
  void AddCell(Form& form);
  void AddSites(Form& form);
  void AddRange(Form& form);
  void AddPlacement(Form& form, Role role);

  void OnSpaceGroupText();
  void OnConvert();
  void OnAtomLine();
  void OnRemoveLine();
  void ApplyPlacement();
  void TakeShift();
  void ShowSetting();
  void CellChanged();

  const ToolContext& context_;
  Form form_;
  Role role_;
  CrystalEntry entry_;
  std::string spaceGroupText_;
  std::string atomLine_;
  std::optional<int> changeRow_;
  std::vector<AtomRecord> sitesSeen_;
  Vector3 shift_;
  Vector3 rotation_;
  wxTextCtrl* spaceGroupField_ = nullptr;
  std::array<wxTextCtrl*, kCellConstants.size()> constantFields_{};
  wxTextCtrl* atomLineField_ = nullptr;
};

}  // namespace osprey
