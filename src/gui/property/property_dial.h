// The controls of one page of the property window: a "Settings" tab, and a tab for every two curve slots.
#pragma once

#include <optional>
#include <vector>

#include "gui/property/property_frame.h"

namespace osprey {

class PropDial {
 public:
  // Fills an empty panel with the controls of the book's page `index`.
  PropDial(Property& frame, wxWindow* panel, int index);

  void Load() const { form_.Load(); }
  // The message of a box whose text does not read, while there is one.
  std::optional<std::string> Refusal() const { return form_.Refusal(); }

 private:
  // The book's pages can move, so controls reach their value anew each time.
  template <class T>
  Binding<T> Setting(T PageSettings::*member) const {
    return {[=, this] { return settings().*member; }, [=, this](T value) { settings().*member = std::move(value); }};
  }
  template <class T>
  Binding<T> Setting(PlotAxisId axis, T AxisSettings::*member) const {
    return {[=, this] { return settings().axes[axis].*member; },
            [=, this](T value) { settings().axes[axis].*member = std::move(value); }};
  }
  Binding<bool> Setting(int slot, bool SlotSettings::*member) const {
    return {[=, this] { return settings().slots[slot].*member; },
            [=, this](bool on) { settings().slots[slot].*member = on; }};
  }

  PropertyPage& page() const { return frame_.book().pages.at(index_); }
  PageSettings& settings() const { return page().settings; }
  bool HasOwnSelection() const { return !settings().useFirstSelection; }
  bool HasOwnEnergyAxis() const;
  // A button after which the plots are drawn again.
  Control<wxButton> AddCommand(Form area, const std::string& label, Action action);

  // The parts of the "Settings" tab.
  void AddSettingsTab(Form tab);
  void AddPageColumn(Form column);
  void AddRanges(Form column);
  void AddUnitColumn(Form column);
  void AddTextsAndTics(Form column);
  void AddFitButtons(Form row);
  void AddRange(Form grid, PlotAxisId axis);
  void AddCaption(Form grid, PlotAxisId axis, const std::string& ending);

  // The curve tabs are filled when they are first shown: their lists can be long.
  void AddMissingCurveTabs();
  void FillCurveTab(int tab);
  void AddSlot(Form column, int slot);
  void AddList(Form row, int slot, const std::string& caption, Selection SlotSettings::*selection,
               std::vector<std::string> SelectionLists::*lines, int width);
  void AddSlotSwitches(Form column, int slot);

  void SaveProperty() const;
  void SaveScript() const;
  void MergeProperties() const;
  void SyncWithDisplay() const;

  Property& frame_;
  int index_;
  Form form_;
  std::vector<std::optional<Form>> emptyTabs_;  // one a curve tab; nothing once it is filled
  SelectionLists lists_;
  int activeSlot_ = 0;  // whose class list was double-clicked last
};

}  // namespace osprey
