// The main window. It owns the settings, the workspace, the menus and the two views, and wires them to the features.
#pragma once

#include <wx/frame.h>

#include <array>
#include <optional>

#include "gui/app/features.h"
#include "gui/app/menus.h"
#include "preferences/preference_store.h"
#include "workspace/file_opener.h"

namespace osprey {

struct FrameOptions {
  Path preferenceFolder;
  bool batch = false;  // no views are made, and no window is shown
  bool plainVisual = false;
};

class ospreyFrame final : public wxFrame, public AppContext, private WorkspaceHost {
 public:
  explicit ospreyFrame(const FrameOptions& options);
  ~ospreyFrame() override;

  Workspace& workspace() override { return workspace_; }
  PreferenceStore& preferenceStore() override { return store_; }
  FileOpener& fileOpener() override { return opener_; }
  ToolWindows& toolWindows() override { return features_.windows; }
  wxWindow* window() override { return this; }
  bool IsBatchRun() const override { return batch_; }

  void Send(Command command) override;
  bool IsAvailable(Command command) override;
  bool OpenFile(const Path& path) override { return opener_.OpenStructureFile(path); }
  bool OpenPropertyFile(const Path& path) override { return opener_.OpenPropertyFile(path); }
  ViewSize CurrentViewSize() const override;
  void SavePicture(OspreyMolecule& document, const Path& path, PictureFormat format) override;
  void PopUpViewMenu(wxWindow& view) override;

  // Null in a batch run.
  wxWindow* View(ViewId view) const { return views_[static_cast<int>(view)]; }

  // Takes away the Molecule menu's item at this position, counted from the menu's first item: the structure at place n
  // of the open list stands after the fixed items. A position that holds no structure's entry is an error.
  void RemoveStructureMenuEntry(int position);

 private:
  void RunWithProgress(const std::string& title, const std::function<void(const Progress&)>& work) override;
  void ShowRecentLines(const std::string& title, const std::string& reason,
                       const std::vector<std::string>& lines) override;
  void Print(std::string_view text) override;
  void SaveGenericOutput(const GomEntry& module) override;
  std::optional<std::string> RunWindowLine(std::string_view word, std::string_view rest) override;
  void Quit() override;

  void BuildMenuBar();
  void BuildViews(bool plainVisual);
  MenuItemState StateOf(Command command, MenuItem::Kind kind);
  void UpdateMenus();
  void UpdateWindows();
  wxFrame* MakeSecondWindow();
  void OnNotice(Notice notice, OspreyMolecule* document);
  void OnMenu(int id);
  void OnMoleculeMenu(int position);
  void OnQuit();

  bool batch_;
  PreferenceStore store_;
  Workspace workspace_{store_.GetSet()};
  FileOpener opener_{workspace_, *this};
  Features features_{*this};
  Workspace::Subscription subscription_;

  MenuItems menuItems_;
  MenuEntries structureEntries_;
  struct Closing {
    int position;  // in the open list
    int count;     // of structures open before
  };
  std::optional<Closing> closing_;  // a structure going, whose entry goes with it once it has left the list
  MenuEntries moduleEntries_;
  wxFrame* secondWindow_ = nullptr;
  std::array<wxWindow*, 2> views_{};
};

}  // namespace osprey
