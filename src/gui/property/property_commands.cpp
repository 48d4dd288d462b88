// Joins the property window to the application: its menu item, its script lines, and the notices that it follows.
#include <algorithm>
#include <memory>

#include "base/guard.h"
#include "gui/app/features.h"
#include "gui/property/property_export.h"
#include "gui/property/property_frame.h"
#include "property/property_script.h"
#include "workspace/property_pages.h"

namespace osprey {
namespace {

// Makes the window when it is first needed. A batch run never does.
class PropertyWindowKeeper {
 public:
  explicit PropertyWindowKeeper(AppContext& app)
      : app_{app}, subscription_{app.workspace().Subscribe([this](Notice notice, OspreyMolecule* document) {
          Guarded([&] { OnNotice(notice, document); });
        })} {}

  // On a page of the structure, if it has one.
  void Open(const OspreyMolecule* document) {
    PropertyBook& book = app_.workspace().propertyBook;
    if (book.pages.empty() || app_.IsBatchRun()) return;
    const auto own = std::ranges::find(book.pages, document, &PropertyPage::owner);
    if (own != book.pages.end() && book.pages[book.selected].owner != document) {
      book.selected = static_cast<int>(own - book.pages.begin());
    }
    if (!window_) window_ = new Property{app_};
    window_->Open();
  }

  // Why the line was passed over, if it was.
  std::string RunLine(std::string_view line) {
    PropertyBook& book = app_.workspace().propertyBook;
    std::string passedOver = RunPropertyLine(
        {book, app_.workspace().preferences(), [&](const Path& path) { SaveLastPlot(book, path); }}, line);
    if (window_) window_->RedrawSoon();
    return passedOver;
  }

 private:
  // One name holds one image: that of the last plot that shows something.
  static void SaveLastPlot(const PropertyBook& book, const Path& path) {
    const std::vector<Plot> plots = book.BuildSheet().plots;
    const auto last = std::find_if(plots.rbegin(), plots.rend(), [](const Plot& plot) { return !plot.curves.empty(); });
    ExportJpeg({last == plots.rend() ? &plots.back() : &*last, 1}, path);
  }

  void OnNotice(Notice notice, const OspreyMolecule* document) {
    if (notice == Notice::PropertyAdded) return Open(document);
    if (window_ && (window_->IsOutOfDate() || UpdateMarkedAtoms(app_.workspace()))) window_->RedrawPages();
  }

  AppContext& app_;
  wxWeakRef<Property> window_;
  Workspace::Subscription subscription_;
};

}  // namespace

void RegisterPropertyWindow(Features& features) {
  const auto keeper = std::make_shared<PropertyWindowKeeper>(features.app);
  features.commands.Add({.command = Command::PropertyWindow,
                         .run = [keeper](AppContext& app) { keeper->Open(app.workspace().Current()); },
                         .when = [](AppContext& app) { return !app.workspace().propertyBook.pages.empty(); }});
  features.scriptLines["prop"] = [keeper](AppContext&, std::string_view line) { return keeper->RunLine(line); };
}

}  // namespace osprey
