// A modeless window that belongs to one document and is destroyed with it.
//
//   class SymmetryModule : public ToolWindow {
//    public:
//     explicit SymmetryModule(const ToolContext& context) : ToolWindow{context} {
//       form.Button("Search", [this] { Search(record()); context().Changed(); });
//     }
//   };
//
// The document's records can move or be replaced (undo, merging), so bind controls to the window's own values or
// through record(), never to a member of a record.
#pragma once

#include <memory>
#include <string>

#include "gui/app/app_context.h"
#include "gui/widgets/form_window.h"

namespace osprey {

class ToolWindow;

class ToolContext {
 public:
  ToolContext(AppContext& app, OspreyMolecule& document, std::string title);

  OspreyMolecule& document() const { return *document_; }
  molData& record() const;  // the document's current one
  // The record that the view shows now, of whichever document; null when it shows none.
  molData* ShownRecord() const { return app_->workspace().CurrentRecord(); }
  Workspace& workspace() const { return app_->workspace(); }
  std::vector<const OspreyMolecule*> OtherDocuments() const;
  // Every open structure, in the order of the Molecule menu.
  std::vector<OspreyMolecule*> OpenDocuments() const;
  // Shows it in the current view.
  void ShowDocument(const OspreyMolecule& document) const;
  PreferenceSet& preferences() const { return app_->workspace().preferences(); }
  SceneOptions& scene() const { return app_->workspace().scene; }
  WorkspaceModes& modes() const { return app_->workspace().modes; }
  const std::string& title() const { return title_; }
  wxWindow* parent() const { return app_->window(); }
  // Where the preference files are, such as the relation file of the space groups.
  const Path& preferenceFolder() const;

  // Each repaints the views and updates the menus; the last two also reload the document's shown tool windows.
  void Redraw() const { Notify(Notice::Redraw); }
  void Changed() const { Notify(Notice::Changed); }
  void StepChanged() const { Notify(Notice::StepChanged); }
  // Moves the items of record().properties into the property window, if there are any, and shows the structure's plots.
  void PropertyAdded() const { Notify(Notice::PropertyAdded); }
  bool HasPlots() const;
  // Adds a page on which every data set is already drawn, and shows it.
  void PlotCurves(PropertyItem item) const;

  // Another tool window of this document. Null when it is not registered or its condition fails.
  ToolWindow* Open(Command window) const;
  bool CanOpen(Command window) const;
  bool IsOpen(Command window) const;
  void Send(Command command) const { app_->Send(command); }

  bool OpenFile(const Path& path) const { return app_->OpenFile(path); }
  bool OpenPropertyFile(const Path& path) const { return app_->OpenPropertyFile(path); }
  OspreyMolecule& AddDocument(std::unique_ptr<OspreyMolecule> document, std::string label,
                              Workspace::Show show = Workspace::Show::Yes) const;
  // The window and its document stay valid until the running handler has returned.
  void CloseDocument() const { app_->workspace().CloseStructure(*document_); }
  // For a window of the whole program, whose structure has closed: it lets the closed one go, and takes the next.
  void Release() { document_.reset(); }
  void Rebind(OspreyMolecule& document) { document_ = app_->workspace().KeepAlive(document); }

  ViewSize CurrentViewSize() const { return app_->CurrentViewSize(); }
  void SavePicture(const Path& path, PictureFormat format) const { app_->SavePicture(*document_, path, format); }

 private:
  void Notify(Notice notice) const { app_->workspace().Notify(notice, document_.get()); }

  AppContext* app_;
  std::shared_ptr<OspreyMolecule> document_;
  std::string title_;
};

class ToolWindow : public FormWindow {
 public:
  explicit ToolWindow(const ToolContext& context);

  // Called before the window is shown: by its command, also the first time, and when its structure returns.
  virtual void OnOpen() {}
  // Called when it is hidden, by whatever means, and before it is destroyed with its document: stop timers here.
  virtual void OnHide() {}
  // Changed, StepChanged or PropertyAdded of its document, while the window is shown. Loads the form by default.
  virtual void OnNotice(Notice notice);

  bool Show(bool show = true) override;
  void Release() { context_.Release(); }
  void Rebind(OspreyMolecule& document) { context_.Rebind(document); }

 protected:
  const ToolContext& context() const { return context_; }
  OspreyMolecule& document() const { return context_.document(); }
  molData& record() const { return context_.record(); }

 private:
  ToolContext context_;
};

}  // namespace osprey
