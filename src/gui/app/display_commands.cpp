// The Display menu's switches and the second window, and the items that are placeholders.
#include "base/error.h"
#include "gui/app/features.h"
#include "gui/app/frame_commands.h"
#include "workspace/display_options.h"

namespace osprey {
namespace {

void RegisterPlaceholders(Commands& commands) {
  commands.Add({Command::Phonon, [](AppContext&) { ShowMessage("Soon to come"); }});
  commands.Add({Command::TakeUnitCell, [](AppContext&) { ShowMessage("Will take! Sooner or later..."); }});
  // Their windows are not built, so they stay disabled even where the record has the data they would show.
  for (const Command idle :
       {Command::Infrared, Command::UvVis, Command::Nmr, Command::NeutronDiffraction, Command::ZMatrix}) {
    commands.Add({.command = idle, .run = [](AppContext&) {}, .when = [](AppContext&) { return false; }});
  }
}

}  // namespace

void RegisterDisplayCommands(Features& features) {
  Commands& commands = features.commands;
  for (const Command command : DisplayOptionCommands()) {
    commands.Add({.command = command,
                  .run = [command](AppContext& app) { DisplayOptionHandler(app.workspace(), command); },
                  .checked = [command](AppContext& app) { return IsDisplayOptionOn(app.workspace(), command); }});
  }
  commands.Add({Command::OpenSecondWindow, [](AppContext& app) { app.workspace().OpenSecondView(); }});
  commands.Add({Command::CloseSecondWindow, [](AppContext& app) { app.workspace().CloseSecondView(); }});
  RegisterPlaceholders(commands);
}

}  // namespace osprey
