// How a feature joins the application: a Register function in its own file, and one line in features.cpp.
//
// A menu item is enabled when the menu state (workspace/menu_state.h) allows it, a command or tool window is
// registered for it, and that one's own condition holds. After every command the views are repainted and the menus
// updated; a command that changes a structure also notifies Notice::Changed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "gui/app/app_context.h"
#include "gui/app/tool_windows.h"

namespace osprey {

struct GomEntry;

struct CommandSpec {
  Command command = Command::None;
  std::function<void(AppContext&)> run;      // under the guard
  std::function<bool(AppContext&)> when;     // optional; asked only where the menu state allows the command
  std::function<bool(AppContext&)> checked;  // optional; also asked while no structure is shown
};

// A command takes precedence over a tool window of the same id.
class Commands {
 public:
  void Add(CommandSpec spec) { specs_[spec.command] = std::move(spec); }
  const CommandSpec* Find(Command command) const;

 private:
  std::map<Command, CommandSpec> specs_;
};

struct Features {
  explicit Features(AppContext& application) : app{application}, windows{application} {}

  AppContext& app;
  Commands commands;
  ToolWindows windows;
  // Script lines that need a window, by their first word ("prop"). Each gets the rest of the line.
  std::map<std::string, std::function<std::string(AppContext&, std::string_view rest)>, std::less<>> scriptLines;
  // An entry of the Generic Output menu, and a script's "save export gom".
  std::function<void(AppContext&, const GomEntry&)> openGenericOutput;
  std::function<void(AppContext&, const GomEntry&)> saveGenericOutput;
  // Makes the 3D view that fills the main or the second window. It repaints on Refresh.
  std::function<wxWindow*(AppContext&, wxWindow* parent, ViewId view, bool plainVisual)> makeView;
};

void RegisterFeatures(Features& features);

}  // namespace osprey
