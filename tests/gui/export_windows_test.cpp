#include <thread>

#include "gui/app_fixture.h"
#include "workspace/export_table.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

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

TEST_F(AppTest, ExportSavesTheEditedTextAndApplyWritesAnew) {
  Open("examples/rock_salt.cif");
  Send(Command::ExportCif);
  wxTopLevelWindow& window = Window("CIF Export");
  Tick(window, "Set P1");
  EXPECT_THAT(TextOf(window), HasSubstr("'Fm-3m'"));

  TextAreaOf(window).SetValue(ToWx("# Ångström\n"));
  user.paths = {home / "a b;$(touch x)'.cif", home / "missing/a.cif"};
  Click(window, "Save to File");
  EXPECT_EQ(user.fileRequests.back().suggestion, "rock_salt.cif.cif");
  EXPECT_EQ(ReadWholeFile(home / "a b;$(touch x)'.cif"), "# Ångström\n");
  Click(window, "Save to File");
  EXPECT_THAT(user.messages, ElementsAre(HasSubstr("missing/a.cif")));

  Click(window, "Apply");
  EXPECT_THAT(TextOf(window), HasSubstr("'P1'"));
}

TEST_F(AppTest, EveryExportFormatWritesACrystalAndReplacesTheWindowBefore) {
  Open("examples/rutile.cif");
  for (const ExportFormat& format : ExportFormats()) {
    Send(format.command);
    wxTopLevelWindow& window = Window(std::string{format.title});
    EXPECT_EQ(TextOf(window).empty(), format.firstText == FirstText::OnApply) << format.defaultName;
    Click(window, "Apply");
    EXPECT_NE(TextOf(window), "") << format.defaultName;
  }
  EXPECT_THAT(user.messages, ElementsAre());
  EXPECT_FALSE(IsWindowShown("ADF Export"));
}

TEST_F(AppTest, AFailedExportLeavesNothingToSave) {
  Open("examples/rock_salt.cif");
  Send(Command::ExportCif);
  wxTopLevelWindow& window = Window("CIF Export");
  record().cell.reset();
  Click(window, "Apply");
  EXPECT_THAT(user.messages, ElementsAre("No crystallographic data found!"));
  EXPECT_THROW(Click(window, "Save to File"), std::exception);

  workspace().CloseStructure(*workspace().Current());
  Pump();
  EXPECT_FALSE(IsWindowShown("CIF Export"));
}

TEST_F(AppTest, ThePovRayPreviewRunsBesideTheWindow) {
  const Path seen = home / "seen";
  MakeFolder(seen);
  workspace().preferences().paths = {{PathKind::PovrayPath, "povray +WT1"},
                                     {PathKind::PpmViewer, "cp -t " + seen.string()},
                                     {PathKind::PovrayWidth, "8"},
                                     {PathKind::PovrayHeight, "8"}};
  Open("examples/water.xyz");
  Send(Command::ExportPovRay);
  wxTopLevelWindow& window = Window("water.xyz.pov Export");
  Tick(window, "Complex format");
  EXPECT_THAT(TextOf(window), HasSubstr("#declare Atom_O = texture"));

  Click(window, "Preview");
  EXPECT_THROW(Click(window, "Preview"), std::exception);
  while (!FileExists(seen / ".wxosprey.png") && user.messages.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds{20});
    Pump();
  }
  EXPECT_THAT(user.messages, ElementsAre());
}

TEST_F(AppTest, TheMovieSettingsAskForAFileAndWriteNone) {
  Open("examples/water.xyz");
  user.completeDialog = [](wxDialog&) { return true; };
  user.paths = {home / "movie.mpg"};
  frame->Send(Command::MovieSettings);
  ASSERT_EQ(user.fileRequests.size(), 1);
  EXPECT_FALSE(FileExists(home / "movie.mpg"));
}

}  // namespace
}  // namespace osprey
