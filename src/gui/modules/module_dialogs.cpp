#include "gui/modules/module_dialogs.h"

#include <utility>

#include "base/error.h"
#include "document/osprey_molecule.h"
#include "geometry/outline.h"

namespace osprey {

void ToggleCellMode(const ToolContext& context, molData& record) {
  CellBoxMode& mode = record.display.cellBoxMode;
  mode = mode == CellBoxMode::ExactRange ? CellBoxMode::UnitCell : static_cast<CellBoxMode>(static_cast<int>(mode) + 1);
  ComputeStructureExtent(record);
  context.Redraw();
}

void ToggleShowCell(const ToolContext& context, molData& record) {
  record.display.showCell = !record.display.showCell;
  // The outline counts in the extent only while it is shown; without this it could be cut off or off centre.
  ComputeStructureExtent(record);
  context.Redraw();
}

std::array<Control<wxTextCtrl>, 2> AddRangeFields(Form& grid, const std::string& label, CellRange& range, int axis,
                                                  const std::string& format, int width) {
  return {grid.Number(label, range.min[axis], format).Width(width),
          grid.Number("", range.max[axis], format).Width(width).Named(label + " to")};
}

void OpenSymmetryFinder(const ToolContext& context) {
  if (!context.record().cell) throw Error{"No crystallographic data found!"};
  if (context.IsOpen(Command::SymmetryFinder)) throw Error{"The Dialog is already open!\nPlease close him first!"};
  context.Open(Command::SymmetryFinder);
}

void ShowDerivedCrystal(const ToolContext& context, molData crystal) {
  const std::string name = crystal.source.title += ".cryst";
  context.AddDocument(std::make_unique<OspreyMolecule>(std::move(crystal)), name);
}

}  // namespace osprey
