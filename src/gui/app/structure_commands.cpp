// Undo, the Molecule menu, merging, and the items of the Modules menu that choose or make a structure for a window.
#include "workspace/structure_commands.h"

#include <algorithm>

#include "base/error.h"
#include "base/scoped_value.h"
#include "base/text.h"
#include "gui/app/features.h"
#include "gui/app/frame_commands.h"
#include "gui/widgets/convert.h"
#include "workspace/menu_state.h"

namespace osprey {
namespace {

// A reader's notes run to a hundred characters a line and more, and GTK shows the horizontal scroll bar only under the
// pointer: a line longer than the window would seem cut. The window is as wide as the longest line, within
// kNarrowest and kWidest columns, and a longer line is broken at its blanks (a word wider than that still scrolls).
constexpr int kNarrowest = 44, kWidest = 90;

class InfoWindow : public ToolWindow {
 public:
  explicit InfoWindow(const ToolContext& context) : ToolWindow{context} {
    SetTitle(ToWx(record().source.title + " Info"));
    int columns = kNarrowest;
    for (std::string_view line : Split(WrapAtBlanks(MoleculeInfoText(record()), kWidest), '\n'))
      columns = std::clamp(CharacterCount(line), columns, kWidest);
    form.OutputArea([this] { return WrapAtBlanks(MoleculeInfoText(record()), kWidest); }, columns, 12).Named("Info");
  }
};

void OnUndo(AppContext& app) {
  app.workspace().Current()->UndoLastAction();
  app.workspace().Notify(Notice::Changed, app.workspace().Current());
}

void OnMergeIntoFirst(AppContext& app) {
  Workspace& workspace = app.workspace();
  if (workspace.Current() == workspace.Get(0)) return;
  AppendFirstRecord(*workspace.Get(0), *workspace.Current());
  // As after "Merge with", the first structure waits for its records to be placed and merged.
  workspace.Get(0)->coordSystemMoving = true;
  workspace.Notify(Notice::Changed, workspace.Get(0));
}

void OnMergeWith(AppContext& app) {
  Workspace& workspace = app.workspace();
  OspreyMolecule& target = *workspace.Current();
  std::vector<std::string> names{"Cancel"};
  std::vector<const OspreyMolecule*> sources{nullptr};
  for (int position = 0; position < workspace.Count(); ++position) {
    if (workspace.Get(position) == &target) continue;
    sources.push_back(workspace.Get(position));
    names.push_back(sources.back()->records.front().source.title);
  }
  int chosen = 0;
  FormDialog dialog{app.window(), "Merge with"};
  dialog.form.Choice("Please Select:", chosen, names).Width(24);
  if (!dialog.Run() || !sources.at(chosen)) return;
  AppendFirstRecord(target, *sources[chosen]);
  target.coordSystemMoving = true;
  workspace.Notify(Notice::Changed, &target);
}

Command ModuleWindowOf(const molData& record) {
  const std::optional<Kind> kind = MainKind(record);
  if (!kind) return Command::None;
  return kind == Kind::Molecule  ? Command::QcModule
         : kind == Kind::Crystal ? Command::CrystalEditor
                                 : Command::MdModule;
}

void OnModuleDialog(AppContext& app) {
  OspreyMolecule& document = *app.workspace().Current();
  for (int index = 0; index < std::ssize(document.records); ++index) {
    const ScopedValue handled{document.currentRecord, index};
    const Command window = ModuleWindowOf(document.Current());
    if (window == Command::CrystalEditor && !document.Current().cell) {
      ShowMessage("No crystallographic data available!");
    } else {
      app.toolWindows().Open(window, document);
    }
  }
}

bool HasModuleDialog(AppContext& app) {
  return app.toolWindows().FindSpec(ModuleWindowOf(*app.workspace().CurrentRecord())) != nullptr;
}

void OnNewStructure(AppContext& app, Command command, Kind kind, Command builder) {
  OspreyMolecule* shown = app.workspace().Current();
  const bool reuse =
      kind == Kind::Molecule && shown &&
      BuilderCanUse(shown->Current(), command, app.toolWindows().Find(Command::ZMatrixBuilder, shown) != nullptr) &&
      AskYesNo(app.window(), "Use existing actual molecule?");
  app.toolWindows().Open(*app.toolWindows().FindSpec(builder),
                         reuse ? *shown : AddEmptyStructure(app.workspace(), kind));
}

void AddBuilder(Commands& commands, Command command, Kind kind, Command builder) {
  commands.Add({.command = command,
                .run = [=](AppContext& app) { OnNewStructure(app, command, kind, builder); },
                .when = [=](AppContext& app) { return app.toolWindows().FindSpec(builder) != nullptr; }});
}

}  // namespace

void RegisterStructureCommands(Features& features) {
  Commands& commands = features.commands;
  commands.Add({Command::Undo, OnUndo});
  commands.Add({Command::MergeMolecules, OnMergeIntoFirst});
  commands.Add({Command::MergeWith, OnMergeWith});
  commands.Add(
      {Command::MergeCoordSys, [](AppContext& app) { MergeCoordSys(app.workspace(), *app.workspace().Current()); }});
  commands.Add({.command = Command::ModuleDialog, .run = OnModuleDialog, .when = HasModuleDialog});
  AddBuilder(commands, Command::NewZMatrix, Kind::Molecule, Command::ZMatrixBuilder);
  AddBuilder(commands, Command::NewModel, Kind::Molecule, Command::AtomBuilder);
  AddBuilder(commands, Command::NewMolecule, Kind::Molecule, Command::AtomBuilder);
  AddBuilder(commands, Command::NewCrystal, Kind::Crystal, Command::CrystalEditor);
  features.windows.Add({.command = Command::MoleculeInfo,
                        .make = Make<InfoWindow>,
                        .reopen = Reopen::Toggle,
                        .showLabel = "Show Molecule Info",
                        .hideLabel = "Hide Molecule Info"});
}

}  // namespace osprey
