#include "gui/export/export_feature.h"

#include "base/error.h"
#include "base/text.h"
#include "export/gom_entry.h"
#include "export/writers/cinema4d.h"
#include "gui/app/features.h"
#include "gui/export/export_window.h"
#include "gui/export/gom_editor.h"
#include "gui/export/job_windows.h"
#include "gui/export/povray_window.h"

namespace osprey {
namespace {

// Each export command replaces the structure's export window, whatever its format.
ToolWindowSpec ExportSpec(Command command, std::string title, std::function<ToolWindow*(const ToolContext&)> make) {
  return {.command = command,
          .title = std::move(title),
          .make = std::move(make),
          .reopen = Reopen::Rebuild,
          .slot = Command::ExportMenu};
}

ToolWindowSpec SpecOf(const ExportFormat& format) {
  return ExportSpec(format.command, std::string{format.title}, [&format](const ToolContext& context) {
    const ExportSource source = SourceOf(context);
    return new ospreyExport{context, format.makePanel(source), format.DefaultName(source), format.firstText};
  });
}

void OpenGenericOutput(AppContext& app, const GomEntry& module) {
  OspreyMolecule* document = app.workspace().Current();
  if (!document) return;
  const ExportPanel panel{[module](const ExportSource& source) { return WriteGomFile(source.record(), module); }};
  const auto make = [&](const ToolContext& context) {
    return new ospreyExport{context, panel, "", FirstText::OnOpening};
  };
  app.toolWindows().Open(ExportSpec(Command::GenericOutputMenu, "GOM: " + module.title, make), *document);
}

void SaveGenericOutput(AppContext& app, const GomEntry& module) {
  if (const molData* record = app.workspace().CurrentRecord())
    SaveExportFile(app.window(), "", WriteGomFile(*record, module));
}

// No movie is recorded: the answers are not used.
void AskMovieSettings(AppContext& app) {
  const molData& record = *app.workspace().CurrentRecord();
  const int steps = std::max(record.NumberOfSteps(), 1);
  int start = 1, stop = steps, quality = 2, subject = 0;
  std::vector<std::string> subjects;
  if (record.HasSteps()) subjects.emplace_back("Trajectory");
  if (record.HasVibrations()) subjects.emplace_back("Vibration");

  FormDialog dialog{app.window(), "MPEG Options"};
  dialog.form.Slider("Start Step:", start, 1, steps);
  dialog.form.Slider("Stop Step:", stop, 1, steps);
  dialog.form.Label("Frames per Second:");
  dialog.form.Choice("What?", subject, subjects);
  dialog.form.Radio("Quality:", quality, {"Minimum", "Low", "Normal", "High", "Maximum"});
  if (dialog.Run()) AskFileToSave(app.window(), {"Save MPEG Movie", ".mov", "wxosprey.mpg"});
}

}  // namespace

void RegisterExport(Features& features) {
  for (const ExportFormat& format : ExportFormats()) features.windows.Add(SpecOf(format));
  features.windows.Add(ExportSpec(Command::ExportPovRay, "", Make<PovWindow>));
  features.windows.Add({.command = Command::ConfigureGenericOutput,
                        .title = "GenericOutput Module",
                        .make = Make<gomExport>,
                        .reopen = Reopen::Rebuild});
  RegisterVaspWindows(features.windows);
  RegisterInputWindows(features.windows);
  features.openGenericOutput = OpenGenericOutput;
  features.saveGenericOutput = SaveGenericOutput;

  features.commands.Add({Command::ExportCinema4d, [](AppContext&) {
                           WriteCinema4dFile(".");
                           ShowMessage("Written: " + ToUtf8((std::filesystem::current_path() / "kern.c4d").string()));
                         }});
  features.commands.Add({Command::ExportMult, [](AppContext&) { ShowMessage("Soon to come"); }});
  features.commands.Add({Command::PovRayMovie, [](AppContext&) {}});
  features.commands.Add(
      {Command::MovieSettings, AskMovieSettings, [](AppContext& app) { return app.workspace().Current() != nullptr; }});
}

}  // namespace osprey
