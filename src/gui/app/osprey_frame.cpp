#include "gui/app/osprey_frame.h"

#include <wx/display.h>

#include <utility>

#include "base/guard.h"
#include "base/standard_output.h"
#include "base/text.h"
#include "gui/app/picture_file.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/form_window.h"
#include "gui/widgets/progress_window.h"
#include "osprey_icon.xpm"
#include "workspace/menu_state.h"

namespace osprey {
namespace {

void ShowTitle(wxFrame& frame, const std::string& title) {
  if (const wxString text = ToWx(title); frame.GetTitle() != text) frame.SetTitle(text);
}

}  // namespace

ospreyFrame::ospreyFrame(const FrameOptions& options)
    : wxFrame{nullptr, wxID_ANY, "wxOsprey", wxDisplay{}.GetClientArea().GetPosition()},
      batch_{options.batch},
      store_{options.preferenceFolder} {
  RegisterFeatures(features_);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnQuit(); });
  if (batch_) return;

  const WindowGeometry& geometry = store_.GetSet().geom;
  SetSize(geometry.width, geometry.height);
  if (geometry.fullscreen) Maximize();
  SetIcon(wxIcon{kOspreyIcon});
  BuildMenuBar();
  // Sized only from outside, the frame would first be shown two pixels wide, and GTK would complain of its menu bar.
  SetClientSize(GetClientSize());
  BuildViews(options.plainVisual);
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnMenu(event.GetId()); });
  // Files dropped anywhere on the window are taken, but not opened.
  DragAcceptFiles(true);
  Bind(wxEVT_DROP_FILES, [](wxDropFilesEvent&) { ShowMessage("DROPDROP\n"); });
  subscription_ = workspace_.Subscribe([this](Notice notice, OspreyMolecule* document) { OnNotice(notice, document); });
  UpdateWindows();
}

ospreyFrame::~ospreyFrame() {
  // The views and tool windows use the members, which would otherwise go first.
  subscription_.reset();
  features_.windows.DestroyAll();
  SendDestroyEvent();
  DestroyChildren();
}

void ospreyFrame::BuildMenuBar() {
  auto* bar = new wxMenuBar;
  for (const MenuItem& row : MenuBarTable()) {
    auto* menu = new wxMenu;
    menuItems_.Fill(*menu, row.items);
    bar->Append(menu, ToWx(row.label));
  }
  SetMenuBar(bar);
  structureEntries_ = {*menuItems_.Find(Command::MoleculeInfo)->GetMenu(), wxITEM_CHECK};
  moduleEntries_ = {*menuItems_.Find(Command::GenericOutputMenu)->GetSubMenu(), wxITEM_NORMAL};
}

void ospreyFrame::BuildViews(bool plainVisual) {
  secondWindow_ = MakeSecondWindow();
  secondWindow_->SetIcons(GetIcons());
  secondWindow_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { workspace_.CloseSecondView(); });
  // As a tool window, the second view goes with Escape.
  secondWindow_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) return event.Skip();
    workspace_.CloseSecondView();
  });
  if (!features_.makeView) return;
  views_ = {features_.makeView(*this, this, ViewId::Main, plainVisual),
            features_.makeView(*this, secondWindow_, ViewId::Second, plainVisual)};
}

// Beside the main window, narrowed to the room there rather than covering it, unless that leaves too small a view.
wxFrame* ospreyFrame::MakeSecondWindow() {
  const wxRect display = DisplayArea(this);
  const wxRect frame = GetScreenRect();
  const int room = std::max(display.GetRight() - frame.GetRight(), frame.x - display.x);
  wxSize size{kDefaultViewSize.width, kDefaultViewSize.height};
  if (room >= kDefaultViewSize.width / 2) size.x = std::min(size.x, room);
  return new wxFrame{this, wxID_ANY, "wxOsprey2", PlaceDialogInDisplay(display, frame, size), size};
}

bool ospreyFrame::IsAvailable(Command command) {
  if (!MenuAllows(workspace_, command)) return false;
  if (const CommandSpec* spec = features_.commands.Find(command)) return !spec->when || spec->when(*this);
  return workspace_.Current() && features_.windows.CanOpen(command, *workspace_.Current());
}

void ospreyFrame::Send(Command command) {
  Guarded([&] {
    if (!IsAvailable(command)) return;
    if (const CommandSpec* spec = features_.commands.Find(command)) return spec->run(*this);
    features_.windows.Run(command, *workspace_.Current());
  });
  workspace_.Notify(Notice::Redraw);
}

void ospreyFrame::OnMenu(int id) {
  const std::optional<int> position = structureEntries_.IndexOfId(id);
  const std::optional<int> module = moduleEntries_.IndexOfId(id);
  if (position) {
    Guarded([&] { OnMoleculeMenu(*position); });
  } else if (module) {
    Guarded([&] { features_.openGenericOutput(*this, opener_.modules().at(*module)); });
  } else {
    Send(static_cast<Command>(id));
  }
}

void ospreyFrame::OnMoleculeMenu(int position) {
  OspreyMolecule* document = workspace_.SelectStructure(position);
  if (document->Current().source.propertyCode > 0) workspace_.Notify(Notice::PropertyAdded, document);
}

MenuItemState ospreyFrame::StateOf(Command command, MenuItem::Kind kind) {
  MenuItemState state{
      .enabled = kind == MenuItem::Kind::Submenu ? MenuAllows(workspace_, command) : IsAvailable(command),
      .label = ChangedMenuLabel(workspace_, command)};
  // A sub-menu without entries would open as an empty box.
  if (command == Command::GenericOutputMenu && opener_.modules().empty()) state.enabled = false;
  if (const CommandSpec* spec = features_.commands.Find(command)) state.checked = spec->checked && spec->checked(*this);
  if (const ToolWindowSpec* spec = features_.windows.FindSpec(command); spec && !spec->showLabel.empty()) {
    const ToolWindow* window = workspace_.Current() ? features_.windows.Find(command, workspace_.Current()) : nullptr;
    state.label = window && window->IsShown() ? spec->hideLabel : spec->showLabel;
  }
  return state;
}

void ospreyFrame::RemoveStructureMenuEntry(int position) {
  if (!structureEntries_.RemoveAt(position)) throw Error("No Molecules to remove from Molecule Menu!");
}

void ospreyFrame::UpdateMenus() {
  menuItems_.Update(std::bind_front(&ospreyFrame::StateOf, this));

  // A replaced structure keeps its place and its entry.
  if (const std::optional<Closing> closing = std::exchange(closing_, std::nullopt);
      closing && workspace_.Count() < closing->count) {
    Guarded([&] { RemoveStructureMenuEntry(structureEntries_.FirstPosition() + closing->position); });
  }

  std::vector<MenuItemState> structures;
  for (int position = 0; position < workspace_.Count(); ++position) {
    structures.push_back(
        {.checked = workspace_.Get(position) == workspace_.Current(), .label = workspace_.MenuLabel(position)});
  }
  structureEntries_.Update(structures);

  const molData* record = workspace_.CurrentRecord();
  std::vector<MenuItemState> modules;
  for (const GomEntry& module : opener_.modules()) {
    modules.push_back(
        {.enabled = features_.openGenericOutput && record && module.Accepts(*record), .label = module.title});
  }
  moduleEntries_.Update(modules);
}

void ospreyFrame::UpdateWindows() {
  UpdateMenus();
  ShowTitle(*this, WindowTitle(workspace_, ViewId::Main));
  ShowTitle(*secondWindow_, WindowTitle(workspace_, ViewId::Second));
  if (workspace_.modes.secondWindowShown && !secondWindow_->IsShown()) {
    secondWindow_->Show();
    // The window manager places a frame that it maps, whatever position the frame asked for.
    const wxPoint place = secondWindow_->GetPosition();
    CallAfter([this, place] { secondWindow_->Move(place); });
  }
  secondWindow_->Show(workspace_.modes.secondWindowShown);
  for (wxWindow* view : views_) {
    if (view) view->Refresh();
  }
}

void ospreyFrame::OnNotice(Notice notice, OspreyMolecule* document) {
  if (notice == Notice::Closing) {
    if (const std::optional<int> position = workspace_.IndexOf(document)) closing_ = {*position, workspace_.Count()};
  }
  if (notice == Notice::Leaving || notice == Notice::Closing) return;  // Switched follows
  if (notice == Notice::PlotsWaiting) {
    if (!batch_ && document) Guarded([&] { features_.windows.Open(Command::MdModule, *document); });
    return;
  }
  UpdateWindows();
}

void ospreyFrame::PopUpViewMenu(wxWindow& view) {
  wxMenu menu;
  MenuItems items;
  items.Fill(menu, workspace_.Current() ? ViewMenuTable() : EmptyViewMenuTable());
  items.Update(std::bind_front(&ospreyFrame::StateOf, this));
  if (const int id = view.GetPopupMenuSelectionFromUser(menu); id != wxID_NONE) Send(static_cast<Command>(id));
}

ViewSize ospreyFrame::CurrentViewSize() const {
  const wxFrame* window = workspace_.currentView() == ViewId::Main ? this : secondWindow_;
  if (!window->IsShown()) return kDefaultViewSize;
  // A view fills its window, and takes that size only when the first events have been handled.
  const wxSize size = window->GetClientSize();
  return {size.x, size.y};
}

void ospreyFrame::SavePicture(OspreyMolecule& document, const Path& path, PictureFormat format) {
  const SceneOptions options = workspace_.SceneOf(workspace_.currentView());
  WritePictureFile(DrawPicture(document, store_.GetSet(), options, CurrentViewSize()), path, format);
}

void ospreyFrame::RunWithProgress(const std::string& title, const std::function<void(const Progress&)>& work) {
  ProgressWindow window{this, title};
  work(window.progress());
}

namespace {

// The text area shows nothing at all of a text that holds a NUL, as the lines of a picture or another binary file do:
// control characters show as the replacement character, so that such a file is seen for what it is.
std::string Showable(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    for (const char each : line) {
      const auto byte = static_cast<unsigned char>(each);
      if (byte < 0x20 && each != '\t') {
        text += "\xEF\xBF\xBD";
      } else {
        text += each;
      }
    }
    text += '\n';
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

void ospreyFrame::ShowRecentLines(const std::string& title, const std::string& reason,
                                  const std::vector<std::string>& lines) {
  if (batch_ || lines.empty()) return ShowMessage(reason);
  ShowLongText(this, title, Showable(lines), "Close", reason, true);
}

void ospreyFrame::Print(std::string_view text) { WriteToStandardOutput(text); }

void ospreyFrame::SaveGenericOutput(const GomEntry& module) {
  if (batch_ || !features_.saveGenericOutput) {
    throw Error{"\"save export gom\" asks for a file name, which a batch run cannot do. Use \"print export gom\"."};
  }
  features_.saveGenericOutput(*this, module);
}

std::optional<std::string> ospreyFrame::RunWindowLine(std::string_view word, std::string_view rest) {
  const auto found = features_.scriptLines.find(word);
  if (found == features_.scriptLines.end()) return std::nullopt;
  return found->second(*this, rest);
}

// The rest of the script still runs. A batch run ends by itself.
void ospreyFrame::Quit() {
  if (!batch_) CallAfter([this] { Close(); });
}

void ospreyFrame::OnQuit() {
  for (int position = 0; position < workspace_.Count(); ++position) workspace_.Get(position)->spinning = false;
  features_.windows.DestroyAll();
  store_.WriteDefaultsIfMissing();
  Hide();
  Destroy();
}

}  // namespace osprey
