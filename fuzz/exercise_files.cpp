#include <optional>
#include <ranges>

#include "base/text.h"
#include "base/typed_numbers.h"
#include "fuzz/bundle.h"
#include "fuzz/exercise.h"
#include "fuzz/showing.h"
#include "geometry/steps.h"
#include "loader/load_file.h"
#include "loader/load_grid.h"
#include "loader/load_property.h"
#include "tools/animation/mode_frames.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

// Further grids and curves of one structure would only repeat the work. Every structure of a file is shown, so that a
// cost that grows with the structures before it shows here.
constexpr int kMostOfEach = 4;

// The range in this file is the user's wish, and up to millions of atoms are granted.
bool AsksForManyCells(const BundledFile& file) {
  const auto isLarge = [](std::string_view word) { return std::abs(ReadTypedNumber(word).value_or(0)) > 3; };
  return file.name.ends_with(".vuzuzi") && std::ranges::any_of(SplitWords(file.contents), isLarge);
}

void LoadGrid(molData& record, SurfacePage& page) {
  SetDataSets(page, LoadVolumetricData(page.source, record));
  TakeStructureOfGrid(page.source, record);
  page.settings.showIsosurface = true;
  page.settings.slices[0] = {.active = true, .contourPlot = true};
  RefreshPage(page, FrameOf(record, page));
}

void PlotProperty(const PropertyItem& item, const PreferenceSet& preferences) {
  PropertyBook book;
  book.AddProperty(item, preferences).ShowSlot(0);
  ShowPlots(book);
}

bool Show(OspreyMolecule& document, const PreferenceSet& preferences) {
  molData& record = document.Current();
  bool whole = true;
  for (SurfacePage& page : record.surfacePages | std::views::take(kMostOfEach))
    whole &= Succeeds([&] { LoadGrid(record, page); });
  for (const PropertyItem& item : record.properties | std::views::take(kMostOfEach))
    whole &= Succeeds([&] { PlotProperty(item, preferences); });
  if (SelectedMode(record)) ComputeMode(record);
  ShowScene(document, preferences);
  if (record.HasSteps()) {
    ShowStep(record, record.Frame() == 0 ? record.stepCount : 1);
    ShowScene(document, preferences);
  }
  return whole;
}

}  // namespace

Documents OpenAsBatch(const Path& path, std::string_view options, const PreferenceSet& preferences) {
  Documents documents;
  std::optional<OfAnotherKind> anotherKind;  // a file that its name alone made a property file: its content decides
  if (!options.empty() || IsPropertyFileName(path)) {
    const auto number = [](std::string_view word) { return ReadTypedInteger(Before(word, " ")).value_or(0); };
    const auto type = options.empty() ? PropertyTypeOfFile(path) : static_cast<PropertyType>(number(options));
    try {
      documents.push_back(LoadPropertyFile(path, type, preferences, {.variant = number(After(options, " ")) & 3}));
      return documents;
    } catch (const OfAnotherKind& refusal) {
      if (!options.empty()) throw;
      anotherKind = refusal;
    }
  }
  try {
    return anotherKind ? LoadFileOfAnotherKind(path, *anotherKind, preferences) : LoadFile(path, preferences);
  } catch (const LoadFailure& failure) {
    if (failure.unforeseen) std::rethrow_exception(failure.unforeseen);
    throw;
  }
}

bool ExerciseFiles(std::string_view bundle) {
  static const PreferenceSet preferences;
  const std::vector<BundledFile> files = SplitBundle(bundle);
  if (files.empty()) return false;
  const MessageHandler silence{[](const std::string&) {}};
  const TemporaryFolder folder;
  bool whole = true;
  const bool opened = Succeeds([&] {
    // In a folder of their own, since some readers look at their folder's neighbours.
    for (const BundledFile& file : files) {
      if (!AsksForManyCells(file)) folder.Write(Path{"run"} / file.name, file.contents);
    }
    const Documents documents = OpenAsBatch(folder / "run" / files[0].name, files[0].options, preferences);
    for (const auto& document : documents) whole &= Show(*document, preferences);
  });
  return opened && whole;
}

}  // namespace osprey
