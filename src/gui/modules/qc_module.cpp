// The module dialog of a molecule: gives it a Z-matrix, and leads to its grids and its cell.
#include "base/error.h"
#include "geometry/reduce.h"
#include "geometry/z_matrix.h"
#include "gui/modules/module_dialogs.h"
#include "gui/volume/surface_module.h"

namespace osprey {
namespace {

class QCModule : public ToolWindow {
 public:
  explicit QCModule(const ToolContext& context) : ToolWindow{context} {
    if (!record().CurrentZMatrix() && HasAtoms(record())) ConvertToZMatrix(record());
    Form row = form.Row();
    row.Button("Density", [this] { ShowSurfacePage(this->context()); }).EnabledIf([this] {
      return !record().surfacePages.empty();
    });
    if (!record().excitedStates.empty()) row.Button("Spectra", {}).Disabled();
    if (record().cell) row.Button("Cell-Things", [this] { EditAsCrystal(); });
    row.Button("Z-Matrix", [this] { this->context().Open(Command::ZMatrixBuilder); }).EnabledIf([this] {
      return this->context().CanOpen(Command::ZMatrixBuilder);
    });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

 private:
  void EditAsCrystal() {
    if (!record().cell) throw Error{"No definitions yet.\nFirst open the Density Dialog!"};
    // Once the editor has filled the cell, the atoms shown include images and are no longer the sites.
    std::vector<AtomRecord>& sites = record().CurrentStep().baseAtoms;
    if (sites.empty()) sites = CopyAtomsToFractional(record(), *record().cell, record().Frame(), {.tolerance = 0.0001});
    if (ToolWindow* editor = context().Open(Command::CrystalEditor)) editor->SetTitle("Cube-Crystal");
  }
};

}  // namespace

void RegisterQcModule(ToolWindows& windows) {
  windows.Add({.command = Command::QcModule, .title = "QC: ", .make = Make<QCModule>, .reopen = Reopen::Rebuild});
}

}  // namespace osprey
