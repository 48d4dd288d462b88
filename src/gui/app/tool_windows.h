// The table of tool windows, and the windows that each document has. A row with the id of a menu item makes that
// item open the window on the current structure:
//
//   windows.Add({.command = Command::Symmetry, .title = "Symmetry: ", .when = HasAtoms, .make = Make<SymmetryModule>});
//
// A document's windows are hidden when the view leaves it, return with it, and are destroyed when it closes; a window
// that is one for the whole program moves on to the next document shown.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/app/tool_window.h"

namespace osprey {

enum class Reopen {
  Keep,     // the command shows the existing window
  Rebuild,  // the command replaces it by a new one
  Toggle,   // the command hides a shown window, and shows a hidden one
};

struct ToolWindowSpec {
  Command command = Command::None;
  std::string title;                         // one that ends in ": ", or is empty, is followed by the record's name
  std::function<bool(const molData&)> when;  // always when empty
  std::function<ToolWindow*(const ToolContext&)> make;
  Reopen reopen = Reopen::Keep;
  Command slot = Command::None;  // rows with one slot replace each other's window; the row's command when None
  bool staysOnSwitch = false;    // remains shown while another structure is
  bool onePerProgram = false;    // the command on any structure shows the one window, built on the first
  std::string showLabel;         // of the menu item while the window is hidden, and while it is shown
  std::string hideLabel;
};

template <class Window>
ToolWindow* Make(const ToolContext& context) {
  return new Window{context};
}

inline bool HasAtoms(const molData& record) { return !record.atoms.empty(); }
inline bool HasCell(const molData& record) { return record.cell.has_value(); }

class ToolWindows {
 public:
  explicit ToolWindows(AppContext& app);

  void Add(ToolWindowSpec spec);
  const ToolWindowSpec* FindSpec(Command command) const;
  std::vector<Command> Registered() const;
  bool CanOpen(Command command, const OspreyMolecule& document) const;

  // Makes the window where needed and shows it, except in a batch run. Null when CanOpen is false.
  ToolWindow* Open(Command command, OspreyMolecule& document);
  // The same for a row that is not in the table.
  ToolWindow* Open(const ToolWindowSpec& spec, OspreyMolecule& document);
  // What the menu item does: Open, or hide a shown window that toggles.
  void Run(Command command, OspreyMolecule& document);

  // The document's window in that slot, shown or not. Without a document, the newest of any.
  ToolWindow* Find(Command slot, const OspreyMolecule* document = nullptr) const;
  void DestroyAll();

 private:
  struct Slot {
    Command slot;
    Command command;
    const OspreyMolecule* document;
    wxWeakRef<ToolWindow> window;
    bool staysOnSwitch = false;
    bool hiddenBySwitch = false;
    bool onePerProgram = false;
    bool orphaned = false;  // its document has closed; it moves to the next one shown
  };

  void OnNotice(Notice notice, OspreyMolecule* document);
  // Gives the orphaned windows of the whole program the document now shown.
  void Adopt(OspreyMolecule* document);
  void ForEach(const OspreyMolecule* document, const std::function<bool(Slot&)>& choose,
               const std::function<void(ToolWindow&)>& action);
  void Present(ToolWindow& window);
  void Destroy(const std::function<bool(const Slot&)>& doomed);

  AppContext& app_;
  std::map<Command, ToolWindowSpec> specs_;
  std::vector<Slot> slots_;
  Workspace::Subscription subscription_;
};

}  // namespace osprey
