#include "gui/view/view_commands.h"

#include "base/text.h"
#include "gui/app/features.h"
#include "gui/view/gl_canvas.h"
#include "gui/view/label_dialogs.h"
#include "gui/view/measure_window.h"
#include "gui/widgets/progress_window.h"
#include "loader/load_file.h"
#include "tools/view_tools/view_control.h"
#include "workspace/picks.h"

namespace osprey {
namespace {

bool ShowsStructure(AppContext& app) { return app.workspace().Current() != nullptr; }
bool HasSeveralStructures(AppContext& app) { return ShowsStructure(app) && app.workspace().Count() > 1; }

// A command that changes the current document.
CommandSpec Changing(Command command, std::function<void(Workspace&, OspreyMolecule&)> change) {
  const auto run = [change = std::move(change)](AppContext& app) {
    Workspace& workspace = app.workspace();
    change(workspace, *workspace.Current());
    workspace.Notify(Notice::Changed, workspace.Current());
  };
  return {command, run, ShowsStructure};
}

void SetPickMode(Workspace& workspace, OspreyMolecule& document, PickMode mode) {
  BeginPickMode(document, mode);
  workspace.modes.pickMode = mode;
}

void RegisterPickCommands(Commands& commands) {
  for (const PickModeInfo& info : PickModeTable()) {
    CommandSpec spec = Changing(info.command, [info](Workspace& workspace, OspreyMolecule& document) {
      SetPickMode(workspace, document, info.mode);
    });
    spec.checked = [info](AppContext& app) { return app.workspace().modes.pickMode == info.mode; };
    commands.Add(std::move(spec));
  }
  for (const Command command : GoodiesCommands()) {
    commands.Add(
        Changing(command, [command](Workspace&, OspreyMolecule& document) { OnGoodies(document.Current(), command); }));
  }
  commands.Add(Changing(Command::StopAction, [](Workspace& workspace, OspreyMolecule& document) {
    workspace.modes.pickMode = PickMode::None;
    document.overlayBonds.clear();
  }));
  commands.Add(Changing(Command::ClearSelection, [](Workspace& workspace, OspreyMolecule& document) {
    SetPickMode(workspace, document, PickMode::None);
    document.pickedFaces.clear();
  }));
  commands.Add(Changing(Command::DefineUnitCell, [](Workspace& workspace, OspreyMolecule& document) {
    SetPickMode(workspace, document, PickMode::DefineCell);
    ShowMessage("Define your own Coordinatesytem!\nNow select the atom to be the new origin\n");
  }));
  commands.Add(Changing(Command::ClearUnitCell, [](Workspace& workspace, OspreyMolecule& document) {
    if (workspace.modes.pickMode != PickMode::DefineCell && workspace.modes.pickMode != PickMode::None) {
      SetPickMode(workspace, document, PickMode::None);
    }
    document.coordSystem = Matrix3::Identity();
  }));
  commands.Add({Command::HandleAtomKey, [](AppContext& app) { OnAtomKey(app.window(), *app.workspace().Current()); },
                ShowsStructure});
}

// A check item that flips a switch.
CommandSpec Switch(Command command, const std::function<bool&(Workspace&)>& value) {
  return {command, [value](AppContext& app) { value(app.workspace()) ^= true; }, ShowsStructure,
          [value](AppContext& app) { return ShowsStructure(app) && value(app.workspace()); }};
}

// A check item that gives a switch of the current record that state, or flips it. With "Apply To All" the other
// records follow.
CommandSpec RecordSwitch(Command command, const std::function<bool&(molData&)>& value, std::optional<bool> state) {
  const auto run = [=](AppContext& app) {
    OspreyMolecule& document = *app.workspace().Current();
    const bool wanted = state.value_or(!value(document.Current()));
    for (molData& record : document.records) {
      if (document.applyToAll || &record == &document.Current()) value(record) = wanted;
    }
  };
  return {command, run, ShowsStructure, [=](AppContext& app) {
            return ShowsStructure(app) && value(*app.workspace().CurrentRecord()) == state.value_or(true);
          }};
}

void ToggleApplyToAll(AppContext& app) {
  OspreyMolecule& document = *app.workspace().Current();
  document.applyToAll = !document.applyToAll;
  if (!document.applyToAll) return;
  for (molData& record : document.records) {
    record.display.solidFaces = document.Current().display.solidFaces;
    record.display.fineSpheres = document.Current().display.fineSpheres;
    record.view.perspective = document.Current().view.perspective;
  }
}

void RegisterSwitches(Commands& commands) {
  const auto solid = [](molData& record) -> bool& { return record.display.solidFaces; };
  const auto perspective = [](molData& record) -> bool& { return record.view.perspective; };
  commands.Add(RecordSwitch(Command::Solid, solid, true));
  commands.Add(RecordSwitch(Command::Wireframe, solid, false));
  commands.Add(RecordSwitch(Command::Perspective, perspective, true));
  commands.Add(RecordSwitch(Command::Orthographic, perspective, false));
  commands.Add(
      RecordSwitch(Command::HighResolution, [](molData& record) -> bool& { return record.display.fineSpheres; }, {}));

  commands.Add(Switch(Command::SpinMomentum, [](Workspace& w) -> bool& { return w.modes.spinMomentum; }));
  commands.Add(Switch(Command::SaveSpinPictures, [](Workspace& w) -> bool& { return w.modes.saveSpinPictures; }));
  commands.Add(Switch(Command::SelectionMode, [](Workspace& w) -> bool& { return w.Current()->selectionMode; }));
  commands.Add(Switch(Command::Stereo, [](Workspace& w) -> bool& { return w.scene.stereo; }));
  commands.Add({Command::ApplyToAll, ToggleApplyToAll, ShowsStructure,
                [](AppContext& app) { return ShowsStructure(app) && app.workspace().Current()->applyToAll; }});

  for (int n = 0; n < static_cast<int>(StereoMode::CyanRed); ++n) {
    const auto mode = static_cast<StereoMode>(n + 1);
    const auto choose = [mode](AppContext& app) {
      app.workspace().scene.stereo = true;
      app.workspace().scene.stereoMode = mode;
    };
    commands.Add({static_cast<Command>(static_cast<int>(Command::StereoRedGreen) + n), choose, ShowsStructure,
                  [mode](AppContext& app) { return app.workspace().scene.stereoMode == mode; }});
  }
}

void ShowNeighbour(Workspace& workspace, int step) {
  workspace.SelectStructure((workspace.IndexOf(workspace.Current()).value() + step + workspace.Count()) %
                            workspace.Count());
}

// Of a file with several structures, the one with the same title is taken.
void Reread(AppContext& app) {
  Workspace& workspace = app.workspace();
  const molData old = {.source = workspace.CurrentRecord()->source,
                       .display = workspace.CurrentRecord()->display,
                       .view = workspace.CurrentRecord()->view};
  Documents read;
  {
    ProgressWindow window{app.window(), "Reading " + old.source.fileName.filename().string()};
    read = LoadFile(old.source.fileName, workspace.preferences(), window.progress());
  }
  const auto same =
      std::ranges::find(read, old.source.title, [](const auto& document) { return document->Current().source.title; });
  molData& record =
      workspace.Replace(*workspace.Current(), std::move(same == read.end() ? read.front() : *same)).Current();
  const Extent extent = record.view.extent;
  record.display = old.display;
  record.view = old.view;
  record.view.extent = extent;
}

// As a script, which File > Load Script or "-s" applies to any structure.
void SaveViewSettings(AppContext& app) {
  const std::optional<Path> file = AskFileToSave(app.window(), {"Save Zoomsettings"});
  if (!file) return;
  WriteFileSafely(*file, ViewSettingsText(*app.workspace().CurrentRecord()));
}

void RegisterFileCommands(Commands& commands) {
  commands.Add(
      {Command::PreviousFile, [](AppContext& app) { ShowNeighbour(app.workspace(), -1); }, HasSeveralStructures});
  commands.Add({Command::NextFile, [](AppContext& app) { ShowNeighbour(app.workspace(), 1); }, HasSeveralStructures});
  commands.Add({Command::SaveViewSettings, SaveViewSettings, ShowsStructure});
  commands.Add({Command::RereadFile, Reread, [](AppContext& app) {
                  return ShowsStructure(app) && !app.workspace().CurrentRecord()->source.fileName.empty();
                }});
}

}  // namespace

void RegisterView(Features& features) {
  features.makeView = [](AppContext& app, wxWindow* parent, ViewId view, bool plainVisual) -> wxWindow* {
    return new osGLCanvas{app, parent, view, plainVisual};
  };
  features.windows.Add({.command = Command::MeasureWindow,
                        .title = "Measures: ",
                        .make = Make<MeassureWin>,
                        .reopen = Reopen::Toggle,
                        .showLabel = "Show Meassure Win\tCtrl-I",
                        .hideLabel = "Hide Meassure Win\tCtrl-I"});
  RegisterPickCommands(features.commands);
  RegisterSwitches(features.commands);
  RegisterFileCommands(features.commands);
}

}  // namespace osprey
