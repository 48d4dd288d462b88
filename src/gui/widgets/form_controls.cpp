// The controls of a form, and how each shows and stores its value.
#include <wx/dcmemory.h>
#include <wx/arrstr.h>
#include <wx/listbox.h>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <optional>
#include <utility>

#include "base/error.h"
#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/form_state.h"
#include "gui/widgets/form_window.h"

namespace osprey {
namespace {

constexpr int kTextWidth = 20;
constexpr int kNumberWidth = 9;
constexpr int kIntegerWidth = 6;

// A function that brings the control's entries up to date and tells whether they changed.
template <class Container>
std::function<bool()> Refiller(Container* control, const Entries& entries) {
  std::vector<std::string> shown = entries.get();
  control->Set(ToWxArray(shown));
  return [control, entries, shown]() mutable {
    std::vector<std::string> texts = entries.get();
    if (texts == shown) return false;
    shown = std::move(texts);
    control->Set(ToWxArray(shown));
    return true;
  };
}

bool HasEntry(const wxItemContainerImmutable& control, int index) {
  return index >= 0 && index < static_cast<int>(control.GetCount());
}

wxBitmap Swatch(const Colour& colour) {
  const wxSize size{28, 14};
  wxBitmap bitmap{size};
  wxMemoryDC canvas{bitmap};
  canvas.SetPen(*wxGREY_PEN);
  canvas.SetBrush(wxBrush{ToWx(colour)});
  canvas.DrawRectangle(size);
  canvas.SelectObject(wxNullBitmap);
  return bitmap;
}

wxTextCtrl* MakeTextArea(wxWindow* parent, int columns, int rows, long style) {
  auto* area =
      new wxTextCtrl{parent, wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, style | wxTE_MULTILINE | wxHSCROLL};
  area->SetFont(wxFontInfo{parent->GetFont().GetFractionalPointSize()}.Family(wxFONTFAMILY_TELETYPE));
  area->SetInitialSize({(columns + 2) * area->GetCharWidth(), (rows + 1) * area->GetCharHeight()});
  return area;
}

// GTK would measure the text of every row before a list settles: half a second for two lists of 5,000 interactions.
// The rows of a list box are all one line in one font, so the first row's height serves for all. The column then takes
// the width of the list, whose edge cuts a text too long for it, as it would anyway.
void GiveRowsOneHeight(wxListBox& list) {
#ifdef __WXGTK__
  gtk_tree_view_column_set_sizing(gtk_tree_view_get_column(list.m_treeview, 0), GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_set_fixed_height_mode(list.m_treeview, TRUE);
#endif
}

wxListBox* MakeList(wxWindow* parent, int rows, long style) {
  auto* list = new wxListBox{parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, style};
  GiveRowsOneHeight(*list);
  list->SetInitialSize({kTextWidth * list->GetCharWidth(), rows * (list->GetCharHeight() + 6)});
  return list;
}

// A refusal's message with the field's label or name before it, as "Accuracy: ...".
std::string Named(std::string_view name, std::string_view message) {
  name = Trim(name);
  if (name.ends_with(':') || name.ends_with('=')) name.remove_suffix(1);
  if (name.empty() || name == wxTextCtrlNameStr) return std::string{message};
  return std::string{name} + ": " + std::string{message};
}

// A function that shows the text whenever it differs from the last one shown.
Action Follow(std::function<std::string()> text, std::function<void(const std::string&)> show) {
  return [text = std::move(text), show = std::move(show), shown = std::string{}]() mutable {
    std::string now = text();
    if (now != shown) show(shown = std::move(now));
  };
}

}  // namespace

// A control is written only when its value differs from the one it last showed or stored, so loading leaves
// half-typed text and the insertion point alone.
template <class T, class Event>
void Form::Tie(FormField& field, Binding<T> value, const Event& event, std::function<T()> read,
               std::function<void(const T&)> show, std::function<bool()> refill) {
  auto shown = std::make_shared<std::optional<T>>();
  const bool typed = event == wxEVT_TEXT;
  field.load = [=, &field, form = shared_.get()] {
    const bool refilled = refill && refill();
    T now = value.get();
    if ((!refilled && !field.reshow && *shown == now) || (typed && form->beingEdited == &field)) return;
    field.reshow = false;
    show(now);
    *shown = std::move(now);
  };
  field.control->Bind(event, EditHandler(
                                 field,
                                 [=] {
                                   try {
                                     value.set(shown->emplace(read()));
                                   } catch (const RefusedText&) {
                                     shown->emplace(value.get());  // so that a later Load keeps the refused text
                                     throw;
                                   }
                                 },
                                 typed));
}

template <class T>
Control<wxTextCtrl> Form::Entry(const std::string& label, Binding<T> value, int width, Fit fit,
                                std::function<T(const std::string&)> parse,
                                std::function<std::string(const T&)> format) {
  auto* entry = new wxTextCtrl{window(), wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER};
  FormField& field = AddField(label, entry, fit);
  field.SetWidth(width);
  Tie<T>(
      field, std::move(value), wxEVT_TEXT,
      [=] {
        try {
          return parse(FromWx(entry->GetValue()));
        } catch (const RefusedText& refusal) {
          throw RefusedText{Named(label.empty() ? FromWx(entry->GetName()) : label, refusal.what())};
        }
      },
      [=, &field, form = shared_.get()](const T& now) {
        entry->ChangeValue(ToWx(format(now)));
        form->Accept(field);
      });
  entry->Bind(wxEVT_TEXT_ENTER, [&field, enter = EnterHandler(field)](wxEvent& event) {
    field.editedSinceEnter = false;
    field.onEnter ? enter(event) : event.Skip();  // skipping presses a dialog's default button
  });
  entry->Bind(wxEVT_TEXT, [&field](wxCommandEvent& event) {
    field.editedSinceEnter = true;
    event.Skip();
  });
  entry->Bind(wxEVT_KILL_FOCUS, [&field, entry, enter = EnterHandler(field)](wxFocusEvent& event) {
    event.Skip();
    const wxWindow* top = wxGetTopLevelParent(entry);
    if (!field.enterOnLeave || !field.onEnter || !std::exchange(field.editedSinceEnter, false)) return;
    if (entry->IsBeingDeleted() || (top && top->IsBeingDeleted())) return;
    entry->CallAfter([enter, entry] {  // after the focus has moved, so that a message box cannot take it back
      wxCommandEvent entered{wxEVT_TEXT_ENTER, entry->GetId()};
      enter(entered);
    });
  });
  return {entry, field};
}

Binding<std::string> NumberText(std::string& text, std::string name, bool whole, bool blank) {
  return {[&text] { return text; },
          [&text, name = std::move(name), whole, blank](std::string typed) {
            const bool reads = whole ? ReadTypedInteger(typed).has_value() : ReadTypedNumber(typed).has_value();
            if (!reads && !(blank && IsBlank(typed))) throw RefusedText{NotANumberMessage(name, typed, whole)};
            text = std::move(typed);
          }};
}

Control<wxTextCtrl> Form::Text(const std::string& label, Binding<std::string> value) {
  return Entry<std::string>(label, std::move(value), kTextWidth, Fit::Wide, std::identity{}, std::identity{});
}

Control<wxTextCtrl> Form::Number(const std::string& label, Binding<double> value, const std::string& format) {
  auto read = [](const std::string& text) {
    const std::optional<double> number = ReadTypedNumber(text);
    if (!number) throw RefusedText{NotANumberMessage({}, text)};
    return *number;
  };
  return Entry<double>(label, std::move(value), kNumberWidth, Fit::Natural, read,
                       [format](double number) { return Sprintf(format, number); });
}

Control<wxTextCtrl> Form::Integer(const std::string& label, Binding<int> value) {
  auto read = [](const std::string& text) {
    const std::optional<int> number = ReadTypedInteger(text);
    if (!number) throw RefusedText{NotANumberMessage({}, text, true)};
    return *number;
  };
  return Entry<int>(label, std::move(value), kIntegerWidth, Fit::Natural, read,
                    [](int number) { return std::to_string(number); });
}

Control<wxTextCtrl> Form::PathEntry(const std::string& label, Binding<std::string> value,
                                    std::function<std::optional<Path>()> ask) {
  Form row = Row(label);
  const Control<wxTextCtrl> entry = row.Text({}, std::move(value)).Named(label);
  FormField& field = shared_->fields.back();
  auto* browse = new wxButton{window(), wxID_ANY, "Browse"};
  row.Add({}, browse).Named("Browse " + label);
  field.companions.push_back(browse);
  browse->Bind(wxEVT_BUTTON, [entry, ask = std::move(ask)](wxEvent&) {
    if (const std::optional<Path> path = ask()) entry->SetValue(ToWx(path->string()));
  });
  return entry;
}

Control<wxTextCtrl> Form::FilePath(const std::string& label, Binding<std::string> value, const FileRequest& request) {
  return PathEntry(label, std::move(value), [parent = window(), request] { return AskFileToOpen(parent, request); });
}

Control<wxTextCtrl> Form::FolderPath(const std::string& label, Binding<std::string> value, const std::string& title) {
  return PathEntry(label, std::move(value), [parent = window(), title] { return AskFolder(parent, title); });
}

Control<wxSpinCtrl> Form::Spin(const std::string& label, Binding<int> value, int minimum, int maximum) {
  auto* spin =
      new wxSpinCtrl{window(), wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, minimum, maximum};
  FormField& field = AddField(label, spin, Fit::Natural);
  RefuseTextThatIsNoNumber(*spin);
  Tie<int>(
      field, std::move(value), wxEVT_SPINCTRL, [=] { return spin->GetValue(); }, [=](int now) { spin->SetValue(now); });
  return {spin, field};
}

Control<SliderSpin> Form::Slider(const std::string& label, Binding<int> value, int minimum, int maximum) {
  auto* slider = new SliderSpin{window(), minimum, maximum};
  FormField& field = AddField(label, slider, Fit::Wide);
  // A change of range can move the slider, so it is compared itself.
  field.load = [=] {
    if (const int now = value.get(); now != slider->GetValue()) slider->SetValue(now);
  };
  slider->Bind(wxEVT_SLIDER, EditHandler(field, [=] { value.set(slider->GetValue()); }));
  return {slider, field};
}

Control<wxCheckBox> Form::Check(const std::string& label, Binding<bool> value) {
  auto* box = new wxCheckBox{window(), wxID_ANY, ToWxLabel(label)};
  FormField& field = AddField({}, box, Fit::Natural);
  Tie<bool>(
      field, std::move(value), wxEVT_CHECKBOX, [=] { return box->GetValue(); }, [=](bool now) { box->SetValue(now); });
  return Control{box, field}.Named(label);
}

Control<wxChoice> Form::Choice(const std::string& label, Binding<int> index, Entries entries) {
  auto* choice = new wxChoice{window(), wxID_ANY};
  const auto refill = Refiller(choice, entries);
  FormField& field = AddField(label, choice, Fit::Natural);
  Tie<int>(
      field, std::move(index), wxEVT_CHOICE, [=] { return choice->GetSelection(); },
      [=](int now) { choice->SetSelection(HasEntry(*choice, now) ? now : wxNOT_FOUND); }, refill);
  return {choice, field};
}

Control<wxRadioBox> Form::Radio(const std::string& label, Binding<int> index, const std::vector<std::string>& entries,
                                int columns) {
  wxArrayString labels;
  for (const std::string& entry : entries) labels.Add(ToWxLabel(entry));
  auto* radio = new wxRadioBox{window(), wxID_ANY, ToWxLabel(label), wxDefaultPosition, wxDefaultSize, labels, columns};
  FormField& field = AddField({}, radio, Fit::Natural);
  Tie<int>(
      field, std::move(index), wxEVT_RADIOBOX, [=] { return radio->GetSelection(); },
      [=](int now) {
        if (HasEntry(*radio, now)) radio->SetSelection(now);
      });
  return Control{radio, field}.Named(label);
}

Control<wxButton> Form::ColourButton(const std::string& label, Binding<Colour> value) {
  auto* button = new wxButton{window(), wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, wxBU_NOTEXT};
  button->SetBitmap(Swatch({}));
  FormField& field = AddField(label, button, Fit::Natural);
  field.load = [=, shown = Colour{}]() mutable {
    if (const Colour now = value.get(); now != shown) button->SetBitmap(Swatch(shown = now));
  };
  button->Bind(wxEVT_BUTTON, EditHandler(field, [=] {
                 const std::optional<Colour> chosen = AskColour(button, {.start = value.get()});
                 if (!chosen) throw Cancelled{};
                 value.set(*chosen);
               }));
  return {button, field};
}

Control<wxButton> Form::Button(const std::string& label, Action action) {
  auto* button = new wxButton{window(), wxID_ANY, ToWxLabel(label)};
  // Closing takes no field's value, so a field whose text does not read holds the window open no more than it does
  // against Escape or the title bar's box.
  button->Bind(wxEVT_BUTTON, label == "Close" ? ClosingHandler(std::move(action)) : Handler(std::move(action)));
  FormField& field = AddField({}, button, Fit::Natural);
  // Buttons above each other are equally wide.
  if (area_->RunsDown() || dynamic_cast<wxGridSizer*>(area_->sizer)) {
    wxSizerItem* item = area_->sizer->GetItem(button);
    item->SetFlag((item->GetFlag() & ~wxALIGN_MASK) | wxEXPAND);
  }
  return Control{button, field}.Named(label);
}

Control<wxStaticText> Form::Label(const std::string& text) {
  auto* label = new wxStaticText{window(), wxID_ANY, ToWxLabel(text)};
  return {label, AddField({}, label, Fit::Natural)};
}

namespace {

// Until it is first shown, GTK measures a label in its theme's font, not in the one that the control was given (as the
// fixed-width font of a column of numbers): the window is then fitted too narrow and cuts the text. Each line is
// measured here in the control's own font.
wxSize LabelSize(wxStaticText& output) {
  wxSize size = output.GetBestSize();
  int height = 0, width = 0;
  for (const wxString& line : wxSplit(output.GetLabelText(), '\n', '\0')) {
    const wxSize extent = output.GetTextExtent(line.empty() ? wxString{" "} : line);
    width = std::max(width, extent.x);
    height += extent.y;
  }
  size.IncTo({width, height});
  return size;
}

// The client width that the root's form asks of its window.
int NeededWidth(wxWindow& root, wxWindow& top) {
  return root.GetSizer()->GetMinSize().x + (root.GetSize().x - root.GetClientSize().x) + top.GetClientSize().x -
         root.GetSize().x;
}

}  // namespace

Control<wxStaticText> Form::Output(const std::string& label, std::function<std::string()> text) {
  auto* output = new wxStaticText{window(), wxID_ANY, {}};
  FormField& field = AddField(label, output, Fit::Natural);
  field.load = Follow(std::move(text), [output, root = shared_->root.get()](const std::string& now) {
    wxWindow* top = wxGetTopLevelParent(root);
    const bool shown = top && top->IsShown() && root->GetSizer();
    const bool fitted = shown && top->GetClientSize().x >= NeededWidth(*root, *top);
    output->SetLabelText(ToWx(now));
    // The size of the first text stays its minimum otherwise, and a longer one is cut.
    output->SetMinSize(wxDefaultSize);
    output->InvalidateBestSize();
    output->SetMinSize(LabelSize(*output));
    // A shown window that held its form grows with it, within the display. One kept narrower than its form on
    // purpose, as the plots' controls beside the plots, stays as it is.
    if (fitted) {
      const int width = std::min(NeededWidth(*root, *top), DisplayArea(top).width);
      if (width > top->GetClientSize().x) {
        top->SetClientSize({width, top->GetClientSize().y});
        // Grown to the right, it must not reach past the display's edge.
        const wxRect display = DisplayArea(top);
        const wxRect outer = top->GetScreenRect();
        if (outer.GetRight() > display.GetRight())
          top->Move(std::max(display.x, display.GetRight() + 1 - outer.width), outer.y);
      }
    }
    // A page of a notebook keeps its size, so its own layout is not redone by its parent's.
    for (wxWindow* window = output->GetParent(); window && window != root; window = window->GetParent())
      window->Layout();
    root->Layout();
  });
  return {output, field};
}

Control<wxTextCtrl> Form::TextArea(Binding<std::string> value, int columns, int rows) {
  wxTextCtrl* area = MakeTextArea(window(), columns, rows, 0);
  FormField& field = AddField({}, area, Fit::Stretched);
  Tie<std::string>(
      field, std::move(value), wxEVT_TEXT, [=] { return FromWx(area->GetValue()); },
      [=](const std::string& now) { area->ChangeValue(ToWx(now)); });
  return {area, field};
}

Control<wxTextCtrl> Form::OutputArea(std::function<std::string()> text, int columns, int rows) {
  wxTextCtrl* area = MakeTextArea(window(), columns, rows, wxTE_READONLY);
  FormField& field = AddField({}, area, Fit::Stretched);
  field.load = Follow(std::move(text), [area](const std::string& now) { area->ChangeValue(ToWx(now)); });
  return {area, field};
}

Control<wxListBox> Form::List(Binding<int> index, Entries entries, int rows) {
  wxListBox* list = MakeList(window(), rows, wxLB_SINGLE);
  FormField& field = AddField({}, list, Fit::Stretched);
  Tie<int>(
      field, std::move(index), wxEVT_LISTBOX, [=] { return list->GetSelection(); },
      [=](int now) { list->SetSelection(HasEntry(*list, now) ? now : wxNOT_FOUND); }, Refiller(list, entries));
  list->Bind(wxEVT_LISTBOX_DCLICK, EnterHandler(field));
  return {list, field};
}

Control<wxListBox> Form::MultiList(Binding<std::vector<int>> indices, Entries entries, int rows) {
  wxListBox* list = MakeList(window(), rows, wxLB_EXTENDED);
  FormField& field = AddField({}, list, Fit::Stretched);
  const auto read = [=] {
    wxArrayInt selected;
    list->GetSelections(selected);
    return std::vector<int>(selected.begin(), selected.end());
  };
  const auto show = [=](const std::vector<int>& now) {
    list->SetSelection(wxNOT_FOUND);
    for (const int index : now) {
      if (HasEntry(*list, index)) list->SetSelection(index);
    }
  };
  Tie<std::vector<int>>(field, std::move(indices), wxEVT_LISTBOX, read, show, Refiller(list, entries));
  list->Bind(wxEVT_LISTBOX_DCLICK, EnterHandler(field));
  return {list, field};
}

Control<TableView> Form::Table(TableSource source) {
  auto* table = new TableView{window(), std::move(source)};
  FormField& field = AddField({}, table, Fit::Stretched);
  field.load = [table] { table->Reload(); };
  const auto selectionChanged = Handler([&field] {
    if (field.onChange) field.onChange();
  });
  table->Bind(wxEVT_LIST_ITEM_SELECTED, selectionChanged);
  table->Bind(wxEVT_LIST_ITEM_DESELECTED, selectionChanged);
  table->Bind(wxEVT_LIST_ITEM_ACTIVATED, EnterHandler(field));
  return {table, field};
}

}  // namespace osprey
