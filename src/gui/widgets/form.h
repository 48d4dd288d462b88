// Lays out controls and ties them to plain values, so that a dialog is a list of its rows:
//
//   Form cell = form.Group("Cell");
//   cell.Number("Tolerance:", options.tolerance, "%.4f");
//   cell.Choice("Units:", options.units, {"Angstrom", "Bohr"}).EnabledIf([&] { return options.cartesian; });
//   Form mesh = cell.Row("k-points:");
//   for (int& count : options.mesh) mesh.Integer("", count).Width(3);
//   form.Buttons().Button("Save", [this] { Save(); });
//
// An edit is stored at once, and only the edited value is. Then its handlers run, under the guard, and every control
// whose value has changed meanwhile shows the new one. Call Load after changing values from anywhere else.
// A control's window name is its label, which is how tests find it.
#pragma once

#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/colour.h"
#include "base/error.h"
#include "gui/widgets/binding.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/slider_spin.h"
#include "gui/widgets/table_view.h"

namespace osprey {

using Action = std::function<void()>;

// Thrown by a text field's reading, or by the setter of a Text binding, when the text is not of its kind: the field is
// then marked with the message and nothing is stored.
class RefusedText : public Error {
 public:
  using Error::Error;
};

// For a number kept as its text, as typed: a text that does not read as a number (a whole one when `whole`) is
// refused with `name`; an empty one is stored where `blank` allows it.
Binding<std::string> NumberText(std::string& text, std::string name, bool whole = false, bool blank = false);

// What a form keeps for each control.
struct FormField {
  wxWeakRef<wxWindow> control;
  std::vector<wxWindow*> companions;  // its label or Browse button
  Action load;
  Action onChange;
  Action onEnter;
  bool enterOnLeave = false;  // a text field edited since its last Enter is entered when the focus leaves it
  bool editedSinceEnter = false;
  // The control shows a change that was refused before it was stored: the next load shows the stored value again.
  bool reshow = false;
  std::function<bool()> enabled;

  void SetWidth(int characters) const;
};

// A control just added, for setting it up further. It converts to the toolkit's pointer.
template <class Widget>
class Control {
 public:
  Control(Widget* widget, FormField& field) : widget_{widget}, field_{&field} {}

  // After every edit; in a text field, after every key.
  Control OnChange(Action action) const { return field_->onChange = std::move(action), *this; }
  // After Enter in a text field, or a double click in a list or table.
  Control OnEnter(Action action) const { return field_->onEnter = std::move(action), *this; }
  // Also when Tab or a click takes the focus from a text field that was edited, for values that others depend on.
  Control EnterOnLeave() const { return field_->enterOnLeave = true, *this; }
  Control EnabledIf(std::function<bool()> condition) const { return field_->enabled = std::move(condition), *this; }
  Control Disabled() const {
    return EnabledIf([] { return false; });
  }
  Control Width(int characters) const { return field_->SetWidth(characters), *this; }
  // For a control without a label of its own.
  Control Named(const std::string& name) const { return widget_->SetName(wxString::FromUTF8(name)), *this; }

  Widget* operator->() const { return widget_; }
  operator Widget*() const { return widget_; }  // NOLINT(google-explicit-constructor)

 private:
  Widget* widget_;
  FormField* field_;
};

// A handle to one area of a form: copies add to the same area, and all areas of a form load together.
class Form {
 public:
  // Takes over the layout of an empty window. Rows run downwards, with their labels aligned.
  explicit Form(wxWindow* window);

  // Areas within this one.
  Form Group(const std::string& title);  // framed
  Form Row(const std::string& label = {});
  Form Column();
  Form Grid(int columns);  // filled row by row; a labelled control takes two cells
  Form Buttons();          // a row at the right-hand edge
  // Consecutive calls add pages to one notebook.
  Form Page(const std::string& title);
  // Lets this area take up spare room. An area that holds a text area, list, table or notebook does so by itself.
  Form Stretch();
  // Takes that back. Call it after the large control has been added.
  void KeepSize();

  Control<wxTextCtrl> Text(const std::string& label, Binding<std::string> value);
  // The whole text must read as a number, as ReadTypedNumber and ReadTypedInteger have it ("1/3" is one). While it
  // does not, the field is marked, nothing is stored, and every other action of the form is refused with a message that
  // names the field.
  Control<wxTextCtrl> Number(const std::string& label, Binding<double> value, const std::string& format = "%g");
  Control<wxTextCtrl> Integer(const std::string& label, Binding<int> value);
  Control<wxTextCtrl> FilePath(const std::string& label, Binding<std::string> value, const FileRequest& request);
  Control<wxTextCtrl> FolderPath(const std::string& label, Binding<std::string> value, const std::string& title);
  Control<wxSpinCtrl> Spin(const std::string& label, Binding<int> value, int minimum, int maximum);
  Control<SliderSpin> Slider(const std::string& label, Binding<int> value, int minimum, int maximum);
  Control<wxCheckBox> Check(const std::string& label, Binding<bool> value);
  Control<wxChoice> Choice(const std::string& label, Binding<int> index, Entries entries);
  Control<wxRadioBox> Radio(const std::string& label, Binding<int> index, const std::vector<std::string>& entries,
                            int columns = 1);
  Control<wxButton> ColourButton(const std::string& label, Binding<Colour> value);
  Control<wxButton> Button(const std::string& label, Action action);

  Control<wxStaticText> Label(const std::string& text);
  Control<wxStaticText> Output(const std::string& label, std::function<std::string()> text);

  // Large controls; sizes are in characters and lines. Text areas have a fixed-width font.
  Control<wxTextCtrl> TextArea(Binding<std::string> value, int columns = 60, int rows = 12);
  Control<wxTextCtrl> OutputArea(std::function<std::string()> text, int columns = 60, int rows = 12);
  Control<wxListBox> List(Binding<int> index, Entries entries, int rows = 8);  // -1 for no selection
  Control<wxListBox> MultiList(Binding<std::vector<int>> indices, Entries entries, int rows = 8);
  Control<TableView> Table(TableSource source);  // OnChange follows the selection

  // Any other control. Make it a child of window(), and wrap its handlers in Handler.
  Control<wxWindow> Add(const std::string& label, wxWindow* control, bool stretch = false);
  void Separator();

  // A handler for Bind that behaves like those of the form's own controls.
  std::function<void(wxEvent&)> Handler(Action action) const;
  // Runs after an edit of any control of the whole form, following the control's own handler.
  void OnAnyChange(Action action);
  // Runs at the start of every Load: the place to set a slider's range or a button's label.
  void OnLoad(Action action);
  // Shows the present values in all controls of the whole form.
  void Load() const;
  // The message of a field whose text does not read, while there is one.
  std::optional<std::string> Refusal() const;

  wxWindow* window() const;
  wxNotebook* notebook() const;  // the one that Page made last in this area

 private:
  struct Shared;
  struct Area;
  enum class Fit { Natural, Wide, Stretched };

  Form(std::shared_ptr<Shared> shared, std::shared_ptr<Area> area);
  Form Nested(wxWindow* window, wxSizer* outer, wxSizer* inner, const std::string& label, Fit fit);
  wxStaticText* Place(const std::string& label, wxSizerItem* item, Fit fit);
  FormField& AddField(const std::string& label, wxWindow* control, Fit fit);
  FormField& Register(const std::string& name, wxWindow* control);
  // `typed` for a key in a text field, which stores what reads but runs no handler while another field is refused.
  std::function<void(wxEvent&)> EditHandler(FormField& field, Action store, bool typed = false) const;
  // Runs even while a field is refused.
  std::function<void(wxEvent&)> ClosingHandler(Action action) const;
  std::function<void(wxEvent&)> EnterHandler(FormField& field) const;
  template <class T, class Event>
  void Tie(FormField& field, Binding<T> value, const Event& event, std::function<T()> read,
           std::function<void(const T&)> show, std::function<bool()> refill = {});
  template <class T>
  Control<wxTextCtrl> Entry(const std::string& label, Binding<T> value, int width, Fit fit,
                            std::function<T(const std::string&)> parse, std::function<std::string(const T&)> format);
  Control<wxTextCtrl> PathEntry(const std::string& label, Binding<std::string> value,
                                std::function<std::optional<Path>()> ask);

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Area> area_;
};

}  // namespace osprey
