#include "gui/widgets/prompts.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <utility>

#include "gui/widgets/convert.h"

namespace osprey {
namespace {

thread_local StandInUser* standIn = nullptr;

std::optional<Path> AskFile(wxWindow* parent, const FileRequest& request, long style) {
  if (standIn) return standIn->ChoosePath(request);
  wxFileDialog dialog{parent,
                      ToWx(request.title),
                      ToWx(request.suggestion.parent_path().string()),
                      ToWx(request.suggestion.filename().string()),
                      ToWx(request.wildcard.empty() ? "*" : request.wildcard),
                      style | (request.changeFolder ? wxFD_CHANGE_DIR : 0)};
  if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty()) return {};
  return PathFromWx(dialog.GetPath());
}

}  // namespace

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
