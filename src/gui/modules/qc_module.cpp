// The module dialog of a molecule: gives it a Z-matrix, and leads to its grids and its cell.
#include "base/error.h"
#include "geometry/z_matrix.h"
#include "gui/modules/module_dialogs.h"
#include "gui/volume/surface_module.h"
#include "tools/crystal/crystal_commands.h"

namespace osprey {
namespace {

constexpr int kBuilderGap = 30;  // pixels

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
    // A new builder shows the Z-matrix that the record has now, below this window once it is placed.
    if (!record().CurrentZMatrix()) return;
    wxWeakRef<ToolWindow> builder = this->context().Open(Command::ZMatrixBuilder);
    CallAfter([this, builder] {
      if (!builder) return;
      const wxRect display = DisplayArea(this);
      const wxPoint below = GetPosition() + wxPoint{0, GetSize().y + kBuilderGap};
      builder->Move(std::max(display.x, std::min(below.x, display.GetRight() - builder->GetSize().x)),
                    std::max(display.y, std::min(below.y, display.GetBottom() - builder->GetSize().y)));
    });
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
