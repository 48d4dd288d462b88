// Edit > Atom Preferences. The list holds the element table as text: Apply makes it the current table, and Save
// the one for the next start. Neither does the other's work.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/app_context.h"
#include "gui/widgets/form_window.h"
#include "preferences/element_file.h"

namespace osprey {

class AtomPrefDial : public FormWindow {
 public:
  explicit AtomPrefDial(AppContext& app);

  enum Column { Symbol, Radius, Angle, Red, Green, Blue, Mass, BondDef, Charge, DefOx, En, FullName, ColumnCount };
  using Row = ElementFileRow;
  static_assert(std::tuple_size_v<Row> == ColumnCount);

 private:
  void AddList();
  void AddFields();
  void OnColour();
  void Accept();
  void StopEditing();
  ElementTable ListedElements() const;
  void Apply();
  void Save();

  AppContext& app_;
  std::vector<Row> rows_;
  Row fields_;
  std::optional<int> activeRow_;
  bool justBuilt_ = true;  // Accept and Discard are offered once before any row is taken, and only clear the fields
};

}  // namespace osprey
