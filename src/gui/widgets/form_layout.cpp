// Where a form puts things, and when it loads.
#include <wx/statline.h>

#include <utility>

#include "base/guard.h"
#include "base/scoped_value.h"
#include "base/text.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/form_state.h"
#include "gui/widgets/notebook_page.h"

namespace osprey {
namespace {

constexpr int kGap = 4;
constexpr int kLabelGap = 8;
constexpr int kMargin = 8;

// Gives the window a margin, and returns the column inside it.
wxSizer* FillWithColumn(wxWindow* window) {
  auto* column = new wxBoxSizer{wxVERTICAL};
  auto* frame = new wxBoxSizer{wxVERTICAL};
  frame->Add(column, wxSizerFlags{1}.Expand().Border(wxALL, kMargin));
  window->SetSizer(frame);
  return column;
}

// Asks for enough room to show all its tabs, as far as a small display has it.
class WideNotebook : public wxNotebook {
 public:
  using wxNotebook::wxNotebook;

 protected:
  wxSize DoGetBestSize() const override {
    constexpr int kTabPadding = 34;
    constexpr int kWidest = 1120;
    int tabs = kMargin;
    for (std::size_t page = 0; page < GetPageCount(); ++page) tabs += GetTextExtent(GetPageText(page)).x + kTabPadding;
    wxSize size = wxNotebook::DoGetBestSize();
    size.IncTo({std::min(tabs, kWidest), 0});
    return size;
  }
};

}  // namespace

void FormField::SetWidth(int characters) const {
  const int textWidth = characters * control->GetTextExtent("0").x;
  constexpr int kPadding = 20;
  const bool hasButtons = dynamic_cast<wxSpinCtrl*>(control.get()) || dynamic_cast<wxChoice*>(control.get());
  const int width =
      hasButtons ? static_cast<wxControl*>(control.get())->GetSizeFromTextSize(textWidth).x : textWidth + kPadding;
  control->SetMinSize({width, control->GetMinHeight()});
}

void Form::Shared::Load() {
  if (loading || !root || wxTheApp->IsScheduledForDestruction(wxGetTopLevelParent(root))) return;
  const ScopedValue busy{loading, true};
  for (const Action& action : onLoad) action();
  for (FormField& field : fields) {
    if (!field.control) continue;
    if (field.load) field.load();
    if (!field.enabled) continue;
    const bool enabled = field.enabled();
    field.control->Enable(enabled);
    for (wxWindow* companion : field.companions) companion->Enable(enabled);
  }
}

void Form::Shared::Handle(const Action& action, bool evenIfRefused) {
  if (loading) return;
  Guarded([&] {
    // All at once, in the order of the fields, so that one press does not name one of them and hide the rest.
    std::vector<std::string> refusals;
    for (const FormField& field : fields) {
      const auto found = refused.find(&field);
      if (found != refused.end() && &field != beingEdited && field.control) refusals.push_back(found->second);
    }
    if (!evenIfRefused && !refusals.empty()) {
      for (FormField& field : fields) field.reshow = field.reshow || &field == beingEdited;
      throw Error{Join(refusals, "\n")};
    }
    action();
  });
  Guarded([this] { Load(); });
}

void Form::Shared::Refuse(const FormField& field, const std::string& message) {
  refused[&field] = message;
  if (!field.control) return;
  field.control->SetBackgroundColour(wxColour{255, 205, 205});
  field.control->SetToolTip(ToWx(message));
  field.control->Refresh();
}

void Form::Shared::Accept(const FormField& field) {
  if (!refused.erase(&field) || !field.control) return;
  field.control->SetBackgroundColour(wxNullColour);
  field.control->UnsetToolTip();
  field.control->Refresh();
}

bool Form::Area::RunsDown() const {
  const auto* box = dynamic_cast<const wxBoxSizer*>(sizer);
  return box && box->GetOrientation() == wxVERTICAL;
}

void Form::Area::Stretch() {
  if (!itemInParent) return;
  itemInParent->SetProportion(1);
  parent->Stretch();
}

Form::Form(wxWindow* window)
    : shared_{std::make_shared<Shared>()},
      area_{std::make_shared<Area>(Area{.window = window, .sizer = FillWithColumn(window)})} {
  shared_->root = window;
}

Form::Form(std::shared_ptr<Shared> shared, std::shared_ptr<Area> area)
    : shared_{std::move(shared)}, area_{std::move(area)} {}

wxWindow* Form::window() const { return area_->window; }

wxNotebook* Form::notebook() const { return area_->notebook; }

wxStaticText* Form::Place(const std::string& label, wxSizerItem* item, Fit fit) {
  Area& area = *area_;
  const bool down = area.RunsDown();
  const bool inGrid = dynamic_cast<wxGridSizer*>(area.sizer) != nullptr;
  const auto gapBefore = [&](int gap) {
    const int side = down ? wxTOP : wxLEFT;
    return wxSizerFlags{}.Border(side, inGrid || area.sizer->IsEmpty() ? 0 : gap);
  };
  auto* text = label.empty() ? nullptr : new wxStaticText{area.window, wxID_ANY, ToWxLabel(label)};

  wxSizer* target = area.sizer;
  wxSizerFlags flags;
  if (down && text) {
    if (!area.labelledRows) {
      area.labelledRows = new wxFlexGridSizer{2, kGap, kLabelGap};
      area.labelledRows->AddGrowableCol(1);
      area.sizer->Add(area.labelledRows, gapBefore(kGap).Expand());
    }
    target = area.labelledRows;
    target->Add(text, wxSizerFlags{}.CentreVertical());
    flags = fit == Fit::Natural ? wxSizerFlags{}.CentreVertical() : wxSizerFlags{}.Expand();
  } else if (down) {
    area.labelledRows = nullptr;
    flags = gapBefore(kGap).Proportion(fit == Fit::Stretched);
    if (fit != Fit::Natural) flags.Expand();
  } else {
    if (text) target->Add(text, gapBefore(kLabelGap).CentreVertical());
    const bool tall = fit == Fit::Stretched || (item->IsSizer() && fit == Fit::Wide);
    flags =
        gapBefore(item->IsSizer() ? kLabelGap : kGap).Proportion(fit == Fit::Stretched || (fit == Fit::Wide && !tall));
    flags = tall ? flags.Expand() : flags.CentreVertical();
  }
  item->SetProportion(flags.GetProportion());
  item->SetFlag(flags.GetFlags());
  item->SetBorder(flags.GetBorderInPixels());
  target->Add(item);
  if (fit == Fit::Stretched) area.Stretch();
  return text;
}

Form Form::Nested(wxWindow* window, wxSizer* outer, wxSizer* inner, const std::string& label, Fit fit) {
  auto* item = new wxSizerItem{outer};
  Place(label, item, fit);
  return {shared_,
          std::make_shared<Area>(Area{.window = window, .sizer = inner, .parent = area_, .itemInParent = item})};
}

Form Form::Group(const std::string& title) {
  auto* box = new wxStaticBoxSizer{wxVERTICAL, window(), ToWxLabel(title)};
  auto* column = new wxBoxSizer{wxVERTICAL};
  box->Add(column, wxSizerFlags{1}.Expand().Border(wxALL, kGap + 2));
  return Nested(box->GetStaticBox(), box, column, {}, Fit::Wide);
}

Form Form::Row(const std::string& label) {
  auto* row = new wxBoxSizer{wxHORIZONTAL};
  return Nested(window(), row, row, label, area_->RunsDown() ? Fit::Wide : Fit::Natural);
}

Form Form::Column() {
  auto* column = new wxBoxSizer{wxVERTICAL};
  return Nested(window(), column, column, {}, Fit::Wide);
}

Form Form::Grid(int columns) {
  auto* grid = new wxFlexGridSizer{columns, kGap, kLabelGap};
  return Nested(window(), grid, grid, {}, Fit::Wide);
}

Form Form::Buttons() {
  Form row = Row();
  row.area_->sizer->AddStretchSpacer();
  row.area_->itemInParent->SetBorder(kMargin);
  return row;
}

Form Form::Page(const std::string& title) {
  const wxSizerItemList& items = area_->sizer->GetChildren();
  if (!area_->notebook || items.back()->GetWindow() != area_->notebook) {
    area_->notebook = new WideNotebook{window(), wxID_ANY};
    Place({}, new wxSizerItem{area_->notebook}, Fit::Stretched);
  }
  auto* page = new NotebookPage{area_->notebook};
  page->SetName(ToWx(title));
  area_->notebook->AddPage(page, ToWx(title));
  return {shared_, std::make_shared<Area>(Area{.window = page, .sizer = FillWithColumn(page)})};
}

Form Form::Stretch() {
  area_->Stretch();
  return *this;
}

void Form::KeepSize() { area_->itemInParent->SetProportion(0); }

void Form::Separator() {
  const long direction = area_->RunsDown() ? wxLI_HORIZONTAL : wxLI_VERTICAL;
  auto* line = new wxBoxSizer{area_->RunsDown() ? wxVERTICAL : wxHORIZONTAL};
  line->Add(new wxStaticLine{window(), wxID_ANY, wxDefaultPosition, wxDefaultSize, direction}, wxSizerFlags{}.Expand());
  Place({}, new wxSizerItem{line}, Fit::Wide);
}

FormField& Form::Register(const std::string& name, wxWindow* control) {
  if (!name.empty()) control->SetName(ToWx(name));
  FormField& field = shared_->fields.emplace_back();
  field.control = control;
  return field;
}

FormField& Form::AddField(const std::string& label, wxWindow* control, Fit fit) {
  FormField& field = Register(label, control);
  if (wxStaticText* text = Place(label, new wxSizerItem{control}, fit)) field.companions.push_back(text);
  return field;
}

Control<wxWindow> Form::Add(const std::string& label, wxWindow* control, bool stretch) {
  return {control, AddField(label, control, stretch ? Fit::Stretched : Fit::Natural)};
}

std::function<void(wxEvent&)> Form::Handler(Action action) const {
  // The copies outlive a handler that destroys its own control.
  return [shared = shared_, action = std::move(action)](wxEvent&) {
    std::shared_ptr { shared } -> Handle(Action{action});
  };
}

std::function<void(wxEvent&)> Form::ClosingHandler(Action action) const {
  return [shared = shared_, action = std::move(action)](wxEvent&) {
    std::shared_ptr { shared } -> Handle(Action{action}, /*evenIfRefused=*/true);
  };
}

std::function<void(wxEvent&)> Form::EditHandler(FormField& field, Action store, bool typed) const {
  return [shared = shared_, &field, store = std::move(store), typed](wxEvent&) {
    const std::shared_ptr<Shared> form = shared;
    const ScopedValue editing{form->beingEdited, &field};
    form->Handle(
        [&form, &field, store, typed] {
          try {
            store();
          } catch (const RefusedText& refusal) {
            form->Refuse(field, refusal.what());
            return;
          }
          form->Accept(field);
          if (typed && !form->refused.empty()) return;  // the handlers wait until every field reads
          if (field.onChange) field.onChange();
          for (const Action& action : form->onAnyChange) action();
        },
        typed);
  };
}

std::function<void(wxEvent&)> Form::EnterHandler(FormField& field) const {
  return Handler([&field] {
    if (field.onEnter) field.onEnter();
  });
}

void Form::OnAnyChange(Action action) { shared_->onAnyChange.push_back(std::move(action)); }

void Form::OnLoad(Action action) { shared_->onLoad.push_back(std::move(action)); }

void Form::Load() const { shared_->Load(); }

std::optional<std::string> Form::Refusal() const {
  for (const auto& [field, message] : shared_->refused)
    if (field->control) return message;
  return std::nullopt;
}

}  // namespace osprey
