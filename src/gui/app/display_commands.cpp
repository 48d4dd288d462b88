// The Display menu's switches and the second window, and the items that are placeholders.
#include "base/error.h"
#include "document/osprey_molecule.h"
#include "gui/app/features.h"
#include "gui/app/frame_commands.h"
#include "tools/trajectory/spectra.h"
#include "workspace/display_options.h"
#include "workspace/property_pages.h"

namespace osprey {
namespace {

void RegisterPlaceholders(Commands& commands) {
  commands.Add({Command::Phonon, [](AppContext&) { ShowMessage("Soon to come"); }});
  commands.Add({Command::TakeUnitCell, [](AppContext&) { ShowMessage("Will take! Sooner or later..."); }});
  // Their windows are not built, so they stay disabled even where the record has the data they would show.
  for (const Command idle : {Command::UvVis, Command::Nmr, Command::NeutronDiffraction, Command::ZMatrix}) {
    commands.Add({.command = idle, .run = [](AppContext&) {}, .when = [](AppContext&) { return false; }});
  }
}

// Chemistry > Spektra > IR: the infrared stick spectrum of the modes, as the MD module's IR draws it, on a page of
// the structure's plots. The menu offers it where the modes carry infrared intensities.
void OnInfrared(AppContext& app) {
  OspreyMolecule& document = *app.workspace().Current();
  PlotCurves(app.workspace(), document, StickSpectrum(document.Current(), StickKind::Infrared));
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
  commands.Add({Command::Infrared, OnInfrared});
}

}  // namespace osprey
