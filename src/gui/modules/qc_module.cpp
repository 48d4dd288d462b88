// The module dialog of a molecule: gives it a Z-matrix and opens the Z-matrix builder on it. Only for a record read
// from Gaussian files does the dialog itself show, with the reader's controls: the grids, the spectra and the cell.
#include "base/error.h"
#include "geometry/z_matrix.h"
#include "gui/modules/module_dialogs.h"
#include "gui/volume/surface_module.h"
#include "tools/building/present_atoms_z_matrix.h"
#include "tools/crystal/crystal_commands.h"

namespace osprey {
namespace {

constexpr int kBuilderGap = 30;            // pixels
constexpr int kMostConverted = 99;  // atoms of a record whose empty Z-matrix is written from its positions

// A record that names no Z-matrix gets one of its present atoms; an empty one is written from the positions, unless
// the record is large.
void GiveZMatrix(molData& record) {
  if (record.currentZMatrix < 0 || record.currentZMatrix >= std::ssize(record.zMatrices)) {
    BuildShownAtomsZMatrix(record);
  }
  if (!record.CurrentZMatrix() && record.atoms.size() <= kMostConverted) ConvertToZMatrix(record);
}

class QCModule : public ToolWindow {
 public:
  explicit QCModule(const ToolContext& context)
      : ToolWindow{context}, hasPanel_{record().source.formatCode == Format::Gaussian} {
    const bool had = record().CurrentZMatrix() != nullptr;
    GiveZMatrix(record());
    // The other windows of the structure learn of the new Z-matrix, the Mechanics window's scan among them.
    if (!had && record().CurrentZMatrix()) CallAfter([this] { this->context().Changed(); });
    if (hasPanel_) AddGaussianControls();
    if (!record().CurrentZMatrix()) return;
    // A new builder shows the Z-matrix that the record has now, below this window once it is placed.
    wxWeakRef<ToolWindow> builder = this->context().Open(Command::ZMatrixBuilder);
    if (!hasPanel_) return;
    CallAfter([this, builder] {
      if (!builder) return;
      const wxRect display = DisplayArea(this);
      const wxPoint below = GetPosition() + wxPoint{0, GetSize().y + kBuilderGap};
      builder->Move(std::max(display.x, std::min(below.x, display.GetRight() - builder->GetSize().x)),
                    std::max(display.y, std::min(below.y, display.GetBottom() - builder->GetSize().y)));
    });
  }

  // Without the reader's controls there is nothing to show: the builder that it opened is the dialog.
  bool Show(bool show = true) override { return ToolWindow::Show(show && hasPanel_); }
  void Raise() override {  // which in GTK shows a hidden window
    if (hasPanel_) ToolWindow::Raise();
  }

 private:
  void AddGaussianControls() {
    form.Row()
        .Button("Density", [this] { ShowSurfacePage(this->context()); })
        .EnabledIf([this] { return !record().surfacePages.empty(); });
    // The spectrum window is not built yet; the button says that the record has a spectrum.
    if (!record().excitedStates.empty()) form.Row().Button("Spectra", {}).Disabled();
    if (record().cell) form.Row().Button("Cell-Things", [this] { EditAsCrystal(); });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  void EditAsCrystal() {
    TakeShownAtomsAsSites(record());
    if (record().CurrentStep().baseAtoms.empty()) throw Error{"No definitions yet.\nFirst open the Density Dialog!"};
    if (ToolWindow* editor = context().Open(Command::CrystalEditor)) editor->SetTitle("Cube-Crystal");
  }

  bool hasPanel_;
};

}  // namespace

void RegisterQcModule(ToolWindows& windows) {
  windows.Add({.command = Command::QcModule, .title = "QC: ", .make = Make<QCModule>, .reopen = Reopen::Rebuild});
}

}  // namespace osprey
