// The module dialog of a molecule: gives it a Z-matrix, and leads to its grids and its cell.
#include "base/error.h"
#include "geometry/z_matrix.h"
#include "gui/modules/module_dialogs.h"
#include "gui/volume/surface_module.h"
#include "tools/crystal/crystal_commands.h"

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
    // A new builder shows the Z-matrix that the record has now.
    if (record().CurrentZMatrix()) this->context().Open(Command::ZMatrixBuilder);
  }

 private:
  void EditAsCrystal() {
    TakeShownAtomsAsSites(record());
    if (ToolWindow* editor = context().Open(Command::CrystalEditor)) editor->SetTitle("Cube-Crystal");
  }
};

}  // namespace

void RegisterQcModule(ToolWindows& windows) {
  windows.Add({.command = Command::QcModule, .title = "QC: ", .make = Make<QCModule>, .reopen = Reopen::Rebuild});
}

}  // namespace osprey
