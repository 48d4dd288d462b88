#include "gui/app/tool_window.h"

#include <utility>

#include "base/guard.h"
#include "document/osprey_molecule.h"
#include "gui/app/tool_windows.h"
#include "preferences/preference_store.h"
#include "workspace/property_pages.h"

namespace osprey {

ToolContext::ToolContext(AppContext& app, OspreyMolecule& document, std::string title)
    : app_{&app}, document_{app.workspace().KeepAlive(document)}, title_{std::move(title)} {}

molData& ToolContext::record() const { return document_->Current(); }

const Path& ToolContext::preferenceFolder() const { return app_->preferenceStore().folder(); }

std::vector<const OspreyMolecule*> ToolContext::OtherDocuments() const {
  std::vector<const OspreyMolecule*> others;
  for (int position = 0; position < app_->workspace().Count(); ++position) {
    if (const OspreyMolecule* open = app_->workspace().Get(position); open != document_.get()) others.push_back(open);
  }
  return others;
}

std::vector<OspreyMolecule*> ToolContext::OpenDocuments() const {
  std::vector<OspreyMolecule*> open;
  for (int position = 0; position < app_->workspace().Count(); ++position) open.push_back(app_->workspace().Get(position));
  return open;
}

void ToolContext::ShowDocument(const OspreyMolecule& document) const {
  if (const std::optional<int> position = app_->workspace().IndexOf(&document)) {
    app_->workspace().SelectStructure(*position);
  }
}

ToolWindow* ToolContext::Open(Command window) const { return app_->toolWindows().Open(window, *document_); }

bool ToolContext::CanOpen(Command window) const { return app_->toolWindows().CanOpen(window, *document_); }

bool ToolContext::HasPlots() const { return HasPropertyPages(app_->workspace(), *document_); }

void ToolContext::PlotCurves(PropertyItem item) const {
  osprey::PlotCurves(app_->workspace(), *document_, std::move(item));
}

bool ToolContext::IsOpen(Command window) const {
  const ToolWindow* found = app_->toolWindows().Find(window, document_.get());
  return found && found->IsShown();
}

OspreyMolecule& ToolContext::AddDocument(std::unique_ptr<OspreyMolecule> document, std::string label,
                                         Workspace::Show show) const {
  return app_->workspace().Add(std::move(document), std::move(label), show);
}

ToolWindow::ToolWindow(const ToolContext& context) : FormWindow{context.parent(), context.title()}, context_{context} {}

void ToolWindow::OnNotice(Notice /*notice*/) { form.Load(); }

bool ToolWindow::Show(bool show) {
  if (!FormWindow::Show(show)) return false;
  if (!show) Guarded([this] { OnHide(); });
  context_.Redraw();
  return true;
}

}  // namespace osprey
