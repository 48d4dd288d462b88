#include "gui/property/property_export.h"

#include <optional>

#include "base/text.h"
#include "gui/app/picture_file.h"
#include "gui/plot/toolkit_surface.h"
#include "gui/widgets/prompts.h"
#include "plot/plot_files.h"

namespace osprey {
namespace {

struct ExportRow {
  const char* label;
  std::optional<PlotFileFormat> format{};  // JPEG without one
  bool filePerPlot = false;
  int scale = 1;
};

constexpr ExportRow kExports[] = {{"Export as..."},
                                  {"EPS", PlotFileFormat::PostScript},
                                  {"FIG", PlotFileFormat::Fig},
                                  {"XY", PlotFileFormat::Xy},
                                  {.label = "Single JPEGs", .filePerPlot = true},
                                  {"One JPEG"},
                                  {.label = "Single JPEGs/Pres.", .filePerPlot = true, .scale = 2},
                                  {.label = "One JPEG/Pres.", .scale = 2},
                                  {"Halvo-Mode", PlotFileFormat::LargePostScript}};

void AskAndExportJpeg(wxWindow* parent, std::span<const Plot> plots, int number, int scale) {
  const auto path = AskFileToSave(parent, {"Save JPEG-image", "*.jpg", Sprintf("prop_%d.jpg", number)});
  if (path) ExportJpeg(plots, *path, scale);
}

}  // namespace

std::vector<std::string> ExportChoices() {
  std::vector<std::string> labels;
  for (const ExportRow& row : kExports) labels.emplace_back(row.label);
  return labels;
}

void PrintProperty(wxWindow* parent, int choice, std::span<const Plot> plots, const PreferenceSet& preferences) {
  if (choice <= 0) return;
  const ExportRow& row = kExports[choice];
  if (row.format) {
    const auto path = AskFileToSave(parent, {"Print Property"});
    if (path) WriteFileSafely(*path, WritePlots(plots, *row.format, std::string{preferences.GetPrintFont().code}));
  } else if (row.filePerPlot) {
    for (const Plot& plot : plots) AskAndExportJpeg(parent, {&plot, 1}, plot.number, row.scale);
  } else {
    AskAndExportJpeg(parent, plots, 0, row.scale);
  }
}

void ExportJpeg(std::span<const Plot> plots, const Path& path, int scale) {
  WritePictureFile(DrawPlotImage(plots, scale), path, PictureFormat::Jpeg);
}

}  // namespace osprey
