#include "gui/property/property_frame.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/guard.h"
#include "base/scoped_value.h"
#include "base/text.h"
#include "document/osprey_molecule.h"
#include "gui/property/property_dial.h"
#include "gui/property/property_export.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/notebook_page.h"
#include "workspace/property_pages.h"

namespace osprey {
namespace {

const wxSize kRoomForDecorations{8, 40};
const wxSize kRoomForMargins{180, 190};
constexpr int kSlack = 6;
constexpr int kNarrowestFittedCanvas = 250;

wxRect DisplayOf(const wxWindow* window) { return wxDisplay{window}.GetClientArea(); }

}  // namespace

// Together the two frames can hide the whole main window, whose atoms must be picked for some of the controls.
Property::Property(AppContext& app) : FormWindow{app.window(), "PropertyControl: ", Layer::Own}, app_{app} {
  AddTopRow();
  pageBook_ = new wxNotebook{form.window(), wxID_ANY};
  form.Add({}, pageBook_, true).Named("Pages");
  pageBook_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    if (event.GetEventObject() != pageBook_ || updatingTabs_) return;
    book().selected = event.GetSelection();
    form.Handler([this] { OnPageSelected(); })(event);
  });

  Form bottom = form.Row();
  bottom.Button("Fit All", [this] { FitAll(book().selected); });
  auto* redraw = new wxButton{form.window(), wxID_ANY, "Redraw"};
  redraw->Bind(wxEVT_BUTTON, form.Handler([this] { ApplySettings(); }));
  bottom.Add({}, redraw, true);
  bottom.KeepSize();
  status_ = form.Output({}, [this] { return ReplaceAll(StatusText(), " for the ", "\nfor the "); }).Named("Status");
  status_->SetMinSize({-1, 2 * status_->GetCharHeight()});
  MakePlotFrame();
}

Property::~Property() { delete plotFrame_.get(); }

void Property::AddTopRow() {
  Form row = form.Row();
  row.Integer("XDim=", xDim_).OnEnter([this] { ApplySettings(); });
  row.Integer("   YDim=", yDim_).OnEnter([this] { ApplySettings(); });
  row.Check("Flipp Axis   ", book().flipAxes).OnChange([this] { OnFlip(); });
  row.Choice({}, exportChoice_, ExportChoices()).Named("Export as...").OnChange([this] {
    PrintProperty(this, std::exchange(exportChoice_, 0), sheet_.plots, workspace().preferences());
  });
  row.Button("Close Prop", [this] { CloseSelectedPage(); });
  row.Button("Redraw", [this] { ApplySettings(); });
}

void Property::MakePlotFrame() {
  plotFrame_ = new wxFrame{GetParent(), wxID_ANY, {}};
  plotFrame_->SetIcons(GetIcons());
  HideWhenClosed(*plotFrame_, *this);
  plots_ = new plotwin{plotFrame_, sheet_.plots, [this](const Plot& plot, const auto& ranges) {
                         book().Zoom(plot.number - 1, ranges);
                         RedrawPages();
                       }};
}

void Property::Open() {
  RedrawPages();
  if (!std::exchange(arranged_, true)) {
    // The plots take the place beside the main window that a new window gets, and the controls then the place that
    // covers least of the plots and of the main window.
    FitToForm();
    NarrowPlotsBesideControls();
    fittedSheet_ = {};
    FitPlotFrame();
    const wxRect display = DisplayOf(GetParent());
    const wxWindow* main = wxGetTopLevelParent(GetParent());
    const wxSize framed = plotFrame_->GetSize() + kRoomForDecorations;
    const wxPoint beside = PlaceDialogInDisplay(display, main->GetScreenRect(), framed);
    const wxPoint place = PlaceBesideShownWindows(beside, ShownWindowRects(*plotFrame_), display, framed);
    plotFrame_->Move(place);
    plotFrame_->Show();
    CallAfter([this, place] { plotFrame_->Move(place); });  // the window manager places what it maps
  }
  plotFrame_->Show();
  plotFrame_->Raise();  // neither frame floats above the main window
  Present();
  KeepPlotsInSight();
  CallAfter([this] {  // the canvas scrolls only once it has its size
    scrolledTo_ = -1;
    OnPageSelected();
    KeepPlotsInSight();
  });
}

// The plots stay whole on the display, and the controls beside them rather than over them: beside the right edge of
// the plots, else the left, else the plots at the display's left edge and the controls at its right.
void Property::KeepPlotsInSight() {
  if (!plotFrame_ || !plotFrame_->IsShown() || !IsShown()) return;
  const wxRect display = DisplayOf(GetParent());
  // With room for the frame that a window manager adds, whose title bar would push an edge that meets the
  // display's beyond it.
  const auto inside = [&](wxRect rect) {
    const wxSize framed = rect.GetSize() + kRoomForDecorations;
    rect.x = std::max(display.x, std::min(rect.x, display.GetRight() + 1 - framed.x));
    rect.y = std::max(display.y, std::min(rect.y, display.GetBottom() + 1 - framed.y));
    return rect;
  };
  // A frame that moves keeps its column, and takes the height in it that covers least of the program's other
  // windows: their title bars above all, and so the main window's menu bar.
  const auto settle = [&](const wxRect& rect) {
    std::vector<wxRect> others = ShownWindowRects(*plotFrame_);
    std::erase(others, GetScreenRect());
    const wxSize framed = rect.GetSize() + kRoomForDecorations;
    const wxRect column{rect.x, display.y, framed.x, display.height};
    return inside({PlaceBesideShownWindows(rect.GetPosition(), others, column, framed), rect.GetSize()});
  };
  wxRect plots = inside(plotFrame_->GetScreenRect());
  wxRect controls = inside(GetScreenRect());
  if (plots.Intersects(controls)) {
    const int gap = kRoomForDecorations.x;
    const wxRect right = inside({{plots.GetRight() + 1 + gap, controls.y}, controls.GetSize()});
    const wxRect left = inside({{plots.x - gap - controls.width, controls.y}, controls.GetSize()});
    if (!right.Intersects(plots)) {
      controls = settle(right);
    } else if (!left.Intersects(plots)) {
      controls = settle(left);
    } else {
      plots = settle({{display.x, plots.y}, plots.GetSize()});
      controls = settle(inside({{display.GetRight() + 1 - controls.width, controls.y}, controls.GetSize()}));
    }
  }
  // Neither covers the main window's menu bar where there is room below it.
  if (const auto* main = dynamic_cast<const wxFrame*>(wxGetTopLevelParent(GetParent())); main && main->GetMenuBar()) {
    const wxRect bar = main->GetMenuBar()->GetScreenRect();
    for (wxRect* rect : {&plots, &controls}) {
      const int below = bar.GetBottom() + 1;
      if (rect->Intersects(bar) && below + rect->height + kRoomForDecorations.y <= display.GetBottom() + 1)
        rect->y = below;
    }
  }
  if (plots.GetPosition() != plotFrame_->GetScreenPosition()) plotFrame_->Move(plots.GetPosition());
  if (controls.GetPosition() != GetScreenPosition()) Move(controls.GetPosition());
}

bool Property::Show(bool show) {
  if (!show && plotFrame_) plotFrame_->Hide();
  return FormWindow::Show(show);
}

void Property::RedrawPages() {
  const bool newPage = dials_.size() < book().pages.size();
  if (newPage) TakeCanvasSize();
  UpdateMarkedAtoms(workspace());
  sheet_ = book().BuildSheet();
  plots_->PlotsChanged();
  UpdateTabs();
  if (book().pages.empty()) {
    Hide();
    return;
  }
  OnPageSelected();
  if (newPage) NarrowPlotsBesideControls();
  FitPlotFrame();
}

void Property::RedrawSoon() {
  if (std::exchange(redrawPending_, true)) return;
  CallAfter([this] {
    redrawPending_ = false;
    Guarded([this] { RedrawPages(); });
  });
}

// A new page may have brought a size of its own, which is cut down to what the display can show whole: below the main
// window's menu bar, when that stands in the display's upper half, so that the plots need not cover it.
void Property::TakeCanvasSize() {
  const wxRect display = DisplayOf(GetParent());
  wxSize room = display.GetSize() - kRoomForMargins;
  if (const auto* main = dynamic_cast<const wxFrame*>(wxGetTopLevelParent(GetParent())); main && main->GetMenuBar()) {
    const int aboveBar = main->GetMenuBar()->GetScreenRect().GetBottom() + 1 - display.y;
    if (aboveBar > 0 && aboveBar < display.height / 2) room.y -= aboveBar;
  }
  xDim_ = std::max(std::min(book().xDim, room.x), Plot::kSmallestCanvas);
  yDim_ = std::max(std::min(book().yDim, room.y), Plot::kSmallestCanvas);
  book().SetCanvasSize(xDim_, yDim_);
}

// The plots are what the controls are for: covering them counts four times as much as covering the main window.
std::vector<wxRect> Property::WindowsToAvoid() const {
  constexpr int kPlotWeight = 4;
  std::vector<wxRect> windows = FormWindow::WindowsToAvoid();
  if (plotFrame_ && plotFrame_->IsShown()) windows.insert(windows.end(), kPlotWeight - 1, plotFrame_->GetScreenRect());
  return windows;
}

// A page that needs more room makes the window grow downwards, and its status line must not leave the display.
void Property::KeepInDisplay() {
  const wxRect display = DisplayOf(GetParent());
  const wxRect rect = GetScreenRect();
  const int top = std::max(display.y, std::min(rect.y, display.GetBottom() + 1 - rect.height));
  const int left = std::max(display.x, std::min(rect.x, display.GetRight() + 1 - rect.width));
  if (top != rect.y || left != rect.x) Move(left, top);
}

int Property::WidthBesideControls() const {
  return DisplayOf(GetParent()).width - kRoomForDecorations.x - GetSize().x - 2 * kSlack;
}

// So that the controls hide no part of a plot. Where the display has too little room even for a narrow plot, the size
// stays.
void Property::NarrowPlotsBesideControls() {
  const int excess = wxRound(plots_->layouts()[0].picture().x.Length()) - WidthBesideControls();
  int& width = book().flipAxes ? yDim_ : xDim_;
  if (excess <= 0 || width - excess < kNarrowestFittedCanvas) return;
  width -= excess;
  form.Load();
  ApplySettings();
}

// Flipped, the height is the width, and is narrowed like a new plot's. Flipped back, the plot gets its height again
// unless it was typed meanwhile.
void Property::OnFlip() {
  const std::optional<Narrowed> narrowed = std::exchange(narrowedHeight_, std::nullopt);
  if (!book().flipAxes && narrowed && yDim_ == narrowed->to) {
    yDim_ = narrowed->from;
    form.Load();
    ApplySettings();
    return;
  }
  const int height = yDim_;
  RedrawPages();
  if (!book().flipAxes) return;
  NarrowPlotsBesideControls();
  if (yDim_ != height) narrowedHeight_ = Narrowed{height, yDim_};
}

void Property::UpdateTabs() {
  const ScopedValue updating{updatingTabs_, true};
  const auto pageCount = static_cast<std::size_t>(book().PageCount());
  if (dials_.size() > pageCount) {  // the remaining pages have new numbers
    pageBook_->DeleteAllPages();
    dials_.clear();
  }
  while (dials_.size() < pageCount) {
    pageBook_->AddPage(new NotebookPage{pageBook_}, ToWx(book().pages[dials_.size()].TabText()));
    dials_.emplace_back();
  }
  if (pageCount > 0) pageBook_->ChangeSelection(book().selected);
}

void Property::OnPageSelected() {
  const int index = book().selected;
  if (!book().HasPage(index)) return;
  if (!dials_[index]) {
    dials_[index] = std::make_unique<PropDial>(*this, pageBook_->GetPage(index), index);
    pageBook_->InvalidateBestSize();
    const wxSize needed = form.window()->GetSizer()->GetMinSize();
    if (needed.x > GetClientSize().x || needed.y > GetClientSize().y) {
      FitToForm();
      KeepInDisplay();
    }
    pageBook_->GetPage(index)->Layout();
  }
  dials_[index]->Load();

  const PropertyTitles titles = PropertyWindowTitles(workspace(), index);
  SetTitle(ToWx(titles.controls));
  plotFrame_->SetTitle(ToWx(titles.plots));
  if (std::exchange(scrolledTo_, index) != index) plots_->ScrollToPlot(sheet_.plotOfPage[index]);
  status_->SetForegroundColour(book().pages[index].item.warning.empty() ? wxNullColour : *wxRED);
  form.Load();
}

// Takes all plots when they fit beside the main window, and else at least one. A size that the user gave the frame stays
// until the sheet itself changes by more than its labels can make it.
void Property::FitPlotFrame() {
  const PlotPoint sheet = SheetSize(plots_->layouts());
  if (std::abs(sheet.x - fittedSheet_.x) < kSlack && std::abs(sheet.y - fittedSheet_.y) < kSlack) return;
  fittedSheet_ = sheet;
  const wxSize display = DisplayOf(GetParent()).GetSize() - kRoomForDecorations;
  // As many whole plots as the room beside the main window takes, and at least one.
  const wxWindow* main = wxGetTopLevelParent(GetParent());
  const int room = DisplayOf(GetParent()).GetRight() - main->GetScreenRect().GetRight() - kRoomForDecorations.x;
  double width = 0;
  for (const PlotLayout& layout : plots_->layouts()) {
    const double next = width + layout.picture().x.Length();
    if (width > 0 && next + kSlack > room) break;
    width = next;
  }
  if (book().flipAxes) width = std::max<double>(width, room);  // the plots stand one above the other
  wxSize size{wxRound(std::min(sheet.x, width)) + kSlack, wxRound(sheet.y) + kSlack};
  size.DecTo(display);
  plotFrame_->SetClientSize(size);
  KeepPlotsInSight();
}

void Property::ApplySettings() {
  // A page's box that holds no number is not drawn as what it held before.
  for (const std::unique_ptr<PropDial>& dial : dials_)
    if (const std::optional<std::string> refusal = dial ? dial->Refusal() : std::nullopt) throw Error{*refusal};
  book().SetCanvasSize(xDim_, yDim_);
  RedrawPages();
}

void Property::FitAll(int page) {
  for (const PlotAxisId axis : kPlotAxes) book().Fit(page, axis);
  RedrawPages();
}

void Property::CloseSelectedPage() {
  book().ClosePage(book().selected);
  RedrawPages();
  workspace().Notify(Notice::Redraw);
}

std::string Property::StatusText() const {
  if (!book().HasPage(book().selected)) return {};
  const std::string& warning = book().pages[book().selected].item.warning;
  const bool empty = std::ranges::none_of(book().EffectiveSettings(book().selected).slots, &SlotSettings::visible);
  return !warning.empty() ? warning
         : empty          ? "Press Show to draw a curve. A list without a selection stands for all its lines."
                          : "-";
}

}  // namespace osprey
