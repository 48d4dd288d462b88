// Drives the real main window as a user would. A toolkit assertion or a GTK warning fails the test.
//
//   TEST_F(AppTest, AppliesASetting) {
//     Open("examples/water.xyz");
//     Send(Command::Preferences);
//     Type(Window("Preferences"), "Font-Size:", "14");
//     ChooseMenu(Window("Preferences"), "Options", "Apply");
//   }
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "document/osprey_molecule.h"
#include "gui/app/osprey_frame.h"
#include "gui/widgets/convert.h"
#include "support/test_support.h"

namespace osprey {

// Gives the answers that a test has laid ready, and cancels once they have run out.
struct ScriptedUser : StandInUser {
  std::vector<std::string> messages;  // of all message boxes so far
  std::vector<FileRequest> fileRequests;
  std::deque<Path> paths;
  std::deque<Colour> colours;
  std::vector<Colour> colourStarts;  // of all colour choosers so far
  bool confirms = false;
  std::function<bool(wxDialog&)> completeDialog;  // true presses OK

  void Read(const std::string& text, const std::string& caption) override;
  bool Confirm(const std::string&) override { return confirms; }
  std::optional<Path> ChoosePath(const FileRequest& request) override;
  std::optional<Colour> ChooseColour(const ColourRequest&) override;
  bool Complete(wxDialog& dialog) override { return completeDialog && completeDialog(dialog); }
};

// The window's first multi-line text control, such as an input preview, and its text. Throw when there is none.
wxTextCtrl& TextAreaOf(wxWindow& window);
std::string TextOf(wxWindow& window);

class AppTest : public testing::Test {
 protected:
  AppTest();
  ~AppTest() override;

  // Closes the program and starts it again with the same home folder.
  void Restart();
  // Handles the waiting events, which includes painting and destroying closed windows.
  static void Pump();

  // A relative path is one in the repository. Throws when the file does not open.
  OspreyMolecule& Open(const Path& path);
  // As from the menu bar. Fails the test when the command is disabled.
  void Send(Command command);
  wxMenuItem& Item(Command command) const;
  Workspace& workspace() const { return frame->workspace(); }
  molData& record() const { return *workspace().CurrentRecord(); }

  // The shown window whose title begins so. Throws when there is none.
  static wxTopLevelWindow& Window(const std::string& title);
  static bool IsWindowShown(const std::string& title);

  // Controls are found by their window name, which Form sets to the label. These throw for a missing or disabled one.
  template <class Widget>
  static Widget& Find(wxWindow& parent, const std::string& name) {
    return static_cast<Widget&>(FindControl(parent, name, [](wxWindow* w) { return dynamic_cast<Widget*>(w); }));
  }
  static void Click(wxWindow& parent, const std::string& name);
  static void Type(wxWindow& parent, const std::string& name, const std::string& text);
  static void Tick(wxWindow& parent, const std::string& name, bool ticked = true);
  static void Choose(wxWindow& parent, const std::string& name, const std::string& entry);  // choice, radio box or list
  static void Slide(wxWindow& parent, const std::string& name, int value);                  // slider or spin box
  static void ActivateRow(wxWindow& parent, const std::string& name, int row);              // as by a double click
  static void ChooseMenu(wxWindow& window, const std::string& menu, const std::string& item);
  static void ChooseItem(wxMenuItem& item);
  // Sent to the innermost first control, as a key press would be, so that the window must catch it on its way up.
  static void PressEscape(wxWindow& window);

  TemporaryFolder home;  // also the working folder
  ScriptedUser user;
  ospreyFrame* frame = nullptr;

 private:
  static wxWindow& FindControl(wxWindow& parent, const std::string& name, const std::function<bool(wxWindow*)>& fits);
  void Start();
  void Stop();

  Path formerFolder_ = std::filesystem::current_path();
  MessageHandler messageBoxes_{[](const std::string& text) { ShowMessageBox(nullptr, text); }};
};

}  // namespace osprey
