// The property window, which all open structures share: a frame of controls with a page for every property, and a
// second frame with the plots. It edits the workspace's PropertyBook.
//
// To add a page from a tool window:
//   AddProperties(document(), {item});   // loader/load_property.h
//   context().PropertyAdded();           // by itself, this shows the pages that the structure already has
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "gui/app/app_context.h"
#include "gui/plot/plot_window.h"
#include "gui/widgets/form_window.h"
#include "property/property_book.h"

namespace osprey {

class PropDial;
struct Features;

void RegisterPropertyWindow(Features& features);

class Property : public FormWindow {
 public:
  explicit Property(AppContext& app);
  ~Property() override;

  // Shows both frames.
  void Open();
  bool Show(bool show = true) override;
  // Brings the pages, the plots and the controls up to date with the book.
  void RedrawPages();
  // Once, after all the lines of a script.
  void RedrawSoon();
  // Whether pages have come or gone since.
  bool IsOutOfDate() const { return dials_.size() != book().pages.size(); }

  Workspace& workspace() const { return app_.workspace(); }
  PropertyBook& book() const { return workspace().propertyBook; }
  const PropertySheet& sheet() const { return sheet_; }
  void FitAll(int page);

 private:
  void AddTopRow();
  void MakePlotFrame();
  void TakeCanvasSize();
  int WidthBesideControls() const;
  void KeepInDisplay();
  void KeepPlotsInSight();
  std::vector<wxRect> WindowsToAvoid() const override;
  void NarrowPlotsBesideControls();
  void OnFlip();
  void UpdateTabs();
  void OnPageSelected();
  void FitPlotFrame();
  void ApplySettings();
  void CloseSelectedPage();
  std::string StatusText() const;

  AppContext& app_;
  PropertySheet sheet_;
  wxNotebook* pageBook_ = nullptr;
  std::vector<std::unique_ptr<PropDial>> dials_;  // one a tab, made when it is first shown
  wxStaticText* status_ = nullptr;
  wxWeakRef<wxFrame> plotFrame_;  // a child of the main frame, so that it need not cover the controls
  plotwin* plots_ = nullptr;
  PlotPoint fittedSheet_;  // the size for which the plot frame was last sized
  int xDim_ = 0;           // as typed; they take effect with the next Redraw
  int yDim_ = 0;
  struct Narrowed {
    int from, to;
  };
  std::optional<Narrowed> narrowedHeight_;  // while flipped
  int exportChoice_ = 0;
  int scrolledTo_ = -1;  // the page whose plot was last brought into view
  bool updatingTabs_ = false;
  bool redrawPending_ = false;
  bool arranged_ = false;
};

}  // namespace osprey
