#include "gui/widgets/form_window.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/error.h"
#include "gui/widgets/convert.h"

namespace osprey {
namespace {

constexpr long kWindowStyle = wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT;
constexpr int kScrollStep = 16;
constexpr int kButtonMargin = 8;
constexpr int kTitleBarButtons = 130;  // pixels: the icon and three buttons
constexpr int kWidestTitleRoom = 400;  // a longer title is cut rather than widen the window
// The window manager's border and title bar, which it tells only once the window is shown.
const wxSize kDecorations{16, 80};
constexpr int kSmallDisplayHeight = 800;
constexpr int kCascadeStep = 30;  // about a title bar, so that the title of the window below stays in sight

wxWindow* MakeScrolledPanel(wxWindow* parent) {
  auto* panel =
      new wxScrolledWindow{parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL};
  panel->SetScrollRate(kScrollStep, kScrollStep);
  return panel;
}

void LayOutAndCentre(wxDialog& dialog, const Form& form, long buttons, const std::string& okLabel = {}) {
  form.Load();
  dialog.GetSizer()->Add(dialog.CreateStdDialogButtonSizer(buttons),
                         wxSizerFlags{}.Expand().Border(wxBOTTOM, kButtonMargin));
  if (!okLabel.empty()) dialog.FindWindow(wxID_OK)->SetLabel(ToWx(okLabel));
  dialog.GetSizer()->SetSizeHints(&dialog);
  // The window manager cuts a title that has no room beside its buttons.
  const int titleWidth = dialog.GetTextExtent(dialog.GetTitle()).x + kTitleBarButtons;
  if (dialog.GetSize().x < titleWidth) {
    dialog.SetMinSize({titleWidth, dialog.GetSize().y});
    dialog.SetSize({titleWidth, dialog.GetSize().y});
  }
  dialog.CentreOnParent();
  // Whole on the display with the frame that a window manager adds: its title bar would push a bottom edge that
  // meets the display's beyond it.
  const wxRect display = DisplayArea(&dialog);
  const wxSize framed = dialog.GetSize() + kDecorations;
  const wxPoint at = dialog.GetPosition();
  dialog.Move(std::max(display.x, std::min(at.x, display.GetRight() + 1 - framed.x)),
              std::max(display.y, std::min(at.y, display.GetBottom() + 1 - framed.y)));
}

}  // namespace

void HideWhenClosed(wxFrame& closed, wxWindow& hidden) {
  closed.Bind(wxEVT_CLOSE_WINDOW, [&hidden](wxCloseEvent& event) {
    if (!event.CanVeto()) return event.Skip();
    event.Veto();
    hidden.Hide();
  });
}

FormWindow::FormWindow(wxWindow* parent, const std::string& title, Layer layer)
    : wxFrame{parent,        wxID_ANY,
              ToWx(title),   wxDefaultPosition,
              wxDefaultSize, parent && layer == Layer::Floating ? kWindowStyle : wxDEFAULT_FRAME_STYLE},
      form{MakeScrolledPanel(this)} {
  if (const auto* owner = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(parent))) SetIcons(owner->GetIcons());
  HideWhenClosed(*this, *this);
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE) return event.Skip();
    Close();
  });
}

namespace {

bool HasUnchosenList(wxWindow& parent) {
  for (wxWindow* child : parent.GetChildren()) {
    if (auto* list = dynamic_cast<wxListBox*>(child); list && list->IsShown()) {
      wxArrayInt chosen;
      if (list->HasMultipleSelection() ? list->GetSelections(chosen) == 0 : list->GetSelection() == wxNOT_FOUND)
        return true;
    }
    if (HasUnchosenList(*child)) return true;
  }
  return false;
}

// The window's last button, in its button row the one that closes it.
wxButton* LastButton(wxWindow& parent) {
  wxButton* last = nullptr;
  for (wxWindow* child : parent.GetChildren()) {
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->IsShown() && button->IsEnabled()) last = button;
    if (wxButton* inner = LastButton(*child)) last = inner;
  }
  return last;
}

// A list that takes the focus as its window is shown chooses the row under its cursor, the first: a command of the
// window would then act on an entry that the user never chose. Where a list has nothing chosen, Cancel or the last
// button (the one that closes the window) takes the focus instead.
void KeepListsUnchosen(wxWindow& window) {
  if (!HasUnchosenList(window)) return;
  wxButton* button = dynamic_cast<wxButton*>(window.FindWindow(wxID_CANCEL));
  if (!button) button = LastButton(window);
  if (button) button->SetFocus();
}

}  // namespace

void FormWindow::Present() {
  form.Load();
  KeepListsUnchosen(*this);
  std::optional<wxPoint> place;
  if (!placed_) {
    placed_ = true;
    FitToForm();
    if (const wxWindow* owner = wxGetTopLevelParent(GetParent())) {
      const wxRect display = DisplayArea(owner);
      // Placed with its frame, so that no edge of the decorated window lies beyond the display's.
      const wxSize framed = GetSize() + kDecorations;
      const wxPoint beside = PlaceDialogInDisplay(display, owner->GetScreenRect(), framed);
      place = PlaceBesideShownWindows(beside, WindowsToAvoid(), display, framed);
      Move(*place);
    }
  }
  Show();
  Raise();
  // The window manager places a frame that it maps, whatever position the frame asked for.
  if (place) CallAfter([this, at = *place] { Move(at); });
}

std::vector<wxRect> FormWindow::WindowsToAvoid() const { return ShownWindowRects(*this); }

void FormWindow::FitToForm() {
  wxSize size = form.window()->GetSizer()->GetMinSize();
  // An empty form has no height, which GTK refuses with an assertion once a window manager frames the window.
  size.IncTo({std::min(GetTextExtent(GetTitle()).x + kTitleBarButtons, kWidestTitleRoom), 1});
  size.DecTo(DisplayArea(GetParent() ? GetParent() : this).GetSize() - kDecorations);
  SetClientSize(size);
  form.window()->FitInside();
  form.window()->Layout();
}

wxMenu* FormWindow::AddMenu(const std::string& title, const std::vector<MenuEntry>& entries) {
  auto* menu = new wxMenu;
  for (const MenuEntry& entry : entries) {
    if (entry.label.empty()) {
      menu->AppendSeparator();
      continue;
    }
    wxMenuItem* item = menu->Append(wxID_ANY, ToWx(entry.label));
    item->Enable(static_cast<bool>(entry.action));
    if (entry.action) Bind(wxEVT_MENU, form.Handler(entry.action), item->GetId());
    if (entry.enabled) form.OnLoad([item, enabled = entry.enabled] { item->Enable(enabled()); });
  }
  if (!GetMenuBar()) SetMenuBar(new wxMenuBar);
  GetMenuBar()->Append(menu, ToWx(title));
  return menu;
}

FormDialog::FormDialog(wxWindow* parent, const std::string& title)
    : wxDialog{parent,        wxID_ANY,
               ToWx(title),   wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER},
      form{this} {
  // OK is refused while a field's text does not read, so that the dialog stays open on it.
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent& event) {
        if (const std::optional<std::string> refusal = form.Refusal()) return ShowMessageBox(this, *refusal);
        event.Skip();
      },
      wxID_OK);
}

bool FormDialog::Run(const std::string& okLabel) {
  if (!std::exchange(laidOut_, true)) LayOutAndCentre(*this, form, wxOK | wxCANCEL, okLabel);
  if (position) Move(*position);
  KeepListsUnchosen(*this);
  if (!RunModal(*this)) return false;
  if (const std::optional<std::string> refusal = form.Refusal()) throw Error{*refusal};  // answered without the button
  return true;
}

void ShowLongText(wxWindow* parent, const std::string& title, const std::string& text, const std::string& closeLabel,
                  const std::string& heading, bool atEnd) {
  if (!UserIsPresent()) return ShowMessageBox(parent, heading.empty() ? text : heading + "\n" + text, title);
  FormDialog dialog{parent, title};
  if (!heading.empty()) dialog.form.Label(heading);
  wxTextCtrl* area = dialog.form.OutputArea([&] { return text; }, 80, 22);
  LayOutAndCentre(dialog, dialog.form, wxOK, closeLabel);
  // The area scrolls only once it is on screen with its size.
  if (atEnd) dialog.CallAfter([area] { area->ShowPosition(area->GetLastPosition()); });
  RunModal(dialog);
}

bool NeedsSmallDialogs(int setting) { return setting > 0 || wxDisplay{}.GetClientArea().height < kSmallDisplayHeight; }

wxRect DisplayArea(const wxWindow* window) {
  return wxDisplay{static_cast<unsigned>(std::max(wxDisplay::GetFromWindow(window), 0))}.GetClientArea();
}

wxPoint StepPastShownWindows(wxPoint corner, const std::vector<wxPoint>& taken, const wxRect& display,
                             const wxSize& dialog) {
  const auto isTaken = [&](const wxPoint& place) {
    return std::ranges::any_of(taken, [&](const wxPoint& other) {
      return std::abs(other.x - place.x) < kCascadeStep / 2 && std::abs(other.y - place.y) < kCascadeStep / 2;
    });
  };
  for (std::size_t step = 0; step < taken.size() && isTaken(corner); ++step) {
    const wxPoint next = corner + wxPoint{kCascadeStep, kCascadeStep};
    if (next.x + dialog.x > display.GetRight() + 1 || next.y + dialog.y > display.GetBottom() + 1) break;
    corner = next;
  }
  return corner;
}

namespace {

// A window whose title bar is hidden can no longer be moved or raised, so covering that counts many times over.
double OverlapArea(const wxRect& rect, const std::vector<wxRect>& taken) {
  constexpr int kTitleBar = 30;
  constexpr double kTitleWeight = 20;
  const auto area = [&rect](const wxRect& other) {
    const wxRect common = rect.Intersect(other);
    return common.IsEmpty() ? 0.0 : static_cast<double>(common.width) * common.height;
  };
  double covered = 0;
  for (const wxRect& other : taken) {
    covered += area(other) + kTitleWeight * area({other.GetTopLeft(), wxSize{other.width, kTitleBar}});
  }
  return covered;
}

}  // namespace

wxPoint PlaceBesideShownWindows(wxPoint corner, const std::vector<wxRect>& taken, const wxRect& display,
                                const wxSize& dialog) {
  constexpr int kGap = 2;
  const int lowest = display.GetBottom() + 1 - dialog.y;
  const int rightmost = display.GetRight() + 1 - dialog.x;
  // Against the display's edges and the other windows' edges, in every combination.
  std::vector<int> xs{corner.x, display.x, rightmost};
  std::vector<int> ys{corner.y, display.y, lowest};
  for (const wxRect& other : taken) {
    xs.insert(xs.end(), {other.x, other.GetRight() + 1 + kGap, other.x - dialog.x - kGap});
    ys.insert(ys.end(), {other.y, other.GetBottom() + 1 + kGap});
  }
  std::vector<wxPoint> places;
  for (const int x : xs) {
    for (const int y : ys) places.emplace_back(x, y);
  }
  // The least covered place wins, and of equals the nearest; a place in the open covers nothing.
  const auto cost = [&](const wxPoint& place) {
    const wxPoint step = place - corner;
    return std::pair{OverlapArea({place, dialog}, taken),
                     static_cast<double>(step.x) * step.x + static_cast<double>(step.y) * step.y};
  };
  std::optional<wxPoint> best;
  for (const wxPoint& place : places) {
    if (!display.Contains(wxRect{place, dialog})) continue;
    if (!best || cost(place) < cost(*best)) best = place;
  }
  if (best && OverlapArea({*best, dialog}, taken) < OverlapArea({corner, dialog}, taken)) return *best;
  if (best && OverlapArea({corner, dialog}, taken) == 0) return corner;
  std::vector<wxPoint> corners;
  for (const wxRect& other : taken) corners.push_back(other.GetTopLeft());
  return StepPastShownWindows(corner, corners, display, dialog);
}

std::vector<wxRect> ShownWindowRects(const wxWindow& except) {
  std::vector<wxRect> shown;
  for (const wxWindow* window : wxTopLevelWindows) {
    if (window != &except && window->IsShown()) shown.push_back(window->GetScreenRect());
  }
  return shown;
}

wxPoint PlaceDialogInDisplay(const wxRect& display, const wxRect& frame, const wxSize& dialog) {
  const int right = frame.x + frame.width;
  const bool moreRoomOnRight = frame.x >= 0 && display.width - right > frame.x;
  int x = moreRoomOnRight ? std::min(right, display.width - dialog.x) : frame.x - dialog.x;
  int y = std::min(frame.y, display.height - dialog.y);
  x = std::max(std::min(x, display.x + display.width - dialog.x), display.x);
  y = std::max(std::min(y, display.y + display.height - dialog.y), 0);
  return {x, y};
}

}  // namespace osprey
