#include "gui/app_fixture.h"

#include <glib.h>
#include <wx/evtloop.h>

#include "gui/app/application.h"
#include "workspace/startup.h"

namespace osprey {
namespace {

class Toolkit : public testing::Environment {
  void SetUp() override {
    ASSERT_TRUE(StartToolkit()) << "These tests need a display: use xvfb-run.";
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& test, const wxString& text) {
      ADD_FAILURE() << FromWx(file) << ":" << line << ": " << FromWx(test) << " " << FromWx(text);
    });
    g_log_set_writer_func(FailOnWarning, nullptr, nullptr);
    loop_ = std::make_unique<wxGUIEventLoop>();
    wxEventLoopBase::SetActive(loop_.get());
  }

  void TearDown() override {
    wxEventLoopBase::SetActive(nullptr);
    loop_.reset();
    wxEntryCleanup();
  }

  static GLogWriterOutput FailOnWarning(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
      gchar* text = g_log_writer_format_fields(level, fields, count, false);
      ADD_FAILURE() << text;
      g_free(text);
    }
    return G_LOG_WRITER_HANDLED;
  }

  std::unique_ptr<wxGUIEventLoop> loop_;
};

const testing::Environment* const kToolkit = testing::AddGlobalTestEnvironment(new Toolkit);

template <class T>
std::optional<T> TakeFirst(std::deque<T>& queue) {
  if (queue.empty()) return {};
  T first = std::move(queue.front());
  queue.pop_front();
  return first;
}

wxWindow* FindDescendant(wxWindow& parent, const std::function<bool(wxWindow*)>& fits) {
  for (wxWindow* child : parent.GetChildren()) {
    if (child->IsTopLevel()) continue;
    if (fits(child)) return child;
    if (wxWindow* found = FindDescendant(*child, fits)) return found;
  }
  return nullptr;
}

wxTopLevelWindow* FindShownWindow(const std::string& title) {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* top = static_cast<wxTopLevelWindow*>(window);
    if (top->IsShown() && FromWx(top->GetTitle()).starts_with(title)) return top;
  }
  return nullptr;
}

void SendEvent(wxWindow& control, wxCommandEvent&& event) {
  if (!control.IsEnabled()) throw Error{"The control is disabled: " + FromWx(control.GetName())};
  event.SetId(control.GetId());
  event.SetEventObject(&control);
  control.ProcessWindowEvent(event);
}

}  // namespace

void ScriptedUser::Read(const std::string& text, const std::string& /*caption*/) { messages.push_back(text); }

std::optional<Path> ScriptedUser::ChoosePath(const FileRequest& request) {
  fileRequests.push_back(request);
  return TakeFirst(paths);
}

std::optional<Colour> ScriptedUser::ChooseColour(const ColourRequest& request) {
  colourStarts.push_back(request.start);
  return TakeFirst(colours);
}

AppTest::AppTest() {
  std::filesystem::current_path(home.path());
  Start();
}

AppTest::~AppTest() {
  Stop();
  std::filesystem::current_path(formerFolder_);
}

void AppTest::Start() {
  frame = new ospreyFrame{{MakeUserFolders(home.path()).preferences}};
  frame->Show();
  Pump();
}

void AppTest::Stop() {
  frame->Close();
  Pump();
}

void AppTest::Restart() {
  Stop();
  Start();
}

void AppTest::Pump() {
  // Bounded, because a running animation never runs out of events.
  for (int count = 0; count < 200 && g_main_context_iteration(nullptr, false); ++count) {
  }
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

OspreyMolecule& AppTest::Open(const Path& path) {
  if (!frame->OpenFile(path.is_absolute() ? path : SourcePath(path))) throw Error{user.messages.at(0)};
  Pump();
  return *workspace().Current();
}

wxMenuItem& AppTest::Item(Command command) const {
  wxMenuItem* item = frame->GetMenuBar()->FindItem(static_cast<int>(command));
  if (!item) throw Error{"The menu bar has no item " + std::to_string(static_cast<int>(command))};
  return *item;
}

void AppTest::Send(Command command) {
  EXPECT_TRUE(frame->IsAvailable(command)) << "command " << static_cast<int>(command) << " is disabled";
  frame->Send(command);
  Pump();
}

wxTopLevelWindow& AppTest::Window(const std::string& title) {
  wxTopLevelWindow* window = FindShownWindow(title);
  if (!window) throw Error{"No window is shown with the title " + title};
  return *window;
}

bool AppTest::IsWindowShown(const std::string& title) { return FindShownWindow(title) != nullptr; }

wxWindow& AppTest::FindControl(wxWindow& parent, const std::string& name, const std::function<bool(wxWindow*)>& fits) {
  wxWindow* control =
      FindDescendant(parent, [&](wxWindow* each) { return each->GetName() == ToWx(name) && fits(each); });
  if (!control) throw Error{"There is no such control: " + name};
  return *control;
}

void AppTest::Click(wxWindow& parent, const std::string& name) {
  SendEvent(Find<wxButton>(parent, name), wxCommandEvent{wxEVT_BUTTON});
}

void AppTest::Type(wxWindow& parent, const std::string& name, const std::string& text) {
  auto& entry = Find<wxTextCtrl>(parent, name);
  entry.ChangeValue(ToWx(text));
  SendEvent(entry, wxCommandEvent{wxEVT_TEXT});
}

void AppTest::Tick(wxWindow& parent, const std::string& name, bool ticked) {
  auto& box = Find<wxCheckBox>(parent, name);
  box.SetValue(ticked);
  SendEvent(box, wxCommandEvent{wxEVT_CHECKBOX});
}

void AppTest::Choose(wxWindow& parent, const std::string& name, const std::string& entry) {
  wxWindow& control = FindControl(parent, name, [](wxWindow* w) { return dynamic_cast<wxItemContainerImmutable*>(w); });
  auto& entries = dynamic_cast<wxItemContainerImmutable&>(control);
  const int index = entries.FindString(ToWx(entry), true);
  if (index == wxNOT_FOUND) throw Error{name + " has no entry " + entry};
  entries.SetSelection(index);
  SendEvent(control, wxCommandEvent{dynamic_cast<wxChoice*>(&control)    ? wxEVT_CHOICE
                                    : dynamic_cast<wxListBox*>(&control) ? wxEVT_LISTBOX
                                                                         : wxEVT_RADIOBOX});
}

void AppTest::Slide(wxWindow& parent, const std::string& name, int value) {
  wxWindow& control = Find<wxWindow>(parent, name);
  auto& spin =
      dynamic_cast<wxSpinCtrl&>(dynamic_cast<SliderSpin*>(&control)
                                    ? *FindDescendant(control, [](wxWindow* w) { return dynamic_cast<wxSpinCtrl*>(w); })
                                    : control);
  spin.SetValue(value);
  SendEvent(spin, wxSpinEvent{wxEVT_SPINCTRL});
}

void AppTest::ActivateRow(wxWindow& parent, const std::string& name, int row) {
  auto& table = Find<TableView>(parent, name);
  table.Select(row);
  SendEvent(table, wxListEvent{wxEVT_LIST_ITEM_ACTIVATED});
}

void AppTest::ChooseMenu(wxWindow& window, const std::string& menu, const std::string& item) {
  const wxMenuBar* bar = dynamic_cast<wxFrame&>(window).GetMenuBar();
  wxMenuItem* found = bar->FindItem(bar->FindMenuItem(ToWx(menu), ToWx(item)));
  if (!found) throw Error{menu + " has no item " + item};
  ChooseItem(*found);
}

void AppTest::PressEscape(wxWindow& window) {
  wxWindow* focus = &window;
  while (!focus->GetChildren().empty() && !focus->GetChildren().front()->IsTopLevel()) {
    focus = focus->GetChildren().front();
  }
  wxKeyEvent key{wxEVT_CHAR_HOOK};
  key.m_keyCode = WXK_ESCAPE;
  key.SetEventObject(focus);
  focus->GetEventHandler()->ProcessEvent(key);
}

void AppTest::ChooseItem(wxMenuItem& item) {
  if (!item.IsEnabled()) throw Error{"The menu item is disabled: " + FromWx(item.GetItemLabelText())};
  if (item.IsCheckable()) item.Toggle();
  item.GetMenu()->SendEvent(item.GetId(), item.IsCheckable() ? item.IsChecked() : -1);
  Pump();
}

wxTextCtrl& TextAreaOf(wxWindow& window) {
  std::vector<wxWindow*> open{&window};
  while (!open.empty()) {
    wxWindow* next = open.back();
    open.pop_back();
    if (auto* text = dynamic_cast<wxTextCtrl*>(next); text && text->IsMultiLine()) return *text;
    for (wxWindow* child : next->GetChildren()) open.push_back(child);
  }
  throw Error{"The window has no text area."};
}

std::string TextOf(wxWindow& window) { return FromWx(TextAreaOf(window).GetValue()); }

}  // namespace osprey
