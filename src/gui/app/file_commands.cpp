// File > Open, Load Script, Load GOM, Close and Save.
#include "base/text.h"
#include "gui/app/features.h"
#include "gui/app/frame_commands.h"
#include "readers/native/native_files.h"
#include "workspace/file_opener.h"

namespace osprey {
namespace {

// A command that asks for a file and hands it to that function.
std::function<void(AppContext&)> OnOpen(bool (FileOpener::*open)(const Path&)) {
  return [open](AppContext& app) {
    if (const auto path = AskFileToOpen(app.window(), {.title = "Open Molecule"})) (app.fileOpener().*open)(*path);
  };
}

void OnSave(AppContext& app) {
  OspreyMolecule& document = *app.workspace().Current();
  const SaveOptions options{
      .visibleOnly = HasHiddenAtoms(document) &&
                     !AskYesNo(app.window(), "Save all atoms?\n\"No\" saves only the visible ones.", "Save All?")};
  const SourceInfo& source = document.Current().source;
  Path suggestion = source.fileName.has_stem() && source.fileName != "." ? source.fileName : Path{source.title};
  const auto path =
      AskFileToSave(app.window(), {.title = "Save Molecule",
                                   .wildcard = "Osprey files (*.osp)|*.osp|Osprey XML files (*.xml)|*.xml",
                                   .suggestion = suggestion.replace_extension("osp")});
  if (!path) return;
  (path->extension() == ".xml" ? SaveXmlFile : SaveNativeFile)(document, *path, options);
  // The structure is now that file, and is called as it would be when opened from it.
  document.Current().source.title = ToUtf8(path->filename().string());
  app.workspace().Relabel(document, ToUtf8(path->string()));
}

}  // namespace

void RegisterFileCommands(Features& features) {
  Commands& commands = features.commands;
  commands.Add({Command::Open, OnOpen(&FileOpener::OpenStructureFile)});
  commands.Add({Command::OpenInteractive, OnOpen(&FileOpener::OpenStructureFile)});
  commands.Add({Command::LoadScript, OnOpen(&FileOpener::LoadScript)});
  commands.Add({Command::LoadGom, OnOpen(&FileOpener::LoadModule)});
  commands.Add({Command::Close, [](AppContext& app) { app.workspace().CloseStructure(*app.workspace().Current()); }});
  commands.Add({Command::Save, OnSave});
  commands.Add({Command::Quit, [](AppContext& app) { app.window()->Close(); }});
}

}  // namespace osprey
