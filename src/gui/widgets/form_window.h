// The two kinds of window that hold a Form: one that stays beside the main frame, and one that waits for an answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/widgets/form.h"

namespace osprey {

// Modeless. Closing it, or Escape, only hides it. It scrolls when the display is too small for it.
class FormWindow : public wxFrame {
 public:
  // A floating window stays above its parent. One that is large enough to hide the parent should not float, or the
  // parent could not be reached while it is open.
  enum class Layer { Floating, Own };
  FormWindow(wxWindow* parent, const std::string& title, Layer layer = Layer::Floating);

  // Loads the form, then shows and raises the window; the first time it is also sized and placed beside its parent.
  void Present();
  // Gives the window the size that its form needs, after rows were added or removed.
  void FitToForm();

  struct MenuEntry {
    std::string label;  // a separator when empty
    Action action;      // disabled when empty
    std::function<bool()> enabled;
  };
  // Adds a menu to the window's own menu bar. Its actions run like those of the form's buttons.
  wxMenu* AddMenu(const std::string& title, const std::vector<MenuEntry>& entries);

  Form form;

 protected:
  // The windows that a new window should not cover; one listed more than once counts as much more.
  virtual std::vector<wxRect> WindowsToAvoid() const;

 private:
  bool placed_ = false;
};

// Modal, with OK and Cancel below the form. Bind the form to copies, and keep them when Run says OK.
class FormDialog : public wxDialog {
 public:
  FormDialog(wxWindow* parent, const std::string& title);

  // May run again, as a dialog that asks anew after a refused answer does; the buttons are laid out once.
  bool Run(const std::string& okLabel = {});

  Form form;
  std::optional<wxPoint> position;  // of its top-left corner on the screen; centred on the parent when empty

 private:
  bool laidOut_ = false;
};

// The close box of `closed` hides `hidden`, which must live as long, and destroys nothing.
void HideWhenClosed(wxFrame& closed, wxWindow& hidden);

// Shows a text that is too long for a message box, under `heading` when there is one, and waits.
// `closeLabel` names the button that ends it, "OK" when empty. `atEnd` shows the text's last lines first, where
// the lines that a reader read last end in the one it stopped at.
void ShowLongText(wxWindow* parent, const std::string& title, const std::string& text,
                  const std::string& closeLabel = {}, const std::string& heading = {}, bool atEnd = false);

// True when the setting "Small Dialogs" or a low display asks for shorter lists.
bool NeedsSmallDialogs(int setting);

// The top-left corner for a new window: beside the frame, on the side with more room, and within the display.
wxPoint PlaceDialogInDisplay(const wxRect& display, const wxRect& frame, const wxSize& dialog);
// Moves the corner down and to the right, a title bar at a time, while a window in `taken` stands there and the
// dialog still fits into the display.
wxPoint StepPastShownWindows(wxPoint corner, const std::vector<wxPoint>& taken, const wxRect& display,
                             const wxSize& dialog);
// The place nearest to `corner` where the dialog covers none of the `taken` windows (the main window among them) and
// stays in the display: below or beside one of them, or on the other side. Where every place covers some, the one that
// covers least; where none covers less than the corner, the corner as StepPastShownWindows moves it.
wxPoint PlaceBesideShownWindows(wxPoint corner, const std::vector<wxRect>& taken, const wxRect& display,
                                const wxSize& dialog);
// Where the shown windows of the program stand, but for `except`.
std::vector<wxRect> ShownWindowRects(const wxWindow& except);
// The client area of the display that shows the window.
wxRect DisplayArea(const wxWindow* window);

}  // namespace osprey
