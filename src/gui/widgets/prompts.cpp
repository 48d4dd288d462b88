#include "gui/widgets/prompts.h"

#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <utility>

#include "base/text.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/form_window.h"

namespace osprey {
namespace {

thread_local StandInUser* standIn = nullptr;

// Replacing an extension bypasses the dialog's own question, so it is asked here.
std::optional<Path> TakeChosenType(wxWindow* parent, const Path& typed, const FileRequest& request, int type) {
  const Path path = WithExtensionOfType(typed, request, type);
  if (path == typed || !std::filesystem::exists(path)) return path;
  if (AskYesNo(parent, ToUtf8(path.filename().string()) + " already exists.\nDo you want to replace it?", "Confirm"))
    return path;
  return {};
}

std::optional<Path> AskFile(wxWindow* parent, const FileRequest& request, long style) {
  if (standIn) return standIn->ChoosePath(request);
  wxFileDialog dialog{parent,
                      ToWx(request.title),
                      ToWx(request.suggestion.parent_path().string()),
                      ToWx(request.suggestion.filename().string()),
                      ToWx(request.wildcard.empty() ? "*" : request.wildcard),
                      style | (request.changeFolder ? wxFD_CHANGE_DIR : 0)};
  FitOnDisplayWhenShown(dialog, parent);
  if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty()) return {};
  const Path path = PathFromWx(dialog.GetPath());
  return style & wxFD_SAVE ? TakeChosenType(parent, path, request, dialog.GetFilterIndex()) : path;
}

}  // namespace

// GTK sizes its file and folder boxes for a large screen, 1096 x 822 without a stored size, as they appear, and
// behind the toolkit's back: on 1280 x 800 their buttons would lie below the bottom edge. Once shown, a box that is
// too large is made to fit, with room for a title bar and a panel.
void FitOnDisplayWhenShown(wxDialog& dialog, const wxWindow* parent) {
  dialog.Bind(wxEVT_SHOW, [&dialog, parent](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    dialog.CallAfter([&dialog, parent] {
      constexpr double kShare = 0.9;
      GtkWindow* window = GTK_WINDOW(dialog.GetHandle());
      const wxRect area = DisplayArea(parent ? parent : &dialog);
      const wxSize most{static_cast<int>(kShare * area.width), static_cast<int>(kShare * area.height)};
      wxSize size;
      gtk_window_get_size(window, &size.x, &size.y);
      if (size.x <= most.x && size.y <= most.y) return;
      size.DecTo(most);
      const wxPoint corner = area.GetPosition() + (area.GetSize() - size) / 2;
      gtk_window_resize(window, size.x, size.y);
      gtk_window_move(window, corner.x, corner.y);
    });
  });
}

Path WithExtensionOfType(Path path, const FileRequest& request, int type) {
  const std::vector<std::string_view> parts = Split(request.wildcard, '|');
  std::vector<std::string> extensions;
  for (std::size_t i = 1; i < parts.size(); i += 2) {
    const std::string_view pattern = Trim(parts[i]);
    extensions.push_back(pattern.starts_with("*.") && !Contains(pattern, ";") ? std::string{pattern.substr(1)} : "");
  }
  if (extensions.size() < 2 || type < 0 || type >= std::ssize(extensions) || extensions[type].empty()) return path;
  const std::string typed = ToLower(path.extension().string());
  if (typed.empty() || typed == ToLower(request.suggestion.extension().string()))
    path.replace_extension(extensions[type]);
  return path;
}

StandInUser::StandInUser() : outer_{std::exchange(standIn, this)} {}

StandInUser::~StandInUser() { standIn = outer_; }

void StandInUser::Read(const std::string& text, const std::string& /*caption*/) {
  std::fprintf(stderr, "%s%s", text.c_str(), text.ends_with('\n') ? "" : "\n");
}

bool UserIsPresent() { return standIn == nullptr; }

void ShowMessageBox(wxWindow* parent, const std::string& text, const std::string& caption) {
  if (standIn) return standIn->Read(text, caption);
  // Without the blank the toolkit takes "Message" for no caption at all.
  wxMessageBox(ToWx(text), ToWx(caption + " "), wxOK | wxCENTRE, parent);
}

bool AskYesNo(wxWindow* parent, const std::string& question, const std::string& caption) {
  if (standIn) return standIn->Confirm(question);
  return wxMessageBox(ToWx(question), ToWx(caption), wxYES_NO | wxCENTRE, parent) == wxYES;
}

std::optional<Path> AskFileToOpen(wxWindow* parent, const FileRequest& request) {
  return AskFile(parent, request, wxFD_OPEN);
}

std::optional<Path> AskFileToSave(wxWindow* parent, const FileRequest& request) {
  return AskFile(parent, request, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

std::optional<Path> AskFolder(wxWindow* parent, const std::string& title) {
  if (standIn) return standIn->ChoosePath({.title = title});
  wxDirDialog dialog{parent, ToWx(title)};
  FitOnDisplayWhenShown(dialog, parent);
  if (dialog.ShowModal() != wxID_OK) return {};
  return PathFromWx(dialog.GetPath());
}

std::optional<Colour> AskColour(wxWindow* parent, const ColourRequest& request) {
  if (standIn) return standIn->ChooseColour(request);
  wxColourData data;
  data.SetChooseFull(true);
  for (int slot = 0; slot < wxColourData::NUM_CUSTOM; ++slot) {
    const int grey = 16 * slot;
    data.SetCustomColour(slot, ToWx(slot == request.customSlot ? request.start : Colour::FromBytes(grey, grey, grey)));
  }
  data.SetColour(ToWx(request.start));
  wxColourDialog dialog{parent, &data};
  dialog.SetTitle(ToWx(request.title));
  if (dialog.ShowModal() != wxID_OK) return {};
  return FromWx(dialog.GetColourData().GetColour());
}

bool RunModal(wxDialog& dialog) { return standIn ? standIn->Complete(dialog) : dialog.ShowModal() == wxID_OK; }

}  // namespace osprey
