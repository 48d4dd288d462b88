#include "fuzz/showing.h"

#include "base/error.h"
#include "plot/plot_files.h"
#include "scene/scene_builder.h"

namespace osprey {

bool Succeeds(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const Error& error) {
    if (*error.what() == '\0') throw std::logic_error{"An Error has no text."};
    return false;
  }
}

void ShowScene(const OspreyMolecule& document, const PreferenceSet& preferences) {
  BuildScene(document, preferences, {}, {640, 480});
}

void ShowPlots(const PropertyBook& book) { WritePlots(book.BuildSheet().plots, PlotFileFormat::PostScript); }

}  // namespace osprey
