// Everything that waits for the user goes through here, so that a batch run or a test can answer in their place.
// For a plain message call ShowMessage (base/error.h): the application turns it into the "Message" box.
#pragma once

#include <optional>
#include <string>

#include "base/colour.h"
#include "base/files.h"

class wxDialog;
class wxWindow;

namespace osprey {

struct FileRequest {
  std::string title;
  std::string wildcard = "*";
  Path suggestion;           // the name, with or without a folder, that the dialog starts on
  bool changeFolder = true;  // the chosen folder becomes the working folder
};

// The title of the colour choosers of bonds and of surfaces.
inline constexpr char kBondColourTitle[] = "Choose the Bond-Color";

struct ColourRequest {
  std::string title = "Choose the Color";
  Colour start;
  int customSlot = 0;  // which of the sixteen custom colours, otherwise greys, shows the start colour
};

// For a box whose size the toolkit chooses when it appears: makes it fit on the display, with room to spare, once shown.
void FitOnDisplayWhenShown(wxDialog& dialog, const wxWindow* parent);

void ShowMessageBox(wxWindow* parent, const std::string& text, const std::string& caption = "Message");
bool AskYesNo(wxWindow* parent, const std::string& question, const std::string& caption = "Your Choice");

// These give nothing when the user cancels.
std::optional<Path> AskFileToOpen(wxWindow* parent, const FileRequest& request);
std::optional<Path> AskFileToSave(wxWindow* parent, const FileRequest& request);  // asks before overwriting
// Of a name saved under one of several file types ("XML files (*.xml)|*.xml|..."; `type` counts from 0): the type
// chosen gives its extension unless the user typed one other than the suggestion's.
Path WithExtensionOfType(Path path, const FileRequest& request, int type);
std::optional<Path> AskFolder(wxWindow* parent, const std::string& title);
std::optional<Colour> AskColour(wxWindow* parent, const ColourRequest& request);

// In place of ShowModal. True for OK.
bool RunModal(wxDialog& dialog);

// Answers in place of the user for as long as it lives. Unless overridden, it cancels everything.
class StandInUser {
 public:
  StandInUser();
  virtual ~StandInUser();
  StandInUser(const StandInUser&) = delete;
  StandInUser& operator=(const StandInUser&) = delete;

  virtual void Read(const std::string& text, const std::string& caption);  // writes the text to standard error
  virtual bool Confirm(const std::string& /*question*/) { return false; }
  virtual std::optional<Path> ChoosePath(const FileRequest&) { return {}; }
  virtual std::optional<Colour> ChooseColour(const ColourRequest&) { return {}; }
  virtual bool Complete(wxDialog&) { return false; }

 private:
  StandInUser* outer_;
};

// False while a stand-in answers.
bool UserIsPresent();

}  // namespace osprey
